#pragma once

// The program's one window: the settings on the left, the staff with its clef picture, the
// answer panel below it, and the exercise's counters and feedback along the bottom. Its event
// handlers run the exercise.

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "exercise/note_selection.h"
#include "music/tables.h"
#include "panel/panel.h"
#include "platform/surface.h"
#include "staff/staff.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace melvanda {

class Canvas;
class Clock;
class EventPump;
class MessageBoxService;
class PictureLoader;
class RandomSource;
class SoundPlayer;

// The services the window asks of the platform. Any left null gets the real implementation
// (silence for sound, until one is handed over with setSoundPlayer).
struct Services {
    SoundPlayer* sound = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    MessageBoxService* messages = nullptr;
    PictureLoader* pictures = nullptr;
    EventPump* pump = nullptr;
};

class frmMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit frmMain(Services services = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Sounds from now on come from `sound`, which must outlive the window (null: silence).
    void setSoundPlayer(SoundPlayer* sound);

    // Handlers, named after the control and the event that raise them.
    void Command1_Click();
    void cboTonart_Click();
    void Option1_Click(int index);
    void optVisa_Click(int index);
    void Picture2_MouseDown(int button, int shift, float x, float y);
    void mnuAvsluta_Click();
    void mnuInformation_Click();
    void mnuOm_Click();

    // Exercise state, read by tests and kept exactly as the handlers leave it.
    std::int16_t ExerciseRunning = 0;
    // Counters are 32 bits wide, so an exercise that never ends by itself can go on counting.
    int CorrectCount = 0;
    int WrongCount = 0;
    std::int16_t NoteCount = 0;
    float StartTime = 0;
    std::int16_t RangeSize = 0;
    NoteState Note;
    std::string ReleaseDate;
    std::array<std::string, SoundNameEntries> KeySoundNames{};

    // The window's parts, for the handlers and for tests.
    Canvas* staffCanvas() const { return window_; }
    Staff& staff() { return staff_; }
    AnswerPanel& panel() { return panel_; }

    QGroupBox* Frame1;
    std::array<QRadioButton*, 4> Option1;
    QCheckBox* chkLjud;
    QGroupBox* Frame2;
    QLabel* Label8;
    std::array<QRadioButton*, 3> optVisa;
    QLabel* Label7;
    QComboBox* cboTonart;
    QFrame* Picture1;
    Canvas* Picture2;
    QLabel* Label4;
    QLineEdit* Text1;
    QPushButton* Command1;
    QLabel* lblFelRätt;
    QLabel* Label3;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label5;
    QMenu* mnuArkiv;
    QAction* mnuAvsluta;
    QMenu* mnuHjälp;
    QAction* mnuInformation;
    QAction* mnuSep0;
    QAction* mnuOm;

  private:
    void createControls();
    void createActions();
    void createMenus();
    void Form_Load();

    Clef selectedClef() const;
    int selectedDisplayMode() const;
    std::string keyText() const;
    void resetFeedback();
    void setLamp(Rgb colour);
    void playClickedSound(const ClickedKey& key);
    void endExercise();

    struct OwnedServices;
    std::unique_ptr<OwnedServices> owned_;
    Services services_;

    Canvas* window_;
    Staff staff_;
    AnswerPanel panel_;
};

}  // namespace melvanda
