#pragma once

// The program's one window: the settings on the left, the staff with its clef picture, the
// answer panel below it, and the exercise's counters and feedback along the bottom. Its event
// handlers read the controls and hand the exercise's steps to the session, which shows its
// counts and feedback through the window's labels.

#include <QMainWindow>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "exercise/session.h"
#include "panel/panel.h"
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
class ZoomView;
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

class frmMain : public QMainWindow, private ExerciseView {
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
    // A key of a MIDI keyboard went down, by its MIDI note number (60 is middle C): it answers
    // as a press on the panel's key of that pitch. Keys are judged one by one in the order they
    // come, each once the answer before it, a click's or a key's, has finished; while a message
    // box is open they are lost, as clicks on the window are.
    void Picture2_MidiNoteOn(int note);
    // The MIDI keyboards now connected, named in the answer panel's tooltip and accessible
    // description.
    void setMidiKeyboards(const std::vector<std::string>& names);
    void mnuAvsluta_Click();
    void mnuInformation_Click();
    void mnuOm_Click();

    // The exercise and the window's drawings, for tests and benchmarks to read.
    const ExerciseState& state() const { return session_->state(); }
    const ExerciseSession& session() const { return *session_; }
    const std::string& releaseDate() const { return ReleaseDate; }
    Canvas* staffCanvas() const { return window_; }
    Staff& staff() { return staff_; }
    const AnswerPanel& panel() const { return panel_; }

    // The scale the window is shown at: 1, the layout as designed, wherever it fits; less on a
    // screen too small for it, where everything below the menu bar is scaled down alike.
    double zoom() const;
    // Shows the window at the largest scale up to 1 at which it fits into `available` (logical
    // pixels, for the window with its frame, as the window system reports the frame).
    void fitInto(QSize available);

    // The controls, for tests to drive as a user does.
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

  protected:
    bool event(QEvent* event) override;

  private:
    void fitToScreen();
    void createControls();
    void createActions();
    void createMenus();
    void Form_Load();

    // The view the session talks to.
    ExerciseSettings settings() const override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;

    int selectedDisplayMode() const;
    void judge(const ClickedKey& key);
    void answerWaitingMidiKeys();

    struct OwnedServices;
    std::unique_ptr<OwnedServices> owned_;
    Services services_;
    std::string ReleaseDate;

    Canvas* window_;
    ZoomView* zoom_ = nullptr;
    Staff staff_;
    AnswerPanel panel_;
    std::unique_ptr<ExerciseSession> session_;
    // MIDI keys that came while an answer was being judged, in their order.
    std::deque<int> waitingMidiKeys_;
    int answering_ = 0;
    bool blocked_ = false;  // a modal box is open over the window
};

}  // namespace melvanda
