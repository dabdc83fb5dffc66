#pragma once

// The statistics window: the core's picture of the pupil's progress on a canvas of its own, and
// the choice of the period it covers.

#include <QDialog>
#include <string>

#include "music/note_names.h"
#include "progress/statistics.h"

class QButtonGroup;

namespace melvanda {

class Canvas;
class ProgressStore;

class StatisticsDialog : public QDialog {
    Q_OBJECT
  public:
    // `store` must outlive the dialog; `range` and `keyText` are the main window's settings,
    // whose clef, range and key signature the picture shows. Opens on the last 7 days.
    StatisticsDialog(const ProgressStore& store, int range, std::string keyText,
                     QWidget* parent = nullptr, NameStyle style = NameStyle::Swedish);

    // Sums up and draws `period`, and checks its button.
    void showPeriod(Period period);
    const Canvas& canvas() const { return *canvas_; }

  private:
    const ProgressStore& store_;
    int range_;
    std::string keyText_;
    NameStyle style_;
    Canvas* canvas_;
    QButtonGroup* periods_;
};

}  // namespace melvanda
