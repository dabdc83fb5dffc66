#pragma once

// "Välj toner…": the chooser of a set of one's own, drawn by the core on a surface of its own so
// that every front end shows the same. Across the top the clefs, below them a staff of the clef
// chosen (or the grand staff) with every position from four ledger lines above to four below as
// a note head in a column of its own, which a click puts in or out of the set; below the staff
// the presets; at the bottom the set in words. A front end hosts a drawing area of Width x Height
// twips (or the same shape smaller), forwards presses on it and its "OK" and "Avbryt" buttons,
// and draws again after a press that changed something.

#include <string>

#include "drawing/surface.h"
#include "exercise/note_set.h"
#include "music/note_names.h"

namespace melvanda {

class PictureLoader;

class NoteChooser {
  public:
    // 800 x 480 logical pixels.
    static constexpr double Width = 12000;
    static constexpr double Height = 7200;

    // The pictures of the clefs; it must outlive the chooser.
    explicit NoteChooser(PictureLoader& pictures) : pictures_(pictures) {}

    // Opens on `set`, naming notes in `style`.
    void begin(const NoteSet& set, NameStyle style);
    // Wipes `s` and draws the chooser over its whole drawing area.
    void draw(Surface& s) const;
    // A press at (x, y) in the chooser's twips: a clef, a column of the staff, a preset. Whether
    // the chooser changed and is to be drawn again.
    bool press(double x, double y);
    // "OK": whether the set can be practised; an empty set cannot, and says so when drawn again.
    bool accept();
    const NoteSet& set() const { return set_; }

    // Where the things that answer a press lie, for tests and front ends to aim at.
    struct Box {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool contains(double x, double y) const {
            return x >= left && x <= right && y >= top && y <= bottom;
        }
        Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    };
    Box clefButton(ClefChoice clef) const;
    // Presets 0..Presets-1, then Presets: "Inga", which empties the set.
    Box presetButton(int preset) const;
    // The head of `spot` on the staff as drawn for the clef chosen.
    Point head(StaffSpot spot) const;

  private:
    PictureLoader& pictures_;
    NoteSet set_;
    NameStyle style_ = NameStyle::Swedish;
    bool refused_ = false;
};

}  // namespace melvanda
