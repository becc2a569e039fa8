// Draws the viewer's logo (360 x 54, 24-bit BMP) and its icon (32 x 32 and
// 16 x 16, 24-bit) at build time, so that the pictures are the project's own
// and no binary art lives in the source tree.
//
// usage: draw_artwork FOLDER   (writes FOLDER/oculogo.bmp and FOLDER/oculview.ico)
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), Rgb{0, 0, 0}) {}
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    // Mixes `c` into the pixel with `coverage` in 0..1.
    void Blend(int x, int y, Rgb c, double coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
        if (coverage > 1) coverage = 1;
        Rgb& p = At(x, y);
        p.r += (c.r - p.r) * coverage;
        p.g += (c.g - p.g) * coverage;
        p.b += (c.b - p.b) * coverage;
    }
};

double Clamp(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Coverage of a rounded rectangle at a pixel centre, with a one-pixel soft
// edge so that the shapes are smooth without supersampling.
double RoundedRect(double px, double py, double x0, double y0, double x1, double y1, double radius) {
    double cx = px < x0 + radius ? x0 + radius : px > x1 - radius ? x1 - radius : px;
    double cy = py < y0 + radius ? y0 + radius : py > y1 - radius ? y1 - radius : py;
    double d = hypot(px - cx, py - cy) - radius;
    if (px >= x0 + radius && px <= x1 - radius) d = (py < y0 ? y0 - py : py > y1 ? py - y1 : -1e9);
    if (py >= y0 + radius && py <= y1 - radius) {
        double dx = px < x0 ? x0 - px : px > x1 ? px - x1 : -1e9;
        d = d < dx ? dx : d;
        if (px >= x0 && px <= x1) d = -1;
    }
    return Clamp(0.5 - d);
}

double Disc(double px, double py, double cx, double cy, double radius) {
    return Clamp(radius - hypot(px - cx, py - cy) + 0.5);
}

void FillRoundedRect(Canvas& c, double x0, double y0, double x1, double y1, double radius, Rgb colour, double alpha) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.Blend(x, y, colour, alpha * RoundedRect(x + 0.5, y + 0.5, x0, y0, x1, y1, radius));
}

void FillDisc(Canvas& c, double cx, double cy, double radius, Rgb colour, double alpha) {
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) c.Blend(x, y, colour, alpha * Disc(x + 0.5, y + 0.5, cx, cy, radius));
}

const Rgb kRed = {0.90, 0.12, 0.16};
const Rgb kCyan = {0.10, 0.78, 0.86};
const Rgb kFrame = {0.08, 0.08, 0.10};

// A night-blue band with a pair of red/cyan glasses on the left and, to the
// right, a row of bars drawn twice with a small offset in the two eye
// colours, the way an anaglyph shows depth.
Canvas DrawLogo() {
    Canvas c(360, 54);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            double t = x / 359.0, v = y / 53.0;
            c.At(x, y) = Rgb{0.05 + 0.10 * t, 0.07 + 0.08 * (1 - v), 0.20 + 0.25 * (1 - t) * (1 - v * 0.5)};
        }
    // Glasses: frame, two lenses, the bridge and the temples.
    FillRoundedRect(c, 12, 12, 118, 42, 8, kFrame, 1);
    FillRoundedRect(c, 16, 16, 60, 38, 6, kRed, 1);
    FillRoundedRect(c, 70, 16, 114, 38, 6, kCyan, 1);
    FillRoundedRect(c, 58, 14, 72, 20, 2, kFrame, 1);
    FillRoundedRect(c, 4, 18, 14, 22, 1.5, kFrame, 1);
    FillRoundedRect(c, 116, 18, 126, 22, 1.5, kFrame, 1);
    // Light on the lenses.
    FillDisc(c, 27, 22, 4, Rgb{1, 1, 1}, 0.35);
    FillDisc(c, 81, 22, 4, Rgb{1, 1, 1}, 0.35);
    // Depth bars: nearer bars stand taller and are split further apart.
    for (int i = 0; i < 9; ++i) {
        double x = 142 + i * 24;
        double h = 10 + 28 * sin((i + 1) * 0.33);
        double split = 1 + i * 0.6;
        double top = 27 - h / 2, bottom = 27 + h / 2;
        FillRoundedRect(c, x - split, top, x - split + 12, bottom, 3, kRed, 0.75);
        FillRoundedRect(c, x + split, top, x + split + 12, bottom, 3, kCyan, 0.65);
    }
    return c;
}

// Two lenses overlapping on a dark round-cornered square.
Canvas DrawIcon(int size) {
    Canvas c(size, size);
    double s = size / 32.0;
    FillRoundedRect(c, 0.5 * s, 0.5 * s, 31.5 * s, 31.5 * s, 6 * s, Rgb{0.06, 0.08, 0.22}, 1);
    FillDisc(c, 12 * s, 16 * s, 8.5 * s, kRed, 0.9);
    FillDisc(c, 20 * s, 16 * s, 8.5 * s, kCyan, 0.7);
    FillDisc(c, 10 * s, 13 * s, 2.2 * s, Rgb{1, 1, 1}, 0.4);
    return c;
}

void Put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& b, unsigned v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

unsigned char Byte(double v) { return static_cast<unsigned char>(Clamp(v) * 255 + 0.5); }

// BITMAPINFOHEADER and bottom-up BGR rows padded to 4 bytes; for an icon
// image the height is doubled and an all-opaque AND mask follows.
std::vector<unsigned char> Dib(Canvas& c, bool icon) {
    std::vector<unsigned char> b;
    unsigned row = static_cast<unsigned>((c.width * 3 + 3) & ~3);
    unsigned maskRow = static_cast<unsigned>(((c.width + 31) / 32) * 4);
    unsigned imageSize = row * static_cast<unsigned>(c.height);
    Put32(b, 40);
    Put32(b, static_cast<unsigned>(c.width));
    Put32(b, static_cast<unsigned>(icon ? c.height * 2 : c.height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, icon ? imageSize + maskRow * static_cast<unsigned>(c.height) : imageSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x) {
            const Rgb& p = c.At(x, y);
            b.push_back(Byte(p.b));
            b.push_back(Byte(p.g));
            b.push_back(Byte(p.r));
        }
        for (unsigned k = static_cast<unsigned>(c.width * 3); k < row; ++k) b.push_back(0);
    }
    if (icon) b.insert(b.end(), maskRow * static_cast<unsigned>(c.height), 0);
    return b;
}

bool Write(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: draw_artwork FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];

    Canvas logo = DrawLogo();
    std::vector<unsigned char> dib = Dib(logo, false);
    std::vector<unsigned char> bmp = {'B', 'M'};
    Put32(bmp, static_cast<unsigned>(14 + dib.size()));
    Put32(bmp, 0);
    Put32(bmp, 14 + 40);
    bmp.insert(bmp.end(), dib.begin(), dib.end());

    std::vector<std::vector<unsigned char>> images;
    for (int size : {32, 16}) {
        Canvas icon = DrawIcon(size);
        images.push_back(Dib(icon, true));
    }
    std::vector<unsigned char> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, static_cast<unsigned>(images.size()));
    unsigned offset = static_cast<unsigned>(6 + 16 * images.size());
    int sizes[] = {32, 16};
    for (size_t i = 0; i < images.size(); ++i) {
        ico.push_back(static_cast<unsigned char>(sizes[i]));
        ico.push_back(static_cast<unsigned char>(sizes[i]));
        ico.push_back(0);
        ico.push_back(0);
        Put16(ico, 1);
        Put16(ico, 24);
        Put32(ico, static_cast<unsigned>(images[i].size()));
        Put32(ico, offset);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const auto& image : images) ico.insert(ico.end(), image.begin(), image.end());

    if (!Write(folder + "/oculogo.bmp", bmp) || !Write(folder + "/oculview.ico", ico)) {
        fprintf(stderr, "draw_artwork: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
