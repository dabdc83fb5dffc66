#include "web/window.h"

#include "texts/about.h"
#include "web/page.h"

namespace melvanda {

namespace {

// The client area, and the answer panel's drawing area inside its two-pixel border, in CSS
// pixels: twips / 15.
constexpr double ClientWidth = 11850.0 / TwipsPerPixel;
constexpr double ClientHeight = 8205.0 / TwipsPerPixel;
constexpr double PanelBorder = 2;
constexpr double PanelWidth = 11715.0 / TwipsPerPixel - 2 * PanelBorder;
constexpr double PanelHeight = 3675.0 / TwipsPerPixel - 2 * PanelBorder;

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

}  // namespace

WebWindow::WebWindow()
    : window_(StaffCanvas, ClientWidth, ClientHeight),
      Picture2(PanelCanvas, PanelWidth, PanelHeight),
      staff_(window_),
      panel_(Picture2),
      session_(window_, staff_, ExercisePorts{random_, clock_, sound_, pump_, messages_, pictures_},
               static_cast<ExerciseView&>(*this), [] { return pageText(page_decimal_separator); }) {
}

void WebWindow::Form_Load() {
    ReleaseDate = MELVANDA_RELEASE_DATE;
    // The page is at the top-left of its browser window and shown before anything is drawn.
    staff_.NoteX = 7000;
    window_.setDrawWidth(5);
    window_.setPicture(nullptr);
    Option1_Click(2);
    optVisa_Click(2);
    for (std::size_t i = 0; i < KeyEntries.size(); ++i) {
        page_add_key_entry(static_cast<int>(i), KeyEntries[i].data(), length(KeyEntries[i]));
    }
    page_set_key_text(KeyEntries[0].data(), length(KeyEntries[0]));
}

ExerciseSettings WebWindow::settings() const {
    ExerciseSettings settings;
    settings.keyText = controlText(KeyList);
    settings.range = page_range();
    settings.sound = page_sound() != 0;
    return settings;
}

void WebWindow::showRightCount(std::string_view text) {
    page_show_count(0, text.data(), length(text));
}

void WebWindow::showWrongCount(std::string_view text) {
    page_show_count(1, text.data(), length(text));
}

void WebWindow::showFeedback(const Feedback& feedback) {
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

void WebWindow::Command1_Click() {
    session_.start(controlText(NoteCountBox));
}

void WebWindow::cboTonart_Click() {
    session_.keyPicked();
}

void WebWindow::Option1_Click(int index) {
    session_.rangePicked(index);
}

void WebWindow::optVisa_Click(int) {
    panel_.draw(static_cast<DisplayMode>(page_display_mode()));
}

ClickedKey WebWindow::keyAt(double x, double y) const {
    const Point at = Picture2.userPoint(x, y);
    return panel_.keyAt(at.x, at.y);
}

void WebWindow::Picture2_MouseDown(double x, double y) {
    session_.answer(keyAt(x, y));
}

void WebWindow::mnuInformation_Click() {
    messages_.show(ProgramTitle, InstructionText, MessageBoxService::Icon::None);
}

void WebWindow::mnuOm_Click() {
    messages_.show("Om MELVANDA",
                   aboutText(MELVANDA_VERSION_MAJOR, MELVANDA_VERSION_MINOR, MELVANDA_VERSION_PATCH,
                             ReleaseDate),
                   MessageBoxService::Icon::Information);
}

void WebWindow::paint(int canvas) {
    (canvas == StaffCanvas ? window_ : Picture2).paint();
}

}  // namespace melvanda
