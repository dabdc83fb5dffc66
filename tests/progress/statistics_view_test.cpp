/*
 * Checks the statistics picture that drawStatistics records from summarise's figures, for three
 * key settings, with the 17 positions of the large treble range each answered four times. Every
 * drawn point must lie within StatisticsWidth by StatisticsHeight. Each answered note's colour box
 * must be centred on a note head. The headline figures and captions must appear as exact texts.
 * The clef must stand left of the heads and reach beyond the staff lines. countText's digit
 * grouping is checked last.
 */
#include "progress/statistics_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "progress/store.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

// A fixed instant, whole days of 86'400'000 ms plus ten hours, so every answer placed a whole
// number of days back falls at the same hour of its day.
constexpr std::int64_t Now = 20000LL * 86'400'000 + 36'000'000;

// True only when some Text op's text equals `text` exactly; a caption that merely contains it does
// not count.
bool hasText(const std::vector<DrawOp>& ops, std::string_view text) {
    return std::any_of(ops.begin(), ops.end(), [&](const DrawOp& op) {
        return op.kind == DrawOp::Kind::Text && op.text == text;
    });
}

TEST(StatisticsView, EveryNoteOfTheRowsColouredWithinThePicture) {
    struct Case {
        std::string_view key;
        std::size_t heads;  // the staff's heads, and the legend's grey one
    };
    for (const Case& c : std::vector<Case>{{"C-dur  A-moll", 17 + 1},
                                           {"G-dur  E-moll  (1 #)", 17 + 2 + 1},
                                           {"Tillfälliga förtecken", 3 * 17 + 1}}) {
        SCOPED_TRACE(std::string(c.key));
        MemoryStore store;
        // Each position of the large treble range, some days back: position p missed p % 3
        // times in four, answered in 700 * (p % 4 + 1) ms.
        for (int p = -3; p <= 13; ++p) {
            for (int i = 0; i < 4; ++i) {
                AnswerRecord a;
                // Position -3 lands one day back and 13 seventeen days back, all inside the
                // last-month period summarised below.
                a.whenMs = Now - (p + 4) * 86'400'000LL;
                a.range = 2;
                a.position = static_cast<std::int8_t>(p);
                a.midi = static_cast<std::int8_t>(midiOf(a.note()));
                // Over positions -3..13 the residue (p + 3) % 3 is 0 six times, 1 six times and 2
                // five times, so 6*4 + 6*3 + 5*2 = 52 of 68 answers are right, the 76 % in the
                // summary line.
                a.right = i >= ((p + 3) % 3);
                // Residue 0 of (p + 3) % 4 occurs five times and 1, 2, 3 four times each, giving
                // 20 answers at 700 ms and 16 each at 1400, 2100 and 2800; the 34th and 35th
                // sorted times are both 1400, the 1,4 s median.
                a.timeMs = 700 * ((p + 3) % 4 + 1);
                a.key = keySettingOf(c.key);
                store.append(a);
            }
        }
        const Statistics stats =
            summarise(store, Period::LastMonth, Now, 60, {2, std::string(c.key), false});
        RecordingSurface surface;
        drawStatistics(surface, stats, c.key);
        const std::vector<DrawOp> ops = surface.sinceClear();

        std::vector<DrawOp> heads;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOp::Kind::Ellipse) {
                heads.push_back(op);
            }
            // Everything inside the picture.
            const bool twoPoints = op.kind == DrawOp::Kind::Line || op.kind == DrawOp::Kind::Rect ||
                                   op.kind == DrawOp::Kind::FilledRect;
            // Lines and rectangles are checked at both corners; every other op only at its anchor
            // point a.
            for (const Point p : {op.a, twoPoints ? op.b : op.a}) {
                EXPECT_GE(p.x, 0) << op.text;
                EXPECT_LE(p.x, StatisticsWidth) << op.text;
                EXPECT_GE(p.y, 0) << op.text;
                EXPECT_LE(p.y, StatisticsHeight) << op.text;
            }
        }
        EXPECT_EQ(heads.size(), c.heads);
        // Every note answered has its colour centred on its head.
        for (const NoteStats& n : stats.notes) {
            const Rgb colour = noteColour(n.missShare(), n.medianMs);
            int boxes = 0;
            for (const DrawOp& op : ops) {
                if (op.kind != DrawOp::Kind::FilledRect || !(op.colour == colour)) {
                    continue;
                }
                // Compared with a head's anchor a, so the test takes an ellipse's a as its centre.
                const Point centre{(op.a.x + op.b.x) / 2, (op.a.y + op.b.y) / 2};
                boxes += std::count_if(heads.begin(), heads.end(), [&](const DrawOp& h) {
                    return std::abs(h.a.x - centre.x) < 1e-6 && std::abs(h.a.y - centre.y) < 1e-6;
                });
            }
            // At least one box, since positions with the same miss share and median time get the
            // same colour.
            EXPECT_GE(boxes, 1) << n.note.position;
        }
        EXPECT_TRUE(hasText(ops, "Statistik: Senaste 30 dagarna"));
        EXPECT_TRUE(hasText(ops, "68 svar i 0 avslutade övningar · 76 % rätt · mediantid 1,4 s"));
        EXPECT_TRUE(hasText(ops, "1. " + spelledNameOf(stats.hardest[0].note)));
        EXPECT_TRUE(hasText(ops, "under 10 %"));
        EXPECT_TRUE(hasText(ops, "minst 3,0 s"));
        EXPECT_TRUE(hasText(ops, "Mediantid per dag"));
        EXPECT_TRUE(hasText(ops, "4 okt"));
        // The treble clef, in the staff's blue, left of the heads, reaching past the staff's
        // top and bottom lines.
        double clefTop = StatisticsHeight, clefBottom = 0, linesTop = StatisticsHeight,
               linesBottom = 0, firstHead = StatisticsWidth;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOp::Kind::Ellipse) {
                firstHead = std::min(firstHead, op.a.x);
            } else if (op.kind == DrawOp::Kind::Line && op.colour == colour::lightBlue &&
                       op.b.x - op.a.x > 5000) {
                linesTop = std::min(linesTop, op.a.y);
                linesBottom = std::max(linesBottom, op.a.y);
            }
        }
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOp::Kind::FilledRect && op.colour == colour::lightBlue &&
                op.b.x < firstHead - 200 && op.a.y < linesBottom + 1000) {
                clefTop = std::min(clefTop, op.a.y);
                clefBottom = std::max(clefBottom, op.b.y);
            }
        }
        EXPECT_LT(clefTop, linesTop);
        EXPECT_GT(clefBottom, linesBottom);
    }
    for (const auto& [count, text] :
         std::vector<std::pair<long long, std::string>>{{0, "0"},
                                                        {999, "999"},
                                                        {1000, "1 000"},
                                                        {1000000, "1 000 000"},
                                                        {-12345, "-12 345"}}) {
        // Digits are grouped in threes from the right with a space, and a minus sign stays in
        // front of the groups.
        EXPECT_EQ(countText(count), text);
    }
}

}  // namespace
}  // namespace melvanda
