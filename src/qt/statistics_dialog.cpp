#include "qt/statistics_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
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
#include "qt/strings.h"

namespace melvanda {

StatisticsDialog::StatisticsDialog(const ProgressStore& store, int range, std::string keyText,
                                   QWidget* parent, NameStyle style)
    : QDialog(parent),
      store_(store),
      range_(range),
      keyText_(std::move(keyText)),
      style_(style),
      canvas_(new Canvas(this)),
      periods_(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Statistik"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Visa:"), this));
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        auto* button = new QRadioButton(qs(periodName(Periods[i])), this);
        periods_->addButton(button, static_cast<int>(i));
        choice->addWidget(button);
    }
    choice->addStretch();
    layout->addLayout(choice);
    // Smaller, of the same shape, on a screen without room for it and the dialog's controls.
    double factor = 1;
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        factor = std::min({1.0, (room.width() - 40) * TwipsPerPixel / StatisticsWidth,
                           (room.height() - 110) * TwipsPerPixel / StatisticsHeight});
        factor = std::max(factor, 0.5);
    }
    canvas_->setFixedSize(static_cast<int>(factor * StatisticsWidth / TwipsPerPixel),
                          static_cast<int>(factor * StatisticsHeight / TwipsPerPixel));
    layout->addWidget(canvas_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Stäng"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(periods_, &QButtonGroup::idClicked, this,
            [this](int id) { showPeriod(Periods[static_cast<std::size_t>(id)]); });
    showPeriod(Period::LastWeek);
}

void StatisticsDialog::showPeriod(Period period) {
    for (std::size_t i = 0; i < Periods.size(); ++i) {
        if (Periods[i] == period) {
            periods_->button(static_cast<int>(i))->setChecked(true);
        }
    }
    const int offsetMinutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
    drawStatistics(*canvas_, summarise(store_, period, nowUtcMs(), offsetMinutes, range_), keyText_,
                   style_);
}

}  // namespace melvanda
