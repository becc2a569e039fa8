// The display modes the device offers.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ddraw/ddraw_objects.h"

namespace ov::ddraw {
namespace {

// Builds the list of modes from the comma-separated OCULVIEW_MODES, or from a built-in table when
// that is unset or empty. Each item is parsed strictly, and a bad one costs only itself.
bool ParseDisplayMode(const std::string& item, DisplayMode* mode) {
    int width = 0, height = 0, bpp = 0;
    char tail = 0;
    // The extra %c catches trailing text: "640x480x16" converts three fields and passes,
    // "640x480x16x" converts four and fails.
    if (std::sscanf(item.c_str(), "%dx%dx%d%c", &width, &height, &bpp, &tail) != 3) return false;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    *mode = DisplayMode{width, height, bpp};
    return true;
}

}  // namespace

// Order and duplicates are kept as given. A list without one valid item returns empty, not the
// built-in modes.
std::vector<DisplayMode> OfferedDisplayModes() {
    std::vector<DisplayMode> modes;
    const char* offered = std::getenv("OCULVIEW_MODES");
    if (!offered || !*offered) {
        for (int bpp : {8, 16, 32}) {
            modes.push_back({640, 480, bpp});
            modes.push_back({800, 600, bpp});
            modes.push_back({1024, 768, bpp});
        }
        return modes;
    }
    std::string text(offered);
    size_t start = 0;
    // The last item ends at size(), so start becomes size() + 1 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        DisplayMode mode;
        if (ParseDisplayMode(item, &mode)) {
            modes.push_back(mode);
        } else if (!item.empty()) {
            std::fprintf(
                stderr,
                "OCULVIEW_MODES: \"%s\" is not a display mode (WIDTHxHEIGHTxBPP, BPP 8, 16, 24 or 32); ignored\n",
                item.c_str());
        }
        start = end + 1;
    }
    return modes;
}

}  // namespace ov::ddraw
