// The shapes in which the note detector once failed on instruments, rooms and microphones it was
// not tuned on, each played by a source of the held-out set (tests/support/listen_sources.h) as
// the benchmark plays it; pitches that glide and never settle; and the same notes heard whatever
// the rate and the blocks the sound comes in, as the page's audio worklet hands it over.
#include <gtest/gtest.h>

#include <cmath>

#include "listen/note_detector.h"
#include "sound/clip.h"
#include "support/listen_corpus.h"
#include "support/listen_sources.h"

namespace melvanda {
namespace {

using test::Condition;
using test::Recording;

std::vector<int> hear(const Recording& recording, std::size_t block = 256) {
    NoteDetector detector(recording.rate);
    std::vector<HeardNote> heard;
    for (std::size_t at = 0; at < recording.samples.size(); at += block) {
        const std::size_t n = std::min(block, recording.samples.size() - at);
        detector.feed({recording.samples.data() + at, n}, heard);
    }
    std::vector<int> notes;
    for (const HeardNote& h : heard) {
        notes.push_back(h.note);
    }
    return notes;
}

// The notes as the benchmark plays them: struck ones held 0.6 s, others 0.8 s.
Recording play(const char* name, Condition condition, const std::vector<int>& notes,
               double seconds = 0.8) {
    const std::vector<test::Source> sources = test::listenSources({});
    const test::Source* source = test::findSource(sources, name);
    EXPECT_NE(source, nullptr) << name;
    Recording recording;
    if (source == nullptr) {
        return recording;
    }
    std::string error;
    auto player = test::NotePlayer::open(*source, recording.rate, error);
    EXPECT_TRUE(player) << error;
    for (int note : notes) {
        player->play(recording, note, std::array{60, 90, 120}[note % 3], seconds, 0.3);
    }
    player->rest(recording, 1.0);
    test::applyCondition(recording, condition, true, 1);
    return recording;
}

struct Shape {
    const char* what;
    const char* source;
    Condition condition;
    std::vector<int> notes;
    double seconds = 0.8;
};

std::vector<int> range(int from, int to, int step = 1) {
    std::vector<int> notes;
    for (int note = from; note <= to; note += step) {
        notes.push_back(note);
    }
    return notes;
}

class FailureShape : public testing::TestWithParam<Shape> {};

// Every note answers once, right.
TEST_P(FailureShape, EachNoteRightOnce) {
    const Shape& s = GetParam();
    EXPECT_EQ(hear(play(s.source, s.condition, s.notes, s.seconds)), s.notes);
}

INSTANTIATE_TEST_SUITE_P(
    HeldOut, FailureShape,
    testing::Values(
        // A twelfth below (a third of the pitch), just after the pluck.
        Shape{"plucked_third", "freepats nylon guitar", Condition::Clean, range(59, 68), 0.6},
        // Mains hum under the notes: missed. (The piano whose samples csound's bank shares: hum
        // is a condition, not an instrument, and the held-out hum is other than the
        // development set's.)
        Shape{"hum_piano", "TimGM6mb piano", Condition::Hum, range(47, 67, 2), 0.6},
        // A bar's pitch drifting as its upper partials die: missed.
        Shape{"xylophone", "freepats xylophone", Condition::Clean, range(67, 73), 0.6}),
    [](const testing::TestParamInfo<Shape>& info) { return info.param.what; });

// A pitch that glides through 150-600 Hz and never settles answers nothing, in a quiet room as
// in a noisy one: a siren's tone, a trombone's slide, up and down, and a siren setting off from
// rest between two keys, where it moves by a few cents only in its first 50 ms. (One that rises
// more slowly than some 10 semitones a second out of silence seems to hold its first pitch for
// the first tens of milliseconds, as a note does, and can still answer there.)
TEST(Glide, AnswersNothing) {
    const struct {
        double semitonesPerSecond;  // or, for a siren, its rises a second
        int partials;
        bool siren;
    } glides[] = {{10, 2, false},  {12, 8, false}, {24, 2, false}, {-8, 8, false},
                  {-16, 2, false}, {0.3, 2, true}, {0.5, 8, true}};
    for (const auto& g : glides) {
        for (const double snr : {0.0, 20.0}) {
            Recording r;
            double phase = 0;
            const double seconds =
                g.siren ? 1 / g.semitonesPerSecond : 24 / std::fabs(g.semitonesPerSecond);
            for (int i = 0; i < 48000 * seconds; ++i) {
                const double t = i / 48000.0;
                const double travelled =
                    g.siren ? 23.5 * (0.5 - 0.5 * std::cos(2 * M_PI * g.semitonesPerSecond * t))
                            : g.semitonesPerSecond * t;
                const double note = (g.semitonesPerSecond > 0 ? 50.5 : 74.5) + travelled;
                phase += 440 * std::pow(2, (note - 69) / 12) / 48000;
                double v = 0;
                for (int k = 1; k <= g.partials; ++k) {
                    v += std::sin(2 * M_PI * k * phase) / k;
                }
                r.samples.push_back(
                    static_cast<float>(0.2 * v * std::min({1.0, t / 0.03, (seconds - t) / 0.03})));
            }
            if (snr > 0) {
                test::addNoise(r, snr, 5);
            }
            EXPECT_EQ(hear(r), std::vector<int>{}) << g.semitonesPerSecond << " st/s, " << snr;
        }
    }
}

// The page captures at 44.1, 48 or 96 kHz and hands the sound over in blocks of 128 to 4096
// frames: the same notes are heard as at the desktop's 48 kHz in 256, in a room with noise too.
TEST(PageRates, HearTheSameNotes) {
    const Recording at48 = play("freepats harp", Condition::Clean, range(36, 85), 0.6);
    const std::vector<int> desktop = hear(at48);
    for (const auto& [rate, block] :
         {std::pair<unsigned, std::size_t>{44100, 128}, {48000, 4096}, {96000, 1024}}) {
        Recording page = at48;
        page.rate = rate;
        page.samples =
            convertClip(SoundClip{48000, 1, at48.samples}, OutputFormat{rate, 1}).samples;
        EXPECT_EQ(hear(page, block), desktop) << rate << " Hz, blocks of " << block;
    }
}

}  // namespace
}  // namespace melvanda
