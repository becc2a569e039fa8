// Draws the stereo test card that the first run offers to show: a JPS file
// (the right eye's view in its left half, as every JPS keeps it) with the word
// LEFT for the left eye only and RIGHT for the right eye only, a disc in
// front of the screen, a square on it and a triangle behind it, each with its
// caption at its own depth, and two rows of grey steps, one for each eye
// alone, that show how much of one eye's picture leaks into the other. Short
// words in both eyes say what each eye should see and whose row is whose.
//
// usage: draw_test_card FILE
#include <math.h>
#include <stdio.h>
// jpeglib.h needs stdio.h first.
#include <jpeglib.h>

#include <string>
#include <vector>

#include "test_card_layout.h"

namespace {

const int kWidth = kTestCardEyeWidth;
const int kHeight = kTestCardEyeHeight;

const double kBackground = 0.16;
const double kFrame = 0.45;
const double kWord = 1.0;
const double kShape = 0.80;
const double kCaption = 0.92;

// One eye's view, grey levels in 0..1.
struct Canvas {
    std::vector<double> pixels = std::vector<double>(size_t(kWidth) * kHeight, kBackground);

    double& At(int x, int y) { return pixels[size_t(y) * kWidth + size_t(x)]; }
    // Mixes `value` into the pixel with `coverage` in 0..1.
    void Blend(int x, int y, double value, double coverage) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || coverage <= 0) return;
        if (coverage > 1) coverage = 1;
        double& p = At(x, y);
        p += (value - p) * coverage;
    }
};

double Clamp(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

void FillRect(Canvas& c, int x0, int y0, int x1, int y1, double value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) c.Blend(x, y, value, 1);
}

// Coverage comes from the distance of the pixel centre to the edge, with a
// one-pixel soft edge, so that shapes are smooth without supersampling.
void FillDisc(Canvas& c, double cx, double cy, double radius, double value) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
            c.Blend(x, y, value, Clamp(radius - hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5));
}

// A triangle standing on its base, apex up, in the box of `half` around the
// centre.
void FillTriangle(Canvas& c, double cx, double cy, double half, double value) {
    const double ax = cx, ay = cy - half, bx = cx + half, by = cy + half, qx = cx - half, qy = cy + half;
    const double px[3] = {ax, bx, qx}, py[3] = {ay, by, qy};
    for (int y = int(cy - half) - 1; y <= int(cy + half) + 1; ++y)
        for (int x = int(cx - half) - 1; x <= int(cx + half) + 1; ++x) {
            double inside = 1e9;
            for (int i = 0; i < 3; ++i) {
                double ex = px[(i + 1) % 3] - px[i], ey = py[(i + 1) % 3] - py[i];
                double length = hypot(ex, ey);
                // The vertices run clockwise on screen (y downwards), so
                // inside is where this cross product is positive.
                double d = ((y + 0.5 - py[i]) * ex - (x + 0.5 - px[i]) * ey) / length;
                inside = d < inside ? d : inside;
            }
            c.Blend(x, y, value, Clamp(inside + 0.5));
        }
}

struct Point {
    double x, y;
};
using Stroke = std::vector<Point>;

// Centre lines of the capitals the card needs, in a box one unit wide and
// one unit high, y downwards; arcs are ellipses in those units.
class Glyph {
public:
    double width = 1;
    std::vector<Stroke> strokes;

    // A new stroke, started by the next Line or Arc.
    Glyph& Begin() {
        strokes.emplace_back();
        return *this;
    }
    Glyph& Move(double x, double y) { return Begin().Line(x, y); }
    Glyph& Line(double x, double y) {
        strokes.back().push_back({x, y});
        return *this;
    }
    // Angles in degrees, counter-clockwise as seen on the card.
    Glyph& Arc(double cx, double cy, double rx, double ry, double from, double to) {
        const int steps = 24;
        for (int i = 0; i <= steps; ++i) {
            double a = (from + (to - from) * i / steps) * M_PI / 180;
            strokes.back().push_back({cx + rx * cos(a), cy - ry * sin(a)});
        }
        return *this;
    }
};

Glyph GlyphOf(char letter) {
    Glyph g;
    switch (letter) {
    case ' ':
        g.width = 0.6;
        break;
    case 'A':
        g.Move(0, 1).Line(0.5, 0).Line(1, 1);
        g.Move(0.22, 0.6).Line(0.78, 0.6);
        break;
    case 'B':
        g.Move(0, 0).Line(0, 1);
        g.Move(0, 0).Line(0.62, 0).Arc(0.62, 0.25, 0.32, 0.25, 90, -90).Line(0, 0.5);
        g.Move(0.62, 0.5).Arc(0.66, 0.75, 0.34, 0.25, 90, -90).Line(0, 1);
        break;
    case 'C':
        g.Begin().Arc(0.5, 0.5, 0.5, 0.5, 48, 312);
        break;
    case 'D':
        g.Move(0, 0).Line(0, 1).Line(0.45, 1).Arc(0.45, 0.5, 0.55, 0.5, -90, 90).Line(0, 0);
        break;
    case 'E':
        g.Move(1, 0).Line(0, 0).Line(0, 1).Line(1, 1);
        g.Move(0, 0.5).Line(0.8, 0.5);
        break;
    case 'F':
        g.Move(1, 0).Line(0, 0).Line(0, 1);
        g.Move(0, 0.5).Line(0.8, 0.5);
        break;
    case 'G':
        g.Begin().Arc(0.5, 0.5, 0.5, 0.5, 45, 360).Line(0.55, 0.5);
        break;
    case 'H':
        g.Move(0, 0).Line(0, 1);
        g.Move(1, 0).Line(1, 1);
        g.Move(0, 0.5).Line(1, 0.5);
        break;
    case 'I':
        g.width = 0;
        g.Move(0, 0).Line(0, 1);
        break;
    case 'L':
        g.Move(0, 0).Line(0, 1).Line(1, 1);
        break;
    case 'N':
        g.Move(0, 1).Line(0, 0).Line(1, 1).Line(1, 0);
        break;
    case 'O':
        g.Begin().Arc(0.5, 0.5, 0.5, 0.5, 0, 360);
        break;
    case 'R':
        g.Move(0, 1).Line(0, 0).Line(0.64, 0).Arc(0.64, 0.25, 0.36, 0.25, 90, -90).Line(0, 0.5);
        g.Move(0.5, 0.5).Line(1, 1);
        break;
    case 'S':
        g.Begin().Arc(0.5, 0.25, 0.5, 0.25, 30, 270).Arc(0.5, 0.75, 0.5, 0.25, 90, -150);
        break;
    case 'T':
        g.Move(0, 0).Line(1, 0);
        g.Move(0.5, 0).Line(0.5, 1);
        break;
    case 'W':
        g.width = 1.4;
        g.Move(0, 0).Line(0.25, 1).Line(0.5, 0.35).Line(0.75, 1).Line(1, 0);
        break;
    case 'Y':
        g.Move(0, 0).Line(0.5, 0.5).Line(1, 0);
        g.Move(0.5, 0.5).Line(0.5, 1);
        break;
    default:
        break;
    }
    return g;
}

// Letter width and the gap between letters, as parts of the letter height.
const double kLetterWidth = 0.62;
const double kLetterGap = 0.3;

double TextWidth(const std::string& text, double height) {
    double width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        width += GlyphOf(text[i]).width * kLetterWidth * height;
        if (i + 1 < text.size()) width += kLetterGap * height;
    }
    return width;
}

double SegmentDistance(double px, double py, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Capitals with round-ended strokes; (x, top) is the top left of the
// letters' centre lines, so strokes reach stroke / 2 beyond it.
void DrawText(Canvas& c, const std::string& text, double x, double top, double height, double stroke, double value) {
    std::vector<std::pair<Point, Point>> segments;
    double pen = x;
    for (char letter : text) {
        Glyph g = GlyphOf(letter);
        double w = g.width * kLetterWidth * height;
        for (const Stroke& s : g.strokes)
            for (size_t i = 0; i + 1 < s.size(); ++i)
                segments.push_back(
                    {{pen + s[i].x * w, top + s[i].y * height}, {pen + s[i + 1].x * w, top + s[i + 1].y * height}});
        pen += w + kLetterGap * height;
    }
    const double half = stroke / 2;
    for (int y = int(top - half) - 1; y <= int(top + height + half) + 1; ++y)
        for (int px = int(x - half) - 1; px <= int(pen + half) + 1; ++px) {
            double nearest = 1e9;
            for (const auto& [a, b] : segments) {
                double d = SegmentDistance(px + 0.5, y + 0.5, a, b);
                nearest = d < nearest ? d : nearest;
            }
            c.Blend(px, y, value, Clamp(half - nearest + 0.5));
        }
}

// A word centred in a box, with the stroke kept inside it.
void DrawWordInBox(Canvas& c, const std::string& word, const TestCardBox& box, double height, double stroke) {
    double x = (box.left + box.right - TextWidth(word, height)) / 2;
    double top = (box.top + box.bottom - height) / 2;
    DrawText(c, word, x, top, height, stroke, kWord);
}

enum Eye { kLeftEye, kRightEye };
enum ShapeKind { kDisc, kSquare, kTriangle };

void DrawShape(Canvas& c, Eye eye, const TestCardShape& s, ShapeKind kind, const std::string& caption) {
    // The left eye sees a crossed (positive) disparity to the right.
    double shift = (eye == kLeftEye ? 0.5 : -0.5) * s.disparity;
    double cx = s.centreX + shift, cy = s.centreY, half = s.halfSize;
    switch (kind) {
    case kDisc:
        FillDisc(c, cx, cy, half, kShape);
        break;
    case kSquare:
        FillRect(c, int(cx - half), int(cy - half), int(cx + half), int(cy + half), kShape);
        break;
    case kTriangle:
        FillTriangle(c, cx, cy, half, kShape);
        break;
    }
    const double height = 18, stroke = 3.5;
    DrawText(c, caption, cx - TextWidth(caption, height) / 2, cy + half + 14, height, stroke, kCaption);
}

// Steps from black to white across the box, with a thin frame in both eyes so
// that an eye sees where the other eye's row lies.
void DrawRamp(Canvas& c, const TestCardBox& box, bool steps) {
    FillRect(c, box.left - 2, box.top - 2, box.right + 2, box.top, kFrame);
    FillRect(c, box.left - 2, box.bottom, box.right + 2, box.bottom + 2, kFrame);
    FillRect(c, box.left - 2, box.top, box.left, box.bottom, kFrame);
    FillRect(c, box.right, box.top, box.right + 2, box.bottom, kFrame);
    if (!steps) return;
    int width = (box.right - box.left) / kTestCardSteps;
    for (int i = 0; i < kTestCardSteps; ++i)
        FillRect(c, box.left + i * width, box.top, box.left + (i + 1) * width, box.bottom,
                 double(i) / (kTestCardSteps - 1));
}

Canvas DrawEye(Eye eye) {
    Canvas c;
    // A frame on the screen's plane, for the eyes to measure depth against.
    FillRect(c, 6, 6, kWidth - 6, 8, kFrame);
    FillRect(c, 6, kHeight - 8, kWidth - 6, kHeight - 6, kFrame);
    FillRect(c, 6, 8, 8, kHeight - 8, kFrame);
    FillRect(c, kWidth - 8, 8, kWidth - 6, kHeight - 8, kFrame);

    if (eye == kLeftEye) DrawWordInBox(c, "LEFT", kTestCardLeftWord, 58, 10);
    if (eye == kRightEye) DrawWordInBox(c, "RIGHT", kTestCardRightWord, 58, 10);

    DrawShape(c, eye, kTestCardFront, kDisc, "FRONT");
    DrawShape(c, eye, kTestCardScreen, kSquare, "SCREEN");
    DrawShape(c, eye, kTestCardBehind, kTriangle, "BEHIND");

    // At screen depth in both eyes: what to look for.
    const TestCardBox& hint = kTestCardHint;
    const std::string hintText = "EACH EYE SEES ONLY ITS OWN WORD AND ROW";
    const double hintHeight = 13;
    DrawText(c, hintText, (hint.left + hint.right - TextWidth(hintText, hintHeight)) / 2,
             (hint.top + hint.bottom - hintHeight) / 2, hintHeight, 2.4, kCaption);

    // Both rows lie on black in both eyes, so that a ghost has nothing to hide in.
    FillRect(c, kTestCardRampNamesLeft - 8, kTestCardLeftRamp.top - 12, kTestCardRightRamp.right + 12,
             kTestCardRightRamp.bottom + 12, 0);
    DrawRamp(c, kTestCardLeftRamp, eye == kLeftEye);
    DrawRamp(c, kTestCardRightRamp, eye == kRightEye);
    const double nameHeight = 20;
    for (const auto& [name, row] : {std::make_pair("LEFT", kTestCardLeftRamp), std::make_pair("RIGHT", kTestCardRightRamp)})
        DrawText(c, name, kTestCardRampNamesLeft, (row.top + row.bottom - nameHeight) / 2, nameHeight, 3.5, kCaption);
    return c;
}

unsigned char Byte(double v) { return static_cast<unsigned char>(Clamp(v) * 255 + 0.5); }

// The JPS order: the right eye's view first.
bool WriteJps(const std::string& path, Canvas& left, Canvas& right) {
    const int w = 2 * kWidth, h = kHeight;
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char v = Byte(x < kWidth ? right.At(x, y) : left.At(x - kWidth, y));
            unsigned char* p = &rgb[(size_t(y) * w + size_t(x)) * 3];
            p[0] = p[1] = p[2] = v;
        }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // High quality keeps the black around the steps and words black, so that
    // what an eye sees there is the display's ghosting, not the file's.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * w * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: draw_test_card FILE\n");
        return 2;
    }
    Canvas left = DrawEye(kLeftEye);
    Canvas right = DrawEye(kRightEye);
    if (!WriteJps(argv[1], left, right)) {
        fprintf(stderr, "draw_test_card: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
