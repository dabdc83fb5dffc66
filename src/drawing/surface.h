#pragma once

// A drawing surface with the retained, immediate-mode operations the program draws with: every
// procedure wipes the surface and draws everything again, and the surface keeps what was drawn
// until the next wipe. Coordinates are in the surface's user units (twips by default, or whatever
// `Scale` set); pen widths are in logical pixels.
//
// The base class keeps the drawing state (pen width, current position, scale, fill style, font
// size) so that every implementation agrees on it; implementations only render primitives.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace melvanda {

// Twips, the unit of the window's layout and of the staff's drawing, per logical pixel.
inline constexpr int TwipsPerPixel = 15;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour palette, by number (0 black, 9 light blue, 10 light green, 12 light red,
// 14 yellow, 15 bright white, ...). Numbers outside 0..15 wrap.
Rgb paletteColour(int number);

namespace colour {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb lightBlue{0, 0, 255};
inline constexpr Rgb lightGreen{0, 255, 0};
inline constexpr Rgb lightRed{255, 0, 0};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb white{255, 255, 255};
}  // namespace colour

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A decoded picture: straight 0xAARRGGBB pixels, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::string origin;  // where it was loaded from, for messages
};

enum class FillStyle { Solid = 0, Transparent = 1 };

// A part of a picture, in its pixels.
struct PictureRect {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

class Surface {
  public:
    virtual ~Surface() = default;

    // Wipes everything drawn; the background picture stays. The current position goes to (0, 0).
    void Cls();

    void setDrawWidth(int pixels);
    int drawWidth() const { return drawWidth_; }

    void line(Point from, Point to, Rgb colour);
    // A line from the current position, which every line leaves at its end point.
    void lineTo(Point to, Rgb colour);
    // The box form: an outline in the foreground colour (black), filled with the fill colour
    // (black) while the fill style is solid.
    void box(Point corner1, Point corner2);
    // The filled-box form: the rectangle, border included, in one colour.
    void filledBox(Point corner1, Point corner2, Rgb colour);
    // An ellipse whose horizontal radius is `radius` (in x units) and vertical radius
    // `radius * aspect` when aspect < 1; for aspect >= 1 the vertical radius is `radius` and the
    // horizontal `radius / aspect`. Filled with black while the fill style is solid.
    void circle(Point centre, double radius, Rgb colour, double aspect = 1.0);

    // Maps the left edge of the drawing area to x1, the top edge to y1, the right edge to x2 and
    // the bottom edge to y2. Affects only what is drawn afterwards.
    void setScale(Point topLeft, Point bottomRight);
    // Back to twips, 15 per logical pixel, origin top-left, y downward.
    void setTwipScale();

    void setFillStyle(FillStyle style) { fillStyle_ = style; }
    FillStyle fillStyle() const { return fillStyle_; }
    void setFontSize(double points) { fontSize_ = points; }
    double fontSize() const { return fontSize_; }

    void setCurrentX(double x) { current_.x = x; }
    void setCurrentY(double y) { current_.y = y; }
    double currentX() const { return current_.x; }
    double currentY() const { return current_.y; }
    // Draws UTF-8 text in black on a transparent background with its top-left corner at the
    // current position.
    void print(std::string_view text);

    // Draws the part `source` of `picture` scaled into the rectangle from `topLeft` to
    // `bottomRight`, over what is drawn before it and under what comes after: a clef where the
    // background picture's place does not fit (the grand staff, the chooser of notes). A null
    // picture draws nothing.
    void placePicture(const std::shared_ptr<const Picture>& picture, PictureRect source,
                      Point topLeft, Point bottomRight);

    // The picture shown unscaled at the top-left corner behind all drawing; null for none.
    void setPicture(std::shared_ptr<const Picture> picture);
    const std::shared_ptr<const Picture>& picture() const { return picture_; }

    // The user-unit rectangle that the drawing area spans.
    Point scaleTopLeft() const { return scaleTopLeft_; }
    Point scaleBottomRight() const { return scaleBottomRight_; }
    bool twipScale() const { return twipScale_; }

    // User units to logical pixels inside the drawing area, for a drawing area of the given size.
    Point toPixels(Point user, double areaWidth, double areaHeight) const;
    // Logical pixels inside the drawing area to user units.
    Point toUser(Point pixels, double areaWidth, double areaHeight) const;

  protected:
    // Primitives, in user units; each implementation maps them as it needs (see toPixels).
    virtual void clearDrawing() = 0;
    virtual void drawLine(Point from, Point to, Rgb colour, int width) = 0;
    virtual void drawRect(Point corner1, Point corner2, Rgb outline, int width,
                          const Rgb* fill) = 0;
    virtual void fillRect(Point corner1, Point corner2, Rgb colour) = 0;
    virtual void drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                             const Rgb* fill) = 0;
    virtual void drawText(Point topLeft, std::string_view text, double points, Rgb colour) = 0;
    virtual void pictureChanged() {}
    // Surfaces that show no placed pictures need not implement it.
    virtual void drawPicture(const std::shared_ptr<const Picture>& /*picture*/,
                             PictureRect /*source*/, Point /*topLeft*/, Point /*bottomRight*/) {}

  private:
    int drawWidth_ = 1;
    Point current_{};
    bool twipScale_ = true;
    Point scaleTopLeft_{};
    Point scaleBottomRight_{};
    FillStyle fillStyle_ = FillStyle::Transparent;
    double fontSize_ = 8.0;
    std::shared_ptr<const Picture> picture_;
};

}  // namespace melvanda
