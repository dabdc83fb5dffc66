/*
 * Shows the progress statistics picture in a dialog, with a row of period buttons and an all-keys
 * checkbox. The constructor builds the controls and sizes the canvas from the screen. It connects
 * a period click to showPeriod and a toggle to showAllKeys; each records the choice, brings its
 * control in line and calls draw. draw sums up the store for the period and choice, at the current
 * time and local UTC offset, and draws the result at the shown scale. The dialog opens on the last
 * week.
 */
#include "qt/statistics_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "progress/statistics_view.h"
#include "qt/canvas.h"
#include "qt/fonts.h"
#include "qt/strings.h"

namespace melvanda {

StatisticsDialog::StatisticsDialog(const ProgressStore& store, int range, std::string keyText,
                                   QWidget* parent, QSize screen)
    : QDialog(parent),
      store_(store),
      choice_{range, std::move(keyText), false},
      canvas_(new Canvas(this)),
      periods_(new QButtonGroup(this)),
      allKeys_(new QCheckBox(qs(AllKeysCaption), this)) {
    setWindowTitle(qs(StatisticsTitle));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(qs(PeriodChoiceCaption), this));
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        auto* button = new QRadioButton(qs(periodName(Periods[i])), this);
        // A button's id is its index in Periods, which the idClicked handler uses to find the
        // period again.
        periods_->addButton(button, static_cast<int>(i));
        choice->addWidget(button);
    }
    choice->addSpacing(12);
    choice->addWidget(allKeys_);
    choice->addStretch();
    layout->addLayout(choice);
    // Smaller, of the same shape, on a screen without room for it and the dialog's controls;
    // its texts shrink with it as far as they stay readable.
    if (screen.isEmpty()) {
        // An empty size means none was given; the available area of the parent's screen, or else
        // the primary screen, is used. Without any screen, shownAt_ stays 1.
        if (const QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
            screen = s->availableGeometry().size();
        }
    }
    if (!screen.isEmpty()) {
        // If the width less 40 pixels holds 0.75 of the picture's pixel width and the height has
        // room, shownAt_ is 0.75; it never goes below 0.5.
        shownAt_ = std::min({1.0, (screen.width() - 40) * TwipsPerPixel / StatisticsWidth,
                             (screen.height() - 110) * TwipsPerPixel / StatisticsHeight});
        shownAt_ = std::max(shownAt_, 0.5);
    }
    // The picture's texts are measured in the font the page draws them in too.
    canvas_->setFont(controlFont(9));
    canvas_->setFixedSize(static_cast<int>(shownAt_ * StatisticsWidth / TwipsPerPixel),
                          static_cast<int>(shownAt_ * StatisticsHeight / TwipsPerPixel));
    layout->addWidget(canvas_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(qs(StatisticsCloseCaption));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(periods_, &QButtonGroup::idClicked, this,
            [this](int id) { showPeriod(Periods[static_cast<std::size_t>(id)]); });
    connect(allKeys_, &QCheckBox::toggled, this, &StatisticsDialog::showAllKeys);
    showPeriod(Period::LastWeek);
}

void StatisticsDialog::showPeriod(Period period) {
    period_ = period;
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        if (Periods[i] == period) {
            // setChecked does not emit idClicked, so this does not call showPeriod again.
            periods_->button(static_cast<int>(i))->setChecked(true);
        }
    }
    draw();
}

void StatisticsDialog::showAllKeys(bool all) {
    choice_.allKeys = all;
    // When called from outside, a change here emits toggled, which enters this method once more
    // with the same value. The inner setChecked changes nothing, so it stops there.
    allKeys_->setChecked(all);
    draw();
}

void StatisticsDialog::draw() {
    // offsetFromUtc is in seconds, so 7200 gives 120 minutes.
    const int offsetMinutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
    drawStatistics(*canvas_, summarise(store_, period_, nowUtcMs(), offsetMinutes, choice_),
                   choice_.keyText, shownAt_);
}

}  // namespace melvanda
