// Answering a stack on each input: the panel's marks, a MIDI keyboard's keys held together, the
// microphone's notes one by one and a chord struck at once, with "Godta alla oktaver".

#include "exercise/stack_answer.h"

#include <gtest/gtest.h>

namespace melvanda {
namespace {

// Short aliases for the three verdicts keep each table row on one line.
constexpr StackVerdict P = StackVerdict::Pending, R = StackVerdict::Right, W = StackVerdict::Wrong;

// G major in root position: G3 H3 D4.
const std::vector<int> GMajor{55, 59, 62};

// Each row starts a fresh G major answer, presses its keys in turn, and checks the verdict after
// every press and the marks left after the last one.
TEST(StackAnswer, ThePanelMarksUnmarksAndJudges) {
    struct Row {
        const char* what;
        std::vector<int> presses;
        std::vector<StackVerdict> verdicts;
        // One flag per stack note, in the order of GMajor: 55, 59, 62.
        std::vector<bool> marked;  // after the last press
    };
    // Traced for "the stack stays after a wrong key": 55 is marked, 60 is wrong and clears the
    // marks, then 59, 55 and 62 mark all three again and the last press gives Right.
    for (const Row& row : {
             Row{"in order", {55, 59, 62}, {P, P, R}, {true, true, true}},
             Row{"any order", {62, 55, 59}, {P, P, R}, {true, true, true}},
             Row{"a key outside clears the marks", {55, 60}, {P, W}, {false, false, false}},
             Row{"the stack stays after a wrong key",
                 {55, 60, 59, 55, 62},
                 {P, W, P, P, R},
                 {true, true, true}},
             Row{"a marked key pressed again unmarks",
                 {55, 59, 59},
                 {P, P, P},
                 {true, false, false}},
             Row{"and is marked again", {55, 59, 59, 62, 59}, {P, P, P, P, R}, {true, true, true}},
             Row{"the octave above is another key", {55, 67}, {P, W}, {false, false, false}},
         }) {
        StackAnswer answer(GMajor);
        std::vector<StackVerdict> verdicts;
        for (int key : row.presses) {
            verdicts.push_back(answer.press(key));
        }
        EXPECT_EQ(verdicts, row.verdicts) << row.what;
        EXPECT_EQ(answer.marked(), row.marked) << row.what;
        // done() is expected to be true exactly when the last press gave Right.
        EXPECT_EQ(answer.done(), row.verdicts.back() == R) << row.what;
    }
}

TEST(StackAnswer, AMidiKeyboardHoldsTheStackDownTogether) {
    struct Event {
        bool down;
        int key;
        // Checked only for a key down; the verdict given for a key up is ignored.
        StackVerdict verdict;  // of a key down
    };
    struct Row {
        const char* what;
        std::vector<Event> events;
    };
    for (const Row& row : {
             // Traced for "keys held at a wrong key": 55 and 59 are down when 60 is judged Wrong,
             // so 62 alone stays Pending; only after 55 and 59 are released and pressed anew does
             // 59 give Right.
             Row{"all down in any order", {{true, 62, P}, {true, 55, P}, {true, 59, R}}},
             Row{"one let go before the last",
                 {{true, 55, P}, {true, 59, P}, {false, 55, P}, {true, 62, P}, {true, 55, R}}},
             Row{"a key outside is wrong at once", {{true, 55, P}, {true, 57, W}}},
             Row{"keys held at a wrong key count once pressed anew",
                 {{true, 55, P},
                  {true, 59, P},
                  {true, 60, W},
                  {true, 62, P},
                  {false, 55, P},
                  {false, 59, P},
                  {true, 55, P},
                  {true, 59, R}}},
         }) {
        StackAnswer answer(GMajor);
        for (const Event& e : row.events) {
            if (e.down) {
                EXPECT_EQ(answer.keyDown(e.key), e.verdict) << row.what << ", key " << e.key;
            } else {
                answer.keyUp(e.key);
            }
        }
    }
}

TEST(StackAnswer, TheMicrophoneTakesNotesOneByOneWithinSeconds) {
    struct Heard {
        int note;
        // The time the note is heard, used against NoteByNoteSeconds; onset rises with each note
        // in these rows.
        double seconds;
        std::int64_t onset;
        StackVerdict verdict;
    };
    struct Row {
        const char* what;
        bool anyOctave;
        std::vector<Heard> heard;
    };
    // In "too slow starts over", 62 comes more than gap seconds after 59, so the earlier marks
    // lapse; 55 at 6 and 59 at 7 then complete the stack.
    const double gap = StackAnswer::NoteByNoteSeconds;
    for (const Row& row : {
             // With anyOctave set, 43, 71 and 50 are G, H and D an octave away from 55, 59 and 62,
             // so they complete the stack. 45 is an A and stays wrong.
             Row{"any order", false, {{62, 0, 1, P}, {55, 1.5, 2, P}, {59, 3, 3, R}}},
             Row{"a note heard again stays marked",
                 false,
                 {{55, 0, 1, P}, {55, 1, 2, P}, {59, 2, 3, P}, {62, 3, 4, R}}},
             Row{"too slow starts over",
                 false,
                 {{55, 0, 1, P},
                  {59, 1, 2, P},
                  {62, 1 + gap + 0.1, 3, P},
                  {55, 6, 4, P},
                  {59, 7, 5, R}}},
             Row{"a wrong note", false, {{55, 0, 1, P}, {57, 1, 2, W}}},
             Row{"another octave is wrong without the setting", false, {{43, 0, 1, W}}},
             Row{"any octave counts by name", true, {{43, 0, 1, P}, {71, 1, 2, P}, {50, 2, 3, R}}},
             Row{"but a wrong name is still wrong", true, {{45, 0, 1, W}}},
         }) {
        StackAnswer answer(GMajor);
        for (const Heard& h : row.heard) {
            EXPECT_EQ(answer.heard(h.note, h.seconds, h.onset, row.anyOctave), h.verdict)
                << row.what << ", note " << h.note;
        }
    }
}

TEST(StackAnswer, AStruckChordIsJudgedOnce) {
    struct Row {
        const char* what;
        ChordVerdict verdict;
        StackVerdict expected;
        std::vector<bool> marked;
    };
    for (const Row& row : {
             // A ChordVerdict holds one flag per stack note and the added note it heard, or -1
             // when none was added.
             Row{"every note, none added", {{true, true, true}, -1}, R, {true, true, true}},
             Row{"a note added", {{true, true, true}, 64}, W, {false, false, false}},
             Row{"a note missing", {{true, false, true}, -1}, P, {true, false, true}},
         }) {
        StackAnswer answer(GMajor);
        EXPECT_EQ(answer.struck(row.verdict, 0, 1000), row.expected) << row.what;
        EXPECT_EQ(answer.marked(), row.marked) << row.what;
    }
    // The note the detector hears in a wrong chord is not judged again; the missing note heard
    // next completes the one struck without it.
    StackAnswer wrong(GMajor);
    // The chord with 64 added is Wrong and clears the marks.
    EXPECT_EQ(wrong.struck({{true, true, true}, 64}, 0, 1000), W);
    // The same 64, heard with the chord's onset 1000, comes back Pending rather than being judged
    // a second time.
    EXPECT_EQ(wrong.heard(64, 0.1, 1000, false), P);
    StackAnswer partial(GMajor);
    // G and D are marked; H is missing.
    EXPECT_EQ(partial.struck({{true, false, true}, -1}, 0, 1000), P);
    // 59, heard at a new onset, fills the missing mark and gives Right.
    EXPECT_EQ(partial.heard(59, 1, 2000, false), R);
}

}  // namespace
}  // namespace melvanda
