#pragma once

// The program's one window as the browser page shows it. The page lays out the controls and
// reports what the user does; this class is the window's behaviour: start-up, the handlers named
// after the control and event that raise them (thin adapters that hand the exercise to the
// session, as on the desktop), the staff and the answer panel drawn by the program's own drawing
// code, and the menu commands' boxes.

#include <string>

#include "exercise/session.h"
#include "panel/panel.h"
#include "services/clock.h"
#include "services/random.h"
#include "staff/staff.h"
#include "web/canvas.h"
#include "web/services.h"

namespace melvanda {

// The page's two canvases.
enum CanvasId { StaffCanvas = 0, PanelCanvas = 1 };

class WebWindow final : private ExerciseView {
  public:
    WebWindow();

    void Form_Load();
    void Command1_Click();
    void cboTonart_Click();
    void Option1_Click(int index);
    void optVisa_Click(int index);
    // A press at (x, y) CSS pixels of the answer panel's drawing area; every button and every
    // kind of pointer counts.
    void Picture2_MouseDown(double x, double y);
    void mnuInformation_Click();
    void mnuOm_Click();

    void paint(int canvas);

    const ExerciseState& state() const { return session_.state(); }
    const std::array<std::string, SoundNameEntries>& soundNames() const {
        return session_.KeySoundNames();
    }
    ClickedKey keyAt(double x, double y) const;

  private:
    ExerciseSettings settings() const override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;

    std::string ReleaseDate;
    SystemClock clock_;
    ClockSeededRandom random_;
    WebSound sound_;
    WebPump pump_;
    WebMessageBox messages_;
    WebPictures pictures_;
    WebCanvas window_;
    WebCanvas Picture2;
    Staff staff_;
    AnswerPanel panel_;
    ExerciseSession session_;
};

}  // namespace melvanda
