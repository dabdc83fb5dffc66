// Struck chords of the held-out sounds (a piano and a guitar modelled here, which the judge was
// not tuned on): each note of a chord struck right is present and none is added; a note left
// out is missed; a wrong key for one note is not taken for the chord.

#include "listen/chord_presence.h"

#include <gtest/gtest.h>

#include "support/chord_models.h"

namespace melvanda {
namespace {

using test::ChordModel;

constexpr unsigned Rate = 48000;

ChordVerdict strike(ChordModel model, const std::vector<int>& struck, const std::vector<int>& asked,
                    std::uint32_t seed, bool anyOctave = false) {
    test::Recording recording;
    recording.rate = Rate;
    test::playModelChord(recording, model, struck, 0.25, model == ChordModel::Guitar ? 12 : 0, seed,
                         0.0);
    const auto onset = static_cast<std::size_t>(recording.notes.back().onsetFrame);
    return judgeChord(std::span<const float>(recording.samples).subspan(onset), Rate, asked,
                      anyOctave);
}

TEST(ChordPresence, StruckChordsOfPianoAndGuitar) {
    struct Row {
        ChordModel model;
        std::vector<int> stack;
    };
    const ChordModel Piano = ChordModel::Piano, Guitar = ChordModel::Guitar;
    const std::vector<Row> rows{
        {Piano, {60, 64, 67}},      {Piano, {60, 64, 69}},      {Piano, {55, 59, 62, 65}},
        {Piano, {59, 62, 65, 69}},  {Piano, {64, 68}},          {Piano, {72, 76, 79, 83}},
        {Guitar, {52, 55, 59}},     {Guitar, {55, 59, 62}},     {Guitar, {62, 66, 69}},
        {Guitar, {57, 61, 64, 67}}, {Guitar, {48, 52, 55, 59}}, {Guitar, {64, 67}},
    };
    std::uint32_t seed = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.stack) +
                     (row.model == Piano ? " piano" : " guitar"));
        const ChordVerdict right = strike(row.model, row.stack, row.stack, ++seed);
        EXPECT_TRUE(right.complete()) << "extra " << right.extraNote;

        const std::size_t middle = row.stack.size() / 2;
        std::vector<int> without = row.stack;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(middle));
        const ChordVerdict missing = strike(row.model, without, row.stack, ++seed);
        EXPECT_FALSE(missing.present[middle]);
        EXPECT_EQ(missing.extraNote, -1);

        std::vector<int> wrongKey = row.stack;
        ++wrongKey[middle];
        // Not taken as right; the key added is named most of the time (bench/chords), not always.
        const ChordVerdict wrong = strike(row.model, wrongKey, row.stack, ++seed);
        EXPECT_FALSE(wrong.complete());
    }
}

TEST(ChordPresence, AnyOctaveTakesAGuitarSoundingAnOctaveBelowItsStaff) {
    const std::vector<int> written{64, 67, 71}, sounding{52, 55, 59};
    EXPECT_FALSE(strike(ChordModel::Guitar, sounding, written, 7).complete());
    EXPECT_TRUE(strike(ChordModel::Guitar, sounding, written, 7, true).complete());
}

TEST(ChordPresence, SilenceAndTooLittleSoundHoldNoNote) {
    const std::vector<int> stack{60, 64, 67};
    const std::vector<float> silence(Rate / 10, 0.0f);
    for (std::size_t frames : {std::size_t{0}, std::size_t{10}, silence.size()}) {
        const ChordVerdict v =
            judgeChord(std::span<const float>(silence).first(frames), Rate, stack);
        EXPECT_EQ(v.present, (std::vector<bool>{false, false, false}));
        EXPECT_EQ(v.extraNote, -1);
        EXPECT_FALSE(v.complete());
    }
    EXPECT_EQ(chordWindowMs(48), 80);
    EXPECT_EQ(chordWindowFrames(48, Rate), 3840U);
}

// A stream of two chords with silence between: each onset found where it was struck, each
// verdict ready one window after it; nothing before a stack is asked.
TEST(ChordPresence, TheStreamJudgesEachStrikeOneWindowAfterItsOnset) {
    test::Recording recording;
    recording.rate = Rate;
    test::playModelChord(recording, ChordModel::Piano, {60, 64, 67}, 0.6, 0, 1, 0.3);
    test::playModelChord(recording, ChordModel::Piano, {60, 63, 67}, 0.6, 0, 2, 0.3);
    for (bool asked : {false, true}) {
        StruckChordListener listener(Rate);
        if (asked) {
            listener.setStack({60, 64, 67}, false);
        }
        std::vector<StruckChordListener::Struck> struck;
        for (std::size_t at = 0; at < recording.samples.size(); at += 256) {
            const std::size_t n = std::min<std::size_t>(256, recording.samples.size() - at);
            listener.feed(std::span<const float>(recording.samples).subspan(at, n), struck);
        }
        if (!asked) {
            EXPECT_TRUE(struck.empty());
            continue;
        }
        ASSERT_EQ(struck.size(), 2U);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(double(struck[i].onsetFrame), double(recording.notes[i].onsetFrame),
                        Rate * 0.005);
            EXPECT_EQ(struck[i].verdictFrame - struck[i].onsetFrame,
                      std::int64_t(chordWindowFrames(60, Rate)));
        }
        EXPECT_TRUE(struck[0].verdict.complete());
        EXPECT_FALSE(struck[1].verdict.complete());  // E flat for E
    }
}

// The program's own key sound coming back into the microphone, then the pupil's chord, fed as
// the capture thread feeds them: the echo answers nothing, whether it sounds as a key outside
// the stack or as one of its notes; the chord is judged.
TEST(ChordPresence, StackHearingTakesNoOwnKeySoundForAStrike) {
    for (const std::vector<int>& stack : {std::vector<int>{69, 72, 76}, {67, 71, 74}}) {
        SCOPED_TRACE(testing::PrintToString(stack));
        test::Recording recording;
        recording.rate = Rate;
        test::playModelChord(recording, ChordModel::Piano, {74}, 0.5, 0, 3, 0.3);
        test::playModelChord(recording, ChordModel::Piano, stack, 0.6, 0, 4, 0.5);
        NoteDetector detector(Rate);
        StackHearing hearing(Rate);
        hearing.setStack(stack, false);
        const std::int64_t echo = recording.notes[0].onsetFrame;
        detector.ownSound(74, echo, 500);
        hearing.ownSound(74, echo, 500);
        std::vector<StackHearing::Report> reports;
        std::vector<HeardNote> heard;
        for (std::size_t at = 0; at < recording.samples.size(); at += 256) {
            const auto block =
                std::span<const float>(recording.samples)
                    .subspan(at, std::min<std::size_t>(256, recording.samples.size() - at));
            heard.clear();
            detector.feed(block, heard);
            hearing.feed(block, heard, reports);
        }
        ASSERT_EQ(reports.size(), 1U);
        ASSERT_TRUE(reports[0].chord) << reports[0].note.note;
        EXPECT_TRUE(reports[0].struck.verdict.complete()) << reports[0].struck.verdict.extraNote;
        EXPECT_NEAR(double(reports[0].struck.onsetFrame), double(recording.notes[1].onsetFrame),
                    Rate * 0.005);
    }
}

}  // namespace
}  // namespace melvanda
