#pragma once

// The program's one window on the desktop: the skin of the window's behaviour (window/form.h)
// made of the toolkit's widgets, laid out from the layout table (window/layout.h). It forwards
// what the user does to the handlers and shows what it is told.

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "window/form.h"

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
class ProgressRecorder;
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

class frmMain : public QMainWindow, private FormSkin {
    Q_OBJECT
  public:
    explicit frmMain(Services services = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Sounds from now on come from `sound`, which must outlive the window (null: silence).
    void setSoundPlayer(SoundPlayer* sound);
    // Answers from now on are kept by `recorder`, which must outlive its use (null: none are).
    void setRecorder(ProgressRecorder* recorder) { form_->setRecorder(recorder); }

    // Handlers, named after the control and the event that raise them.
    void Command1_Click() { form_->Command1_Click(); }
    void cboTonart_Click() { form_->cboTonart_Click(); }
    void Option1_Click(int index) { form_->Option1_Click(index); }
    void optVisa_Click(int index) { form_->optVisa_Click(index); }
    void Picture2_MouseDown(int button, int shift, float x, float y) {
        form_->Picture2_MouseDown(button, shift, x, y);
    }
    // A key of a MIDI keyboard went down, by its MIDI note number (see Form).
    void Picture2_MidiNoteOn(int note) { form_->Picture2_MidiNoteOn(note); }
    // A note heard through the microphone (see Form).
    void Picture2_HeardNote(int note) { form_->Picture2_HeardNote(note); }
    // "Lyssna i mikrofonen" opens and closes `microphone` on `device` (see Form).
    void setMicrophone(Microphone* microphone, std::string device) {
        form_->setMicrophone(microphone, std::move(device));
    }
    // The microphone stopped by itself; the front end has said why.
    void listeningFailed() { form_->listeningFailed(); }
    // The MIDI keyboards now connected, named in the answer panel's tooltip and accessible
    // description.
    void setMidiKeyboards(const std::vector<std::string>& names) { form_->setMidiKeyboards(names); }
    void mnuStatistik_Click() { form_->mnuStatistik_Click(); }
    void mnuExportera_Click() { form_->mnuExportera_Click(); }
    void mnuRadera_Click() { form_->mnuRadera_Click(); }
    void mnuLyssna_Click() { form_->mnuLyssna_Click(); }
    void mnuAllaOktaver_Click() { form_->mnuAllaOktaver_Click(); }
    void mnuSvåraToner_Click() { form_->mnuSvåraToner_Click(); }
    void mnuAvsluta_Click() { form_->mnuAvsluta_Click(); }
    void mnuInformation_Click() { form_->mnuInformation_Click(); }
    void mnuOm_Click() { form_->mnuOm_Click(); }

    // The exercise and the window's drawings, for tests and benchmarks to read.
    const ExerciseState& state() const { return form_->state(); }
    const ExerciseSession& session() const { return form_->session(); }
    const std::string& releaseDate() const { return form_->releaseDate(); }
    Canvas* staffCanvas() const { return window_; }
    Staff& staff() { return form_->staff(); }
    const AnswerPanel& panel() const { return form_->panel(); }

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
    QAction* mnuStatistik;
    QAction* mnuExportera;
    QAction* mnuRadera;
    QAction* mnuSep1;
    QAction* mnuAvsluta;
    QMenu* mnuInställningar;
    QAction* mnuLyssna;
    QAction* mnuAllaOktaver;
    QAction* mnuSep2;
    QAction* mnuSvåraToner;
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

    // The skin's side.
    ControlState controls() const override;
    std::string noteCountText() const override;
    void showWindow() override;
    void fillKeyList(std::span<const std::string_view> entries, std::string_view text) override;
    void focusStartButton() override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;
    void describePanel(std::string_view text) override;
    void close() override;
    void showStatistics(const ProgressStore& store, int range, std::string_view keyText) override;
    std::string exportResults(const ProgressStore& store) override;
    void showMenuCheck(std::string_view item, bool checked) override;

    struct OwnedServices;
    std::unique_ptr<OwnedServices> owned_;
    Services services_;

    Canvas* window_;
    ZoomView* zoom_ = nullptr;
    std::unique_ptr<Form> form_;
};

}  // namespace melvanda
