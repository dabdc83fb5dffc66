/*
 * Round-trips answer and exercise records through encodeRecord and decodeRecord into a
 * MemoryStore. It fixes the exact text of two answer lines. It also feeds malformed lines that
 * decoding must refuse without adding anything to the store.
 */
#include "progress/serial.h"

#include <gtest/gtest.h>

#include "progress/store.h"

namespace melvanda {
namespace {

TEST(Serial, RecordsComeBackAsTheyWereAndForeignLinesAreRefused) {
    // typed pushes fields to their limits: a negative time, the largest int answer time, and key
    // text that contains the separator ';'.
    AnswerRecord typed;
    typed.whenMs = -5;
    typed.timeMs = 2147483647;
    typed.range = 3;
    typed.key = {KeySetting::typed, "Ess;dur ; "};
    typed.position = -3;
    typed.alteration = -1;
    typed.sign = DrawnSign::Natural;
    typed.midi = 127;
    typed.answered = -1;
    typed.source = AnswerSource::Microphone;
    AnswerRecord listed;
    listed.whenMs = 1796751903125;
    listed.key = {RandomAccidentalsEntry, {}};
    listed.position = 13;
    listed.answered = 58;
    listed.right = true;
    AnswerRecord chord = listed;  // "a-moll, första omvändningen", its C wrong
    chord.answered = -1;
    chord.stackKind = static_cast<std::int8_t>(StackKind::MinorTriad);
    chord.stackRoot = 12;
    chord.stackInversion = 1;
    MemoryStore store;
    // Each line is decoded into the store, and answers() must return them in the order they were
    // appended, as checked below.
    for (const AnswerRecord& a : {typed, listed, chord}) {
        ASSERT_TRUE(decodeRecord(encodeRecord(a), store)) << encodeRecord(a);
    }
    const ExerciseRecord exercise{7, 10, 3, 47250};
    ASSERT_TRUE(decodeRecord(encodeRecord(exercise), store));
    EXPECT_EQ(store.answers(), (std::vector<AnswerRecord>{typed, listed, chord}));
    EXPECT_EQ(store.exercises(), std::vector<ExerciseRecord>{exercise});
    // A single note's line starts with A1. The chord's line starts with A3 and carries more fields
    // after the shared ones.
    EXPECT_EQ(encodeRecord(listed), "A1;1796751903125;0;0;13;13;0;0;0;58;1;0;");
    EXPECT_EQ(encodeRecord(chord), "A3;1796751903125;0;0;13;13;0;0;0;-1;1;0;0;0;14;12;0;1;");

    // Each bad line departs from a good one in one respect, named in the trailing comments: a
    // missing final ';', an out-of-range value, text after a listed key, a non-number, a wrong
    // field count, or a stack value that decoding rejects.
    for (const std::string_view bad :
         {"", "A2;1;0;0;13;13;0;0;0;58;1;0;", "A1;1;0;0;13;13;0;0;0;58;1;0",  // no text
          "A1;1;0;4;13;13;0;0;0;58;1;0;", "A1;1;0;0;14;13;0;0;0;58;1;0;",     // range, entry
          "A1;1;0;0;13;14;0;0;0;58;1;0;", "A1;1;0;0;13;13;0;0;0;59;1;0;",     // position, key
          "A1;1;-1;0;13;13;0;0;0;58;1;0;", "A1;1;0;0;13;13;0;0;0;58;2;0;",    // time, right
          "A1;1;0;0;13;13;0;0;0;58;1;0;text for a listed key", "A1;x;0;0;13;13;0;0;0;58;1;0;",
          "E1;7;10;3", "E1;7;10;3;4;5", "E1;7;10;-3;4",
          "A3;1;0;0;13;13;0;0;0;-1;1;0;0;0;14;12;0;3;",  // a triad has no third inversion
          "A3;1;0;0;13;13;0;0;0;-1;1;0;0;0;22;12;0;0;",
          "A3;1;0;0;13;13;0;0;0;-1;1;0;0;0;14;12;0;"}) {
        EXPECT_FALSE(decodeRecord(bad, store)) << bad;
    }
    // Three answers remain, so none of the refused lines added one.
    EXPECT_EQ(store.answerCount(), 3U);
}

}  // namespace
}  // namespace melvanda
