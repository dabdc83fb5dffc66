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

    // Shows only the user units from `left` to `right` across, stretched over a drawing area
    // of `width` x `height` CSS pixels; left == right shows the whole width of the scale again.
    // Takes effect for what is drawn afterwards.
    void setView(double left, double right, double width, double height);

    // CSS pixels of the drawing area to user units, with the scale and view now in force.
    Point userPoint(double x, double y) const;

  protected:
    Area drawingAreaInPixels() const override;
    void changed() override;

  private:
    int id_;
    double width_;
    double height_;
    double viewLeft_ = 0;
    double viewRight_ = 0;
    bool invalid_ = false;
};

}  // namespace melvanda
