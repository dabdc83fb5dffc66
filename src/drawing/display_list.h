#pragma once

// A surface that keeps what was drawn since the last wipe as primitives in logical pixels of its
// drawing area, already put on the pixel grid, for a front end to replay with its own painter on
// every paint. Replaying keeps a drawing across covering and uncovering and crisp at any device
// pixel ratio; the placement is worked out here once, so that every front end puts each stroke
// on the same pixels.

#include <string>
#include <vector>

#include "drawing/surface.h"

namespace melvanda {

struct PixelOp {
    enum class Kind { Line, Rect, FilledRect, Ellipse, Text, Picture } kind = Kind::Line;
    // Line: the end points. Rect and FilledRect: the top-left and bottom-right corners (a filled
    // rectangle's far corner is exclusive). Ellipse: the centre, and the two radii in b. Text:
    // the top-left corner. Picture: the corners the part `source` of `image` is scaled into.
    Point a{};
    Point b{};
    Rgb colour{};
    int width = 1;        // pen width of lines, outlines and ellipses
    bool filled = false;  // a rectangle or ellipse filled with black
    std::string text{};
    double points = 0;
    std::shared_ptr<const Picture> image{};
    PictureRect source{};
};

// Axis-parallel strokes go on the pixel grid, so that one-pixel lines stay one pixel wide and
// the keys' borders do not blur at fractional positions: an odd width is centred on a pixel, an
// even one on the line between two.
double snapToPixelGrid(double v, int width);

class DisplayList : public Surface {
  public:
    // The drawing area in the front end's logical pixels.
    struct Area {
        double left = 0, top = 0, width = 0, height = 0;
    };

    const std::vector<PixelOp>& primitives() const { return ops_; }
    std::size_t primitiveCount() const { return ops_.size(); }

  protected:
    virtual Area drawingAreaInPixels() const = 0;
    // Called after every change, so that the front end can schedule a paint.
    virtual void changed() {}

    void clearDrawing() override;
    void drawLine(Point from, Point to, Rgb colour, int width) override;
    void drawRect(Point corner1, Point corner2, Rgb outline, int width, const Rgb* fill) override;
    void fillRect(Point corner1, Point corner2, Rgb colour) override;
    void drawEllipse(Point centre, double radiusX, double radiusY, Rgb colour, int width,
                     const Rgb* fill) override;
    void drawText(Point topLeft, std::string_view text, double points, Rgb colour) override;
    void drawPicture(const std::shared_ptr<const Picture>& picture, PictureRect source,
                     Point topLeft, Point bottomRight) override;
    void pictureChanged() override { changed(); }

  private:
    Point px(Point user) const;
    void add(PixelOp op);

    std::vector<PixelOp> ops_;
};

}  // namespace melvanda
