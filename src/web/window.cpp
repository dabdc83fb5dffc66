/*
 * Implements the window's skin on the page: each FormSkin call forwards its texts and numbers to a
 * page function, and reads of the controls ask the page for their current text. The four canvases
 * are sized from the layout in twips, the answer panel's less its border. They are members
 * declared before form_, which is built from them. Statistics are drawn here from store_ and
 * repainted by the page, and the chooser of notes is held only while its box is open. PageStore
 * keeps each record in memory and hands it to the page as a line.
 */
#include "web/window.h"

#include <emscripten/emscripten.h>

#include <string>

#include "progress/csv.h"
#include "progress/statistics.h"
#include "progress/statistics_view.h"
#include "web/page.h"
#include "window/layout.h"

namespace melvanda {

namespace {

// The client area, and the answer panel's drawing area inside its two-pixel border, in CSS
// pixels.
constexpr double PanelBorder = 2;

// Packs a colour as 0xRRGGBB: r 255, g 128, b 0 gives 0xFF8000.
int packed(Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}

int length(std::string_view text) {
    return static_cast<int>(text.size());
}

enum Control { KeyList = 0, NoteCountBox = 1 };

// A text of the page, asked for again in a larger buffer when the first was too small.
template <typename Read>
std::string pageText(Read read) {
    // The page reports the full byte length even when it wrote less. A text of 64 bytes or more
    // (size + 1, counting the ending zero, exceeds the buffer) is read once more into size + 1
    // bytes; 100 bytes are read again into 101. The string is then cut to the length reported.
    std::string text(64, '\0');
    int size = read(text.data(), static_cast<int>(text.size()));
    if (size + 1 > static_cast<int>(text.size())) {
        text.assign(static_cast<std::size_t>(size) + 1, '\0');
        size = read(text.data(), static_cast<int>(text.size()));
    }
    text.resize(static_cast<std::size_t>(size));
    return text;
}

std::string controlText(Control control) {
    return pageText(
        [control](char* buffer, int capacity) { return page_text(control, buffer, capacity); });
}

double panelWidth() {
    // Both come from the layout's place of Picture2 in pixels, less the border on each side.
    return pixels(control("Picture2").place).width - 2 * PanelBorder;
}

double panelHeight() {
    return pixels(control("Picture2").place).height - 2 * PanelBorder;
}

}  // namespace

WebWindow::WebWindow()
    : window_(StaffCanvas, double(ClientWidthTwips) / TwipsPerPixel,
              double(ClientHeightTwips) / TwipsPerPixel),
      Picture2(PanelCanvas, panelWidth(), panelHeight()),
      statistics_(StatisticsCanvas, double(StatisticsWidth) / TwipsPerPixel,
                  double(StatisticsHeight) / TwipsPerPixel),
      notes_(NotesCanvas, NoteChooser::Width / TwipsPerPixel, NoteChooser::Height / TwipsPerPixel),
      form_(window_, Picture2,
            FormPorts{random_, clock_, sound_, messages_, pictures_, &recorder_, &timer_},
            static_cast<FormSkin&>(*this), [] { return pageText(page_decimal_separator); }) {
    // The browser names its microphone only once the user has allowed it (WebMicrophone).
    form_.setMicrophone(&microphone_, "mikrofonen");
}

ControlState WebWindow::controls() const {
    // Any nonzero answer from the page counts as sound on.
    return {controlText(KeyList), page_sound() != 0};
}

std::string WebWindow::noteCountText() const {
    return controlText(NoteCountBox);
}

void WebWindow::fillKeyList(std::span<const std::string_view> entries, std::string_view text) {
    // Entries go across one by one with their position; the shown text is set only after all are
    // added.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        page_add_key_entry(static_cast<int>(i), entries[i].data(), length(entries[i]));
    }
    page_set_key_text(text.data(), length(text));
}

void WebWindow::focusStartButton() {
    page_focus_start();
}

void WebWindow::showRightCount(std::string_view text) {
    page_show_count(0, text.data(), length(text));
}

void WebWindow::showWrongCount(std::string_view text) {
    page_show_count(1, text.data(), length(text));
}

void WebWindow::showFeedback(const Feedback& feedback) {
    // Each optional that is set adds its bit: lamp and caption only give 5. Unset members still go
    // across as a zero colour, an empty caption or 0 points, marked unset by the bits.
    const int has = (feedback.lamp ? 1 : 0) | (feedback.background ? 2 : 0) |
                    (feedback.caption ? 4 : 0) | (feedback.points ? 8 : 0);
    const std::string_view caption = feedback.caption.value_or(std::string_view());
    page_show_feedback(has, packed(feedback.lamp.value_or(Rgb{})),
                       packed(feedback.background.value_or(Rgb{})), caption.data(), length(caption),
                       feedback.points.value_or(0));
}

void WebWindow::noteCountRefused() {
    page_note_count_refused();
}

void WebWindow::describePanel(std::string_view text) {
    page_describe_panel(text.data(), length(text));
}

void WebWindow::close() {
    page_close();
}

Point WebWindow::panelPoint(double x, double y) const {
    return Picture2.userPoint(x, y);
}

void WebWindow::setPanelView(double left, double right, double width, double height) {
    if (left == right) {
        width = panelWidth();
        height = panelHeight();
    }
    Picture2.setView(left, right, width, height);
    form_.handle(Event::panelResized());
}

void WebWindow::paint(int canvas) {
    (canvas == StaffCanvas        ? window_
     : canvas == PanelCanvas      ? Picture2
     : canvas == StatisticsCanvas ? statistics_
                                  : notes_)
        .paint();
}

void WebWindow::showStatistics(const ProgressStore&, const StatisticsChoice& choice,
                               Closed closed) {
    statisticsChoice_ = choice;
    // Each opening starts on period 1, whatever period was shown before.
    showPeriod(1);
    page_show_statistics(awaitPage(std::move(closed)));
}

void WebWindow::showPeriod(int period) {
    // A period outside Periods leaves the drawing and the remembered period as they were.
    if (period < 0 || period >= static_cast<int>(Periods.size())) {
        return;
    }
    statisticsPeriod_ = period;
    const auto now = nowUtcMs();
    // The browser's offset from UTC in minutes with its sign turned, so zones east of UTC are
    // positive: getTimezoneOffset gives -60 for UTC+1, and 60 is passed.
    const Statistics s =
        summarise(store_, Periods[static_cast<std::size_t>(period)], now,
                  static_cast<int>(EM_ASM_INT({ return -new Date().getTimezoneOffset(); })),
                  statisticsChoice_);
    drawStatistics(statistics_, s, statisticsChoice_.keyText, 1.0, form_.nameStyle());
    page_invalidate(StatisticsCanvas);
}

void WebWindow::showAllKeys(bool all) {
    // Only the key choice changes; the period shown stays and is drawn again.
    statisticsChoice_.allKeys = all;
    showPeriod(statisticsPeriod_);
}

void WebWindow::exportResults(const ProgressStore& store,
                              std::function<void(std::string failure)> done) {
    std::string csv;
    // The whole CSV is built in memory before one download. done gets an empty failure, so the
    // form shows no box.
    writeCsv(
        store, [&csv](std::string_view piece) { csv += piece; }, form_.nameStyle());
    constexpr std::string_view name = "melvanda-resultat.csv";
    page_download(name.data(), length(name), csv.data(), length(csv));
    done({});
}

void WebWindow::showMenuCheck(std::string_view item, bool checked) {
    page_menu_check(item.data(), length(item), checked ? 1 : 0);
}

void WebWindow::showRange(int range) {
    page_show_range(range);
}

void WebWindow::showNoteChooser(NoteChooser& chooser, Chosen closed) {
    // The chooser is held only between opening and closing: presses then do nothing and notesOk
    // answers false.
    chooser_ = &chooser;
    chooser.draw(notes_);
    page_show_note_chooser(awaitPage([this, closed = std::move(closed)](int ok) {
        // Cleared before closed runs, so a press or OK during the form's follow-up finds no
        // chooser.
        chooser_ = nullptr;
        closed(ok != 0);
    }));
}

void WebWindow::notesPress(double x, double y) {
    const Point at = notes_.userPoint(x, y);
    if (chooser_ != nullptr && chooser_->press(at.x, at.y)) {
        chooser_->draw(notes_);
    }
}

bool WebWindow::notesOk() {
    if (chooser_ == nullptr) {
        return false;
    }
    const bool ok = chooser_->accept();
    // Redrawn whichever way accept answers.
    chooser_->draw(notes_);
    return ok;
}

void PageStore::append(const AnswerRecord& answer) {
    // Each record goes to memory first, where the statistics read it, then as its encoded line to
    // the page.
    kept_.append(answer);
    const std::string line = encodeRecord(answer);
    page_keep_record(line.data(), static_cast<int>(line.size()));
}

void PageStore::append(const ExerciseRecord& exercise) {
    kept_.append(exercise);
    const std::string line = encodeRecord(exercise);
    page_keep_record(line.data(), static_cast<int>(line.size()));
}

ProgressStore::Keeping PageStore::keeping() const {
    // Any value other than 1 or 2 counts as kept.
    switch (page_keeping()) {
        case 1:
            return Keeping::InMemory;
        case 2:
            return Keeping::NotKept;
        default:
            return Keeping::Kept;
    }
}

std::size_t PageStore::unsavedAnswers() const {
    return static_cast<std::size_t>(page_unsaved_answers());
}

void PageStore::clear() {
    kept_.clear();
    page_clear_records();
}

}  // namespace melvanda
