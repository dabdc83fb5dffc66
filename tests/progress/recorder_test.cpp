/*
 * Drives a ProgressRecorder backed by a MemoryStore and two clocks that the test advances by hand:
 * a UTC wall time in milliseconds and a steady time. It shows a scripted note and gives answers
 * both before and after it, then finishes the exercise. It then reads back the kept answer and
 * exercise records, and the note weights the recorder computes once hard notes are turned on.
 */
#include "progress/recorder.h"

#include <gtest/gtest.h>

#include "panel/panel.h"
#include "progress/store.h"
#include "support/doubles.h"

namespace melvanda {
namespace {

TEST(ProgressRecorder, KeepsEachJudgedAnswerTimedFromTheNoteAndWeighsWhenAsked) {
    MemoryStore store;
    std::int64_t utc = 1796751903125;
    std::int64_t steady = 5000;
    ProgressRecorder recorder(
        store, [&] { return utc; }, [&] { return steady; });
    const std::string_view g = "G-dur  E-moll  (1 #)";
    // There are no weights yet for this range and key, because nothing has been answered.
    EXPECT_EQ(recorder.weightsFor(2, g), nullptr);

    // F sharp on the top line of the large treble range, from G major's signature.
    ScriptedRandom random({positionRoll(1, 17), signRoll(0)});
    const NoteChoice choice = chooseNote(random, 100, 17, Clef::Treble, g);
    recorder.answered(2, g, keyOfMidiNote(77), true, AnswerSource::Mouse);  // nothing shown yet
    recorder.noteShown(choice);
    // Steady time advances by 1200 and then by 1300, while UTC moves only with the second step. So
    // timeMs reads 1200 and 2500, both measured from the note, and only the second whenMs moves.
    steady += 1200;
    recorder.answered(2, g, keyOfMidiNote(77), false, AnswerSource::Touch);
    steady += 1300;
    utc += 2500;
    recorder.answered(2, g, keyOfMidiNote(78), true, AnswerSource::Midi);
    recorder.finished(1, 1, 2.5004);

    const std::vector<AnswerRecord> kept = store.answers();
    // The answer given before noteShown is not kept, so two of the three answers remain.
    ASSERT_EQ(kept.size(), 2U);
    for (const auto& [a, when, ms, right, answered, source] :
         std::vector<std::tuple<AnswerRecord, std::int64_t, int, bool, int, AnswerSource>>{
             {kept[0], 1796751903125, 1200, false, 77, AnswerSource::Touch},
             {kept[1], 1796751905625, 2500, true, 78, AnswerSource::Midi}}) {
        EXPECT_EQ(a.whenMs, when);
        EXPECT_EQ(a.timeMs, ms);
        EXPECT_EQ(a.right, right);
        EXPECT_EQ(midiKeyOfEntry(a.answered), answered);
        EXPECT_EQ(a.source, source);
        EXPECT_EQ(a.note(), (StaffNote{Clef::Treble, 1, 1}));
        EXPECT_EQ(a.sign, DrawnSign::None);
        EXPECT_EQ(a.midi, 78);
        EXPECT_EQ(a.key.entry, 1);
    }
    // There is one exercise, at the last answer's UTC time, with 2.5004 seconds stored as 2500 ms.
    EXPECT_EQ(store.exercises(), (std::vector<ExerciseRecord>{{1796751905625, 1, 1, 2500}}));

    recorder.setHardNotes(true);
    const NoteWeights* weights = recorder.weightsFor(2, g);
    ASSERT_NE(weights, nullptr);
    EXPECT_DOUBLE_EQ(weights->of(1, 1), 4.0);  // one of two wrong, at the typical time
    EXPECT_DOUBLE_EQ(weights->of(1, 0), 1.0);
}

}  // namespace
}  // namespace melvanda
