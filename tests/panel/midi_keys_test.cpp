// MIDI notes as keys of the answer panel: each note answers exactly what a press on the panel's
// key of the same pitch answers, and a note the panel has no key for answers nothing.

#include <gtest/gtest.h>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "music/tables.h"
#include "panel/panel.h"
#include "support/recording_surface.h"

namespace melvanda {
namespace {

TEST(MidiKeys, EachNoteOfTheRangeIsThePanelKeyThatSoundsIt) {
    RecordingSurface picture;
    AnswerPanel panel(picture);
    panel.draw(DisplayMode::PianoAndNames);
    int blackKeys = 0;
    for (int note = 36; note <= 85; ++note) {
        SCOPED_TRACE(note);
        const ClickedKey key = keyOfMidiNote(note);
        // The sound table pitches each entry on its own; the key must be the one sounding `note`.
        EXPECT_EQ(midiKeyOfEntry(soundEntryOf(key)), note);
        if (key.blackKey == ClickedKey::noBlackKey) {
            // A press on the front of that white key.
            EXPECT_EQ(panel.keyAt(key.whiteKey - 0.5, 0.2), key);
        } else {
            ++blackKeys;
            // A press in the middle of the black key's visible part (the panel ends at 29.1).
            const auto entry = static_cast<std::size_t>(key.blackKey - 1);
            const double right = std::min<double>(panel.BlackKeyRight[entry], 29.1);
            EXPECT_EQ(panel.keyAt((panel.BlackKeyLeft[entry] + right) / 2, 0.7).blackKey,
                      key.blackKey);
        }
    }
    EXPECT_EQ(blackKeys, 21);
    EXPECT_EQ(keyOfMidiNote(36), (ClickedKey{1, ClickedKey::noBlackKey})) << "C0";
    EXPECT_EQ(keyOfMidiNote(60), (ClickedKey{15, ClickedKey::noBlackKey})) << "C2, middle C";
    EXPECT_EQ(keyOfMidiNote(61).blackKey, 15) << "Ciss2";
    EXPECT_EQ(keyOfMidiNote(84), (ClickedKey{29, ClickedKey::noBlackKey})) << "C4";
    EXPECT_EQ(keyOfMidiNote(85).blackKey, 29) << "Ciss4";
}

// Every expected answer there can be, in both clefs: the note of its key answers it, and no
// other MIDI note does, whether on the panel or beyond it.
TEST(MidiKeys, ExactlyTheNoteOfTheExpectedKeyIsRight) {
    int answerable = 0;
    for (const Clef clef : {Clef::Treble, Clef::Bass}) {
        for (int position = lowestPosition(17); position <= highestPosition(17) + 1; ++position) {
            for (int accidental = -1; accidental <= 1; ++accidental) {
                NoteState expected;
                expected.CurrentNote = static_cast<std::int16_t>(position);
                expected.NoteAccidental = static_cast<std::int16_t>(accidental);
                // Keys off the panel's ends (white key 0, the black key left of it) have none.
                const ClickedKey key = expectedKey(expected, clef);
                const bool onPanel = key.blackKey == ClickedKey::noBlackKey
                                         ? key.whiteKey >= 1 && key.whiteKey <= WhiteKeys
                                         : key.blackKey >= 1 && key.blackKey <= WhiteKeys &&
                                               hasBlackKeyRightOf(key.blackKey - 1);
                const int rightNote = onPanel ? midiKeyOfEntry(soundEntryOf(key)) : -1;
                answerable += onPanel ? 1 : 0;
                for (int note = 0; note <= 127; ++note) {
                    EXPECT_EQ(isRightAnswer(keyOfMidiNote(note), expected, clef), note == rightNote)
                        << "note " << note << ", position " << position << ", accidental "
                        << accidental << (clef == Clef::Treble ? ", treble" : ", bass");
                }
            }
        }
    }
    // Sharps and flats that fall on no black key, and the bass clef's lowest H, have none.
    EXPECT_GT(answerable, 80);
    // The top C sharp answers a C sharp on the large treble range's top position.
    NoteState topCSharp;
    topCSharp.CurrentNote = -3;
    topCSharp.NoteAccidental = 1;
    EXPECT_TRUE(isRightAnswer(keyOfMidiNote(85), topCSharp, Clef::Treble));
}

TEST(MidiKeys, NotesBeyondThePanelAreTheSilentMargin) {
    const std::array<std::string, SoundNameEntries> names = makeKeySoundNames();
    for (const int note : {0, 35, 86, 127}) {
        SCOPED_TRACE(note);
        EXPECT_FALSE(isPanelMidiKey(note));
        const ClickedKey key = keyOfMidiNote(note);
        EXPECT_EQ(key.blackKey, ClickedKey::noBlackKey);
        EXPECT_TRUE(names[static_cast<std::size_t>(soundEntryOf(key))].empty());
    }
    EXPECT_TRUE(isPanelMidiKey(36));
    EXPECT_TRUE(isPanelMidiKey(85));
}

}  // namespace
}  // namespace melvanda
