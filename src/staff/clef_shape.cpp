#include "staff/clef_shape.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drawing/surface.h"
#include "pictures/gif.h"
#include "staff/staff.h"

namespace melvanda {

// The GIF files, compiled in by src/CMakeLists.txt.
extern const std::uint8_t TrebleClefGif[];
extern const std::size_t TrebleClefGifSize;
extern const std::uint8_t BassClefGif[];
extern const std::size_t BassClefGifSize;

namespace {

// A box of the picture's pixels, columns [left, right) and rows [top, bottom).
struct Run {
    int left, right, top, bottom;
};

struct Shape {
    std::vector<Run> runs;
    int left = 0, right = 0, top = 0, bottom = 0;  // the pixels drawn, bounding box
};

// The picture's drawn pixels (all but white and transparent) as runs along its rows; a run that
// goes on unchanged in the rows below is one taller box.
Shape shapeOf(std::span<const std::uint8_t> gif) {
    Shape shape;
    std::string error;
    const std::optional<Picture> picture = decodeGif(gif, error);
    if (!picture) {
        return shape;
    }
    shape.left = picture->width;
    shape.top = picture->height;
    std::vector<Run> open;
    for (int y = 0; y <= picture->height; ++y) {
        std::vector<Run> row;
        for (int x = 0; y < picture->height && x < picture->width;) {
            auto drawn = [&](int at) {
                const std::uint32_t p =
                    picture->pixels[static_cast<std::size_t>(y * picture->width + at)];
                return (p >> 24) != 0 && (p & 0xFFFFFF) != 0xFFFFFF;
            };
            if (!drawn(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture->width && drawn(x)) {
                ++x;
            }
            row.push_back({start, x, y, y + 1});
        }
        std::vector<Run> next;
        for (Run& r : row) {
            auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) {
                return o.left == r.left && o.right == r.right;
            });
            if (same != open.end()) {
                r.top = same->top;
                open.erase(same);
            }
            next.push_back(r);
        }
        for (Run& o : open) {
            o.bottom = y;
            shape.runs.push_back(o);
            shape.left = std::min(shape.left, o.left);
            shape.right = std::max(shape.right, o.right);
            shape.top = std::min(shape.top, o.top);
            shape.bottom = std::max(shape.bottom, o.bottom);
        }
        open = std::move(next);
    }
    return shape;
}

const Shape& shape(Clef clef) {
    static const Shape treble = shapeOf({TrebleClefGif, TrebleClefGifSize});
    static const Shape bass = shapeOf({BassClefGif, BassClefGifSize});
    return clef == Clef::Treble ? treble : bass;
}

// The picture is drawn at the main window's top left, a pixel 15 twips, on a staff whose
// positions are 200 twips apart.
double positionOfRow(double row) {
    return (row * TwipsPerPixel - staffY(1)) / 200 + 1;
}

}  // namespace

ClefExtent clefExtent(Clef clef, double left, double step) {
    const Shape& s = shape(clef);
    const double k = step / 200;
    return {positionOfRow(s.top), positionOfRow(s.bottom),
            left + (s.right - s.left) * TwipsPerPixel * k};
}

void drawClef(Surface& surface, Clef clef, double left, double topLine, double step, Rgb colour) {
    const Shape& s = shape(clef);
    const double k = step / 200;
    const double pixel = TwipsPerPixel * k;
    // A box's far border is part of it: it ends half a pixel short of the next.
    const double inside = pixel / 2;
    for (const Run& r : s.runs) {
        surface.filledBox(
            {left + (r.left - s.left) * pixel, topLine + (positionOfRow(r.top) - 1) * step},
            {left + (r.right - s.left) * pixel - inside,
             topLine + (positionOfRow(r.bottom) - 1) * step - inside},
            colour);
    }
}

}  // namespace melvanda
