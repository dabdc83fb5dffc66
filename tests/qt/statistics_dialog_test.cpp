// The statistics window as the desktop shows it, and its picture readable on the screens the main
// window fits: every text measured in the font it is drawn in.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QRadioButton>
#include <QScreen>

#include "progress/statistics_view.h"
#include "progress/store.h"
#include "qt/canvas.h"
#include "qt/fonts.h"
#include "qt/statistics_dialog.h"
#include "qt/strings.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

// Returns the first Text primitive beginning with "Statistik: ", the period heading, or an empty
// string when there is none.
std::string title(const Canvas& canvas) {
    for (const PixelOp& op : canvas.primitives()) {
        if (op.kind == PixelOp::Kind::Text && op.text.starts_with("Statistik: ")) {
            return op.text;
        }
    }
    return {};
}

// Matches a primitive of any kind whose text equals `text` exactly.
bool drawn(const Canvas& canvas, std::string_view text) {
    const auto& ops = canvas.primitives();
    return std::any_of(ops.begin(), ops.end(), [&](const PixelOp& op) { return op.text == text; });
}

TEST(StatisticsDialog, ShowsTheCoresPictureForThePeriodAndKeysClicked) {
    MemoryStore store;
    AnswerRecord answer;
    // Three days back lies inside both the default seven-day period and the whole-time period
    // clicked below.
    answer.whenMs = nowUtcMs() - 3 * MsPerDay;
    answer.range = 2;
    answer.position = 4;
    answer.right = true;
    store.append(answer);
    // The second answer differs only in its key, so the key filter decides whether it counts: 1
    // answer in C major, 2 once all keys are included.
    answer.key = keySettingOf("G-dur  E-moll  (1 #)");
    store.append(answer);
    StatisticsDialog dialog(store, 2, "C-dur  A-moll");
    // The offscreen screen is 800 x 600: the picture is shown smaller, of its own shape.
    const QSize canvas = dialog.canvas().size();
    EXPECT_LT(canvas.width(), 960);
    // The height follows the width in the picture's 960 by 780 proportion, within a pixel of
    // rounding.
    EXPECT_NEAR(canvas.width() * 780.0 / 960.0, canvas.height(), 1.0);
    EXPECT_LE(dialog.sizeHint().height(), dialog.screen()->availableGeometry().height());
    EXPECT_EQ(title(dialog.canvas()), "Statistik: Senaste 7 dagarna");
    EXPECT_TRUE(
        drawn(dialog.canvas(), "1 svar i 0 avslutade övningar · 100 % rätt · mediantid 0,0 s"));
    const auto buttons = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 4);
    // Button 0 is today and button 3 the whole time; each click redraws the canvas with its
    // heading and leaves that button checked.
    for (const auto& [index, name] : std::vector<std::pair<int, std::string>>{
             {0, "Statistik: I dag"}, {3, "Statistik: Hela tiden"}}) {
        buttons[index]->click();
        EXPECT_EQ(title(dialog.canvas()), name);
        EXPECT_TRUE(buttons[index]->isChecked());
    }
    // With the whole-time period still chosen, the checkbox widens the picture to all keys, so
    // both answers count.
    dialog.findChild<QCheckBox*>()->click();
    EXPECT_TRUE(drawn(dialog.canvas(), "Diskant, Stort omfång (A - C) · alla tonarter"));
    EXPECT_TRUE(
        drawn(dialog.canvas(), "2 svar i 0 avslutade övningar · 100 % rätt · mediantid 0,0 s"));
}

// A store whose earlier answers could not be read: the picture says so in a line of its own.
struct UnreadStore : MemoryStore {
    // Reporting the history as unloaded makes the picture add its "Bara svaren" line, which is
    // checked below.
    bool historyLoaded() const override { return false; }
};

TEST(StatisticsDialog, NoTextRunsIntoAnotherOrALineOrLeavesThePicture) {
    UnreadStore store;
    // A crowded picture: many answers a day, every note of the bass clef's large range with
    // all three alterations, the hardest notes with long lines.
    const std::int64_t now = nowUtcMs();
    for (int i = 0; i < 60000; ++i) {
        AnswerRecord a;
        // One answer in thirty is 40 days old and the rest 2 days; adding i spreads them by
        // milliseconds.
        a.whenMs = now - (i % 30 == 0 ? 40 : 2) * MsPerDay + i;
        a.range = 3;
        // Positions run -3..13 in turn, and the alteration steps through -1, 0, 1 every 17
        // answers, covering all 51 notes.
        a.position = static_cast<std::int8_t>(i % 17 - 3);
        a.alteration = static_cast<std::int8_t>(i / 17 % 3 - 1);
        // position + 5 lies between 2 and 18 and is never zero; low positions are missed more
        // often, position -3 on every second answer.
        a.right = i % (a.position + 5) != 0;
        // Times grow with position, from 1000 ms up to 1000 + 4800 + 899 = 6699 ms.
        a.timeMs = 1000 + 300 * (a.position + 3) + i % 900;
        a.key = keySettingOf(KeyEntries.back());
        store.append(a);
    }
    const Statistics stats = summarise(store, Period::All, now, 0,
                                       StatisticsChoice{3, std::string(KeyEntries.back()), false});
    // The dialog's size hint must fit each screen, including one smaller than 800 by 600.
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 1024), QSize(790, 565)}) {
        SCOPED_TRACE(screen.width());
        StatisticsDialog dialog(store, 3, std::string(KeyEntries.back()), nullptr, screen);
        EXPECT_LE(dialog.sizeHint().width(), screen.width());
        EXPECT_LE(dialog.sizeHint().height(), screen.height());
        RecordingSurface surface;
        drawStatistics(surface, stats, KeyEntries.back(), dialog.shownAt());
        // Each text's box on the picture, from the font's own measures at the size it is drawn.
        struct Box {
            std::string text;
            double left, top, right, bottom;
        };
        std::vector<Box> texts;
        std::vector<DrawOp> lines;
        // The number of picture units per screen pixel at the shown scale; the font metrics, given
        // in pixels, are multiplied by it.
        const double twips = TwipsPerPixel / dialog.shownAt();
        for (const DrawOp& op : surface.sinceClear()) {
            if (op.kind == DrawOp::Kind::Text) {
                const QFontMetricsF font(controlFont(op.points));
                // The text's anchor a is taken as the top-left corner of its box.
                texts.push_back({op.text, op.a.x, op.a.y,
                                 op.a.x + font.horizontalAdvance(qs(op.text)) * twips,
                                 op.a.y + font.height() * twips});
            } else if (op.kind == DrawOp::Kind::Line) {
                lines.push_back(op);
            }
        }
        ASSERT_GT(texts.size(), 40U);
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const Box& t) { return t.text.starts_with("Bara svaren"); }));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Box& t = texts[i];
            EXPECT_TRUE(t.left >= 0 && t.top >= 0 && t.right <= StatisticsWidth &&
                        t.bottom <= StatisticsHeight)
                << t.text;
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Box& u = texts[j];
                // Two boxes are apart when they are separated on either axis; touching edges are
                // allowed.
                EXPECT_TRUE(t.right <= u.left || u.right <= t.left || t.bottom <= u.top ||
                            u.bottom <= t.top)
                    << t.text << " / " << u.text;
            }
            for (const DrawOp& l : lines) {
                // A line counts as apart when its bounding box misses the text box, again with
                // touching allowed.
                const bool apart =
                    std::max(l.a.x, l.b.x) <= t.left || std::min(l.a.x, l.b.x) >= t.right ||
                    std::max(l.a.y, l.b.y) <= t.top || std::min(l.a.y, l.b.y) >= t.bottom;
                EXPECT_TRUE(apart) << t.text << " / a line from " << l.a.x << "," << l.a.y;
            }
        }
    }
}

}  // namespace
}  // namespace melvanda
