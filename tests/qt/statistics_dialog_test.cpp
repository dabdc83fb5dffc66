// The statistics window as the desktop shows it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRadioButton>
#include <QScreen>

#include "progress/store.h"
#include "qt/canvas.h"
#include "qt/statistics_dialog.h"

namespace melvanda {
namespace {

std::string title(const Canvas& canvas) {
    for (const PixelOp& op : canvas.primitives()) {
        if (op.kind == PixelOp::Kind::Text && op.text.starts_with("Statistik: ")) {
            return op.text;
        }
    }
    return {};
}

TEST(StatisticsDialog, ShowsTheCoresPictureForThePeriodClicked) {
    MemoryStore store;
    AnswerRecord answer;
    answer.whenMs = nowUtcMs() - 3 * MsPerDay;
    answer.range = 2;
    answer.position = 4;
    store.append(answer);
    StatisticsDialog dialog(store, 2, "C-dur  A-moll");
    // The offscreen screen is 800 x 600: the picture is shown smaller, of its own shape.
    const QSize canvas = dialog.canvas().size();
    EXPECT_LT(canvas.width(), 960);
    EXPECT_NEAR(canvas.width() * 780.0 / 960.0, canvas.height(), 1.0);
    EXPECT_LE(dialog.sizeHint().height(), dialog.screen()->availableGeometry().height());
    EXPECT_EQ(title(dialog.canvas()), "Statistik: Senaste 7 dagarna");
    const auto buttons = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{
             {0, "Statistik: I dag"}, {3, "Statistik: Hela tiden"}}) {
        buttons[index]->click();
        EXPECT_EQ(title(dialog.canvas()), name);
        EXPECT_TRUE(buttons[index]->isChecked());
    }
}

}  // namespace
}  // namespace melvanda
