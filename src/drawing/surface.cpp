/*
 * Keeps the drawing state shared by every surface: pen width, current position, fill style, font
 * size, scale mode and background picture. The public drawing calls read that state, pass the
 * primitive on in user units to the virtual hooks, and move the current position. toPixels and
 * toUser convert between user units and area pixels under either twips or a scale set by setScale.
 */
#include "drawing/surface.h"

#include <array>
#include <utility>

namespace melvanda {

Rgb paletteColour(int number) {
    static constexpr std::array<Rgb, 16> palette{{
        {0, 0, 0},
        {0, 0, 128},
        {0, 128, 0},
        {0, 128, 128},
        {128, 0, 0},
        {128, 0, 128},
        {128, 128, 0},
        {192, 192, 192},
        {128, 128, 128},
        {0, 0, 255},
        {0, 255, 0},
        {0, 255, 255},
        {255, 0, 0},
        {255, 0, 255},
        {255, 255, 0},
        {255, 255, 255},
    }};
    // The mask wraps any number into 0..15: 17 gives 1 (dark blue), and -1 gives 15 (white).
    return palette[static_cast<std::size_t>(number & 15)];
}

void Surface::Cls() {
    clearDrawing();
    current_ = {};
}

void Surface::setDrawWidth(int pixels) {
    // Zero and negative widths become 1.
    drawWidth_ = pixels < 1 ? 1 : pixels;
}

void Surface::line(Point from, Point to, Rgb colour) {
    drawLine(from, to, colour, drawWidth_);
    // Leaving the position at the end point is what lets a run of lineTo calls draw a connected
    // path.
    current_ = to;
}

void Surface::lineTo(Point to, Rgb colour) {
    line(current_, to, colour);
}

void Surface::box(Point corner1, Point corner2) {
    // The fill lives in a local so that its address can be handed on for the call; the outline is
    // black whatever colour was last used.
    const Rgb fill = colour::black;
    drawRect(corner1, corner2, colour::black, drawWidth_,
             fillStyle_ == FillStyle::Solid ? &fill : nullptr);
    current_ = corner2;
}

void Surface::filledBox(Point corner1, Point corner2, Rgb colour) {
    fillRect(corner1, corner2, colour);
    current_ = corner2;
}

void Surface::circle(Point centre, double radius, Rgb colour, double aspect) {
    double rx = radius;
    double ry = radius;
    // For example, radius 100 with aspect 0.5 gives rx 100 and ry 50; with aspect 2, rx 50 and ry
    // 100.
    if (aspect < 1.0) {
        ry = radius * aspect;
    } else if (aspect > 1.0) {
        rx = radius / aspect;
    }
    const Rgb fill = colour::black;
    drawEllipse(centre, rx, ry, colour, drawWidth_,
                fillStyle_ == FillStyle::Solid ? &fill : nullptr);
    current_ = centre;
}

// Primitives already drawn keep their placement, because a DisplayList maps each one when it is
// added.
void Surface::setScale(Point topLeft, Point bottomRight) {
    twipScale_ = false;
    scaleTopLeft_ = topLeft;
    scaleBottomRight_ = bottomRight;
}

void Surface::setTwipScale() {
    twipScale_ = true;
    // The corners are cleared only for the getters; toPixels ignores them in twip mode.
    scaleTopLeft_ = {};
    scaleBottomRight_ = {};
}

void Surface::print(std::string_view text) {
    // Printing leaves the current position where it was, so a second print at the same spot draws
    // over the first.
    drawText(current_, text, fontSize_, colour::black);
}

void Surface::placePicture(const std::shared_ptr<const Picture>& picture, PictureRect source,
                           Point topLeft, Point bottomRight) {
    if (picture) {
        drawPicture(picture, source, topLeft, bottomRight);
    }
}

void Surface::setPicture(std::shared_ptr<const Picture> picture) {
    picture_ = std::move(picture);
    // The hook lets a DisplayList repaint, since the picture is not one of its ops; Cls leaves
    // picture_ untouched.
    pictureChanged();
}

Point Surface::toPixels(Point user, double areaWidth, double areaHeight) const {
    if (twipScale_) {
        // For example, twips (1500, 300) give pixels (100, 20).
        return {user.x / TwipsPerPixel, user.y / TwipsPerPixel};
    }
    const double spanX = scaleBottomRight_.x - scaleTopLeft_.x;
    const double spanY = scaleBottomRight_.y - scaleTopLeft_.y;
    // For example, scale (0, 0) to (100, 50) over a 400 by 200 area maps (25, 10) to (100, 40); y2
    // < y1 turns y upward.
    return {(user.x - scaleTopLeft_.x) / spanX * areaWidth,
            (user.y - scaleTopLeft_.y) / spanY * areaHeight};
}

Point Surface::toUser(Point pixels, double areaWidth, double areaHeight) const {
    if (twipScale_) {
        // The inverse of toPixels: with the scale above, pixels (100, 40) return to (25, 10).
        return {pixels.x * TwipsPerPixel, pixels.y * TwipsPerPixel};
    }
    const double spanX = scaleBottomRight_.x - scaleTopLeft_.x;
    const double spanY = scaleBottomRight_.y - scaleTopLeft_.y;
    return {scaleTopLeft_.x + pixels.x / areaWidth * spanX,
            scaleTopLeft_.y + pixels.y / areaHeight * spanY};
}

}  // namespace melvanda
