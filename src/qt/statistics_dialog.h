#pragma once

// The statistics window: the core's picture of the pupil's progress on a canvas of its own, and
// the choice of the period it covers and of the main window's key or every key.

#include <QDialog>
#include <string>

#include "progress/statistics.h"

class QButtonGroup;
class QCheckBox;

namespace melvanda {

class Canvas;
class ProgressStore;

class StatisticsDialog : public QDialog {
    Q_OBJECT
  public:
    // `store` must outlive the dialog; `range` and `keyText` are the main window's settings,
    // whose clef, range and key the picture shows. Opens on the last 7 days of that key. The
    // picture is as large as `screen` lets it be with the dialog's controls (the parent's
    // screen, or the primary screen, by default).
    StatisticsDialog(const ProgressStore& store, int range, std::string keyText,
                     QWidget* parent = nullptr, QSize screen = {});

    // Sums up and draws `period`, and checks its button.
    void showPeriod(Period period);
    // "alla tonarter": every key's answers, or those of the main window's key.
    void showAllKeys(bool all);
    const Canvas& canvas() const { return *canvas_; }
    // The size the picture is shown at, as a share of its own.
    double shownAt() const { return shownAt_; }

  private:
    void draw();

    const ProgressStore& store_;
    StatisticsChoice choice_;
    Period period_ = Period::LastWeek;
    double shownAt_ = 1;
    Canvas* canvas_;
    QButtonGroup* periods_;
    QCheckBox* allKeys_;
};

}  // namespace melvanda
