#pragma once

// "Välj toner…" on the desktop: the core's chooser of notes (window/note_chooser.h) on a canvas
// of its own, with "OK" and "Avbryt". A press on the canvas goes to the chooser, which is drawn
// again when it changed; "OK" closes the dialog only once the chooser accepts its set.

#include <QDialog>

namespace melvanda {

class Canvas;
class NoteChooser;

class NoteChooserDialog : public QDialog {
    Q_OBJECT
  public:
    // `chooser` must outlive the dialog; it has been begun on the set to show.
    explicit NoteChooserDialog(NoteChooser& chooser, QWidget* parent = nullptr);

    Canvas& canvas() const { return *canvas_; }

  private:
    void ok();

    NoteChooser& chooser_;
    Canvas* canvas_;
};

}  // namespace melvanda
