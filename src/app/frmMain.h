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
class MessageBoxService;
class PictureLoader;
class ProgressRecorder;
class RandomSource;
class SoundPlayer;
class Timer;

// The services the window asks of the platform. Any left null gets the real implementation
// (silence for sound, until one is handed over with setSoundPlayer).
struct Services {
    SoundPlayer* sound = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    MessageBoxService* messages = nullptr;
    PictureLoader* pictures = nullptr;
    Timer* timer = nullptr;
};

class frmMain : public QMainWindow, private FormSkin {
    Q_OBJECT
  public:
    explicit frmMain(Services services = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's behaviour: what the user and the devices do goes to its handle(), as the
    // widgets here hand it what happens to them.
    Form& form() { return *form_; }
    // Sounds from now on come from `sound`, which must outlive the window (null: silence).
    void setSoundPlayer(SoundPlayer* sound);
    // Answers from now on are kept by `recorder`, which must outlive its use (null: none are).
    void setRecorder(ProgressRecorder* recorder) { form_->setRecorder(recorder); }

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
    // The menus and their entries, by their names in the layout table.
    QMenu* menu(std::string_view name) const;
    QAction* menuItem(std::string_view name) const;

  protected:
    bool event(QEvent* event) override;
    // The window's close button ends the program as "Avsluta" does, telling first what could not
    // be kept.
    void closeEvent(QCloseEvent* event) override;

  private:
    void fitToScreen();
    void createControls();
    void createMenus();
    void addMenuItems(QMenu* menu, std::span<const MenuItemSpec> items);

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
    void showStatistics(const ProgressStore& store, const StatisticsChoice& choice,
                        Closed closed) override;
    void exportResults(const ProgressStore& store,
                       std::function<void(std::string failure)> done) override;
    void showMenuCheck(std::string_view item, bool checked) override;
    void showRange(int range) override;
    void showNoteChooser(NoteChooser& chooser, Chosen closed) override;

    struct OwnedServices;
    std::unique_ptr<OwnedServices> owned_;
    Services services_;

    Canvas* window_;
    QButtonGroup* rangeGroup_ = nullptr;
    ZoomView* zoom_ = nullptr;
    std::unique_ptr<Form> form_;
};

}  // namespace melvanda
