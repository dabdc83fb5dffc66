#pragma once

// The browser page's drawing surface: like the window's canvas on the desktop, it replays the
// display list of what was drawn since the last wipe, in CSS pixels of its drawing area, onto the
// page's <canvas> whenever the page paints it: at the next frame after a change, and again when
// the device pixel ratio or the page's scale changes, so the drawing stays crisp.

#include "drawing/display_list.h"

namespace melvanda {

class WebCanvas final : public DisplayList {
  public:
    // `id` names the page's canvas; the drawing area is `width` x `height` CSS pixels.
    WebCanvas(int id, double width, double height);

    // Replays the picture and every primitive onto the page's canvas.
    void paint();

    // CSS pixels of the drawing area to user units, with the scale now in force.
    Point userPoint(double x, double y) const { return toUser({x, y}, width_, height_); }

  protected:
    Area drawingAreaInPixels() const override { return {0, 0, width_, height_}; }
    void changed() override;

  private:
    int id_;
    double width_;
    double height_;
    bool invalid_ = false;
};

}  // namespace melvanda
