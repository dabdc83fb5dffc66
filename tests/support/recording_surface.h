#pragma once

// The surface's test double: it draws nothing and remembers every primitive in user units, so a
// test can compare exact geometry with what a procedure should draw.

#include <string>
#include <vector>

#include "drawing/surface.h"

namespace melvanda {

struct DrawOp {
    enum class Kind { Clear, Line, Rect, FilledRect, Ellipse, Text, Picture };
    Kind kind = Kind::Line;
    Point a{};  // line start, rectangle corner, ellipse centre, text corner
    Point b{};  // line end, other rectangle corner
    Rgb colour{};
    int width = 0;        // pen width in pixels (lines, outlines, ellipses)
    bool filled = false;  // rectangle or ellipse filled by the fill style
    double radiusX = 0, radiusY = 0;
    std::string text{};  // a placed picture: where it came from
    double points = 0;
    PictureRect source{};  // a placed picture's part
    friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

class RecordingSurface : public Surface {
  public:
    // Everything drawn since the surface was made, wipes included.
    const std::vector<DrawOp>& ops() const { return ops_; }
    // What the last wipe left on the surface.
    std::vector<DrawOp> sinceClear() const;
    // The lines drawn since the last wipe.
    std::vector<DrawOp> linesSinceClear() const;
    void forget() { ops_.clear(); }

  protected:
    void clearDrawing() override;
    void drawLine(Point from, Point to, Rgb colour, int width) override;
    void drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) override;
    void fillRect(Point corner1, Point corner2, Rgb colour) override;
    void drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                     const Rgb* fill) override;
    void drawText(Point topLeft, std::string_view text, double points, Rgb colour) override;
    void drawPicture(const std::shared_ptr<const Picture>& picture, PictureRect source,
                     Point topLeft, Point bottomRight) override;

  private:
    std::vector<DrawOp> ops_;
};

}  // namespace melvanda
