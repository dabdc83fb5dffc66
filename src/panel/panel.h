#pragma once

// The answer panel: a grid of note names with octave labels, a piano keyboard, or both, drawn
// in panel units (x counts white keys from 0 at the left edge, y runs upward with the keys
// between 0 and 1), and the geometry that turns a click into a key. The clef-and-range buttons
// have four octaves and the top C; a set of one's own that asks for notes beyond them gets
// whole octaves more, numbered on from the same white keys (below 0, above 28).

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "drawing/surface.h"

#include "music/note_names.h"
#include "music/tables.h"

namespace melvanda {

class Surface;

enum class DisplayMode { PianoOnly = 0, NamesOnly = 1, PianoAndNames = 2 };

// The white keys the panel shows, as diatonic indices (0 is "C0", the panel's first key of the
// clef-and-range buttons; 28 their top C).
struct PanelKeys {
    int first = 0;
    int last = 28;
    friend bool operator==(const PanelKeys&, const PanelKeys&) = default;
};
inline constexpr PanelKeys StandardPanelKeys{};

inline constexpr int BlackKeyEntries = 41;

// The keys marked while a stack of notes is answered, and the key of the note the microphone
// heard last, each in a colour no other part of the window uses: not the yellow of middle C,
// nor the lamp's green and red; a light blue and a magenta, apart in lightness as in hue.
inline constexpr Rgb StackMarkColour{120, 200, 255};
inline constexpr Rgb HeardKeyColour{200, 0, 200};

struct ClickedKey;

class AnswerPanel {
  public:
    // Gives the picture the panel's start-up coordinate system (x 0 to 29.1 across, y 1.5 at the
    // top to -0.01 at the bottom) and a solid fill style; nothing is drawn until draw().
    explicit AnswerPanel(Surface& picture);

    // Draws the whole panel in `mode`, naming the notes in `style`, and records the black keys'
    // edges when it draws the keyboard. The edges of the last keyboard drawn stay while only
    // names are shown.
    void draw(DisplayMode mode, NameStyle style = NameStyle::Swedish);

    // The white keys shown from the next draw() on.
    void setKeys(PanelKeys keys);
    const PanelKeys& keys() const { return keys_; }

    // The keys marked (MIDI note numbers) and the key heard (none: nothing), shown from the next
    // draw() on: a white key's front below the black keys, a black key inside its edge, or in
    // the names alone the note's cell and the black key's place, filled with the mark's colour.
    // A key off the panel is not shown.
    void setMarks(std::vector<int> keys) { marks_ = std::move(keys); }
    void setHeard(std::optional<int> key) { heard_ = key; }
    const std::vector<int>& marks() const { return marks_; }
    std::optional<int> heard() const { return heard_; }

    // The keys under a point in panel units, as the last keyboard drawn recorded them.
    ClickedKey keyAt(double x, double y) const;
    // Whether a key is one of the panel's (not the margin right of its last white key).
    bool hasKey(const ClickedKey& key) const;

    std::int16_t WhiteKeyCount = WhiteKeys;
    std::array<float, BlackKeyEntries> BlackKeyLeft{};
    std::array<float, BlackKeyEntries> BlackKeyRight{};

  private:
    void drawNameGrid(NameStyle style);
    void drawKeyboard();
    // The black keys of an extended panel: the white key left of each, and its edges.
    struct BlackKeyEdges {
        int whiteKey;
        float left, right;
    };
    void recordBlackKeys(bool draw);
    void drawMark(int key, Rgb colour, bool keyboard);
    Surface& picture_;
    std::vector<int> marks_;
    std::optional<int> heard_;
    PanelKeys keys_ = StandardPanelKeys;
    std::vector<BlackKeyEdges> blackKeys_;
};

// A click turned into keys: the 1-based white key under x (30 in the margin right of the last
// key) and the 1-based white key left of the black key hit, or noBlackKey.
struct ClickedKey {
    static constexpr int noBlackKey = -999;
    int whiteKey = 0;
    int blackKey = noBlackKey;
    friend bool operator==(const ClickedKey&, const ClickedKey&) = default;
};

ClickedKey hitTest(double x, double y, const std::array<float, BlackKeyEntries>& blackKeyLeft,
                   const std::array<float, BlackKeyEntries>& blackKeyRight);

// The index into the key sound names of a clicked key: the white key's entry, or 30 + w for the
// black key right of white key w.
int soundEntryOf(const ClickedKey& key);

// The panel's keys by MIDI note number: 36 is the lowest white key ("C0"), 60 middle C ("C2",
// white key 15) and 85 the black key right of the last white key ("Ciss4"), which the panel
// shows only in part but which answers a C sharp on the top position of the large treble range.
inline constexpr int LowestMidiKey = 36;
inline constexpr int HighestMidiKey = 85;

// The key a MIDI note presses, as a click on it would give it. A note the panel has no key for
// gives the margin right of the last white key: wrong in every exercise, and without a sound.
ClickedKey keyOfMidiNote(int note);
// The key of any MIDI note on a keyboard numbered on beyond the panel's four octaves (white key
// 0 and below to the left of "C0"), and the MIDI note of such a key.
ClickedKey keyOfPitch(int midi);
int midiOfKey(const ClickedKey& key);
constexpr bool isPanelMidiKey(int note) {
    return note >= LowestMidiKey && note <= HighestMidiKey;
}

}  // namespace melvanda
