#pragma once

// The browser page's drawing surface: like the window's canvas on the desktop, it keeps the
// primitives drawn since the last wipe, in CSS pixels of its drawing area, and replays them onto
// the page's <canvas> whenever the page paints it: at the next frame after a change, and again
// when the device pixel ratio or the page's scale changes, so the drawing stays crisp.

#include <string>
#include <vector>

#include "drawing/surface.h"

namespace melvanda {

class WebCanvas final : public Surface {
  public:
    // `id` names the page's canvas; the drawing area is `width` x `height` CSS pixels.
    WebCanvas(int id, double width, double height);

    // Replays the picture and every primitive onto the page's canvas.
    void paint();

    // CSS pixels of the drawing area to user units, with the scale now in force.
    Point userPoint(double x, double y) const { return toUser({x, y}, width_, height_); }
    std::size_t primitiveCount() const { return ops_.size(); }

  protected:
    void clearDrawing() override;
    void drawLine(Point from, Point to, Rgb colour, int width) override;
    void drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) override;
    void fillRect(Point corner1, Point corner2, Rgb colour) override;
    void drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                     const Rgb* fill) override;
    void drawText(Point topLeft, std::string_view text, double points, Rgb colour) override;
    void pictureChanged() override;

  private:
    struct Op {
        enum class Kind { Line, Rect, FilledRect, Ellipse, Text } kind = Kind::Line;
        Point a{};
        Point b{};
        int colour = 0;
        int width = 1;
        bool filled = false;
        std::string text{};
        double points = 0;
    };
    Point px(Point user) const;
    void add(Op op);
    void changed();

    int id_;
    double width_;
    double height_;
    std::vector<Op> ops_;
    bool invalid_ = false;
};

}  // namespace melvanda
