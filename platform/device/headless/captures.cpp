/*
 * Writes PNG captures of a frame, either its two eye views side by side or the whole rendered
 * screen. Both captures clear *error first, so when CaptureEyes returns false with *error still
 * empty, the frame had no eye views; a capture that was tried and failed leaves a message instead.
 */
#include "platform/device/frame_render.h"
#include "platform/device/headless/headless_device.h"
#include "platform/device/png_writer.h"
#include "platform/trace/test_outputs.h"

namespace ov {
namespace {

constexpr int kEyeWidth = 640;
constexpr int kEyeHeight = 480;

bool WritePixmapPng(const std::string& path, const Pixmap& pixmap, std::string* error) {
    return OutputWritten(WritePng(path, pixmap.width, pixmap.height, ToRgb24(pixmap), error), "OCULVIEW_SCRIPT",
                         *error);
}

}  // namespace

bool CaptureEyes(const Frame* frame, const std::string& path, std::string* error) {
    error->clear();
    if (!frame || !frame->hasEyes()) return false;
    const Pixmap& front = *frame->left;
    const Pixmap& back = *frame->right;
    // Each eye is stretched to 640x480 whatever its own size, so the pair is 1280x480 with the
    // left eye in columns 0 to 639 and the right from 640.
    std::unique_ptr<Pixmap> pair = CreatePixmap(2 * kEyeWidth, kEyeHeight, 32);
    if (!pair) {
        *error = "no memory for the capture " + path;
        return false;
    }
    StretchPixmap(front, 0, 0, front.width, front.height, *pair, 0, 0, kEyeWidth, kEyeHeight);
    StretchPixmap(back, 0, 0, back.width, back.height, *pair, kEyeWidth, 0, kEyeWidth, kEyeHeight);
    return WritePixmapPng(path, *pair, error);
}

bool CaptureScreen(const Frame* frame, const std::string& path, std::string* error) {
    error->clear();
    std::unique_ptr<Pixmap> screen = frame ? screen::RenderScreen(*frame) : nullptr;
    if (!screen) {
        *error = "no memory for the capture " + path;
        return false;
    }
    return WritePixmapPng(path, *screen, error);
}

}  // namespace ov
