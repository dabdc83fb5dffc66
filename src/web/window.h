#pragma once

// The program's one window as the browser page shows it: the skin of the window's behaviour
// (window/form.h) made of the page's elements. The page lays out the controls from the layout
// table and reports what the user does; this class owns the two canvases the program draws on,
// the platform's services and the window, and shows on the page what the window tells it.

#include <memory>
#include <string>

#include "progress/recorder.h"
#include "progress/serial.h"
#include "progress/statistics.h"
#include "progress/store.h"
#include "system/clock.h"
#include "web/canvas.h"
#include "web/microphone.h"
#include "web/services.h"
#include "window/form.h"

namespace melvanda {

// The page's canvases: the window's two, the statistics window's and the chooser of notes'.
enum CanvasId { StaffCanvas = 0, PanelCanvas = 1, StatisticsCanvas = 2, NotesCanvas = 3 };

// The answers kept in memory, each new one handed to the page to store (IndexedDB), which hands
// them all back at the next start.
class PageStore final : public ProgressStore {
  public:
    void append(const AnswerRecord& answer) override;
    void append(const ExerciseRecord& exercise) override;
    void clear() override;
    void forEachAnswer(std::int64_t sinceMs,
                       const std::function<void(const AnswerRecord&)>& visit) const override {
        kept_.forEachAnswer(sinceMs, visit);
    }
    std::vector<ExerciseRecord> exercises(std::int64_t sinceMs = Beginning) const override {
        return kept_.exercises(sinceMs);
    }
    // A line the page kept: false for one no MELVANDA wrote.
    bool load(std::string_view line) { return decodeRecord(line, kept_); }
    // What the page's storage (IndexedDB) says of this run's answers.
    Keeping keeping() const override;
    std::size_t unsavedAnswers() const override;

  private:
    MemoryStore kept_;
};

class WebWindow final : private FormSkin {
  public:
    WebWindow();

    Form& form() { return form_; }
    WebMicrophone& microphone() { return microphone_; }
    void paint(int canvas);
    // The answer panel shows panel units `left` to `right` on a drawing area of `width` x
    // `height` CSS pixels (left == right: the whole panel on its drawing area of the layout), and
    // is drawn again in its turn.
    void setPanelView(double left, double right, double width, double height);
    // A line the page kept from an earlier visit; false for one no MELVANDA wrote.
    bool loadRecord(std::string_view line) { return store_.load(line); }
    // Whether answers are kept: the page's benchmark measures an answer without keeping it.
    void keepAnswers(bool on) { form_.setRecorder(on ? &recorder_ : nullptr); }
    // The statistics window shows period `period` (0..3, as Periods) and is painted again.
    void showPeriod(int period);
    // "alla tonarter" in the statistics window: every key's answers, or the window's key's.
    void showAllKeys(bool all);
    // A press at (x, y) CSS pixels of the open chooser of notes, and its "OK": whether it
    // accepts its set (it is drawn again either way where it changed).
    void notesPress(double x, double y);
    bool notesOk();

  private:
    ControlState controls() const override;
    std::string noteCountText() const override;
    void showWindow() override {}
    void fillKeyList(std::span<const std::string_view> entries, std::string_view text) override;
    void focusStartButton() override;
    void showRightCount(std::string_view text) override;
    void showWrongCount(std::string_view text) override;
    void showFeedback(const Feedback& feedback) override;
    void noteCountRefused() override;
    void describePanel(std::string_view text) override;
    void close() override;
    // Presses come in CSS pixels of the panel's drawing area.
    Point panelPoint(double x, double y) const override;
    void showStatistics(const ProgressStore& store, const StatisticsChoice& choice,
                        Closed closed) override;
    void exportResults(const ProgressStore& store,
                       std::function<void(std::string failure)> done) override;
    void showMenuCheck(std::string_view item, bool checked) override;
    void showRange(int range) override;
    void showNoteChooser(NoteChooser& chooser, Chosen closed) override;

    SystemClock clock_;
    ClockSeededRandom random_;
    WebSound sound_;
    WebMessageBox messages_;
    WebPictures pictures_;
    WebTimer timer_;
    WebCanvas window_;
    WebCanvas Picture2;
    WebCanvas statistics_;
    WebCanvas notes_;
    NoteChooser* chooser_ = nullptr;
    StatisticsChoice statisticsChoice_;
    int statisticsPeriod_ = 1;
    PageStore store_;
    ProgressRecorder recorder_{store_};
    Form form_;
    WebMicrophone microphone_{form_};
};

}  // namespace melvanda
