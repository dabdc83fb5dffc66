// The entry points the page calls: one per event of the window, the painting of a canvas, the
// shaping of a recording, and a read-out of the exercise for the page's tests and benchmark.
// An event's handler may wait for a sound or a box (the module pauses, see services.h); an event
// that comes meanwhile is queued by the window and returns at once. The page names these
// functions in one table (web/js/bridge.js).

#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "sound/clip.h"
#include "web/page.h"
#include "web/window.h"

namespace {

melvanda::WebWindow& window() {
    static melvanda::WebWindow w;
    return w;
}

std::vector<float> recording;
std::string recordingError;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void melvanda_Form_Load() {
    window().form().Form_Load();
}
EMSCRIPTEN_KEEPALIVE void melvanda_Command1_Click() {
    window().form().Command1_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_cboTonart_Click() {
    window().form().cboTonart_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_Option1_Click(int index) {
    window().form().Option1_Click(index);
}
EMSCRIPTEN_KEEPALIVE void melvanda_optVisa_Click(int index) {
    window().form().optVisa_Click(index);
}
// A press at (x, y) CSS pixels of the answer panel's drawing area; `touch` for a finger.
EMSCRIPTEN_KEEPALIVE void melvanda_Picture2_MouseDown(double x, double y, int touch) {
    window().form().Picture2_MouseDown(
        1, 0, x, y, touch ? melvanda::AnswerSource::Touch : melvanda::AnswerSource::Mouse);
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuStatistik_Click() {
    window().form().mnuStatistik_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuExportera_Click() {
    window().form().mnuExportera_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuRadera_Click() {
    window().form().mnuRadera_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuLyssna_Click() {
    window().form().mnuLyssna_Click();
}
// The page captures from the microphone at `rate`, from the device named by `length` bytes at
// `label` (none when the browser does not tell).
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_started(int rate, const char* label, int length) {
    window().microphone().started(static_cast<unsigned>(rate),
                                  std::string_view(label, static_cast<std::size_t>(length)));
}
// `frames` mono samples at `samples`, as captured. Answers heard in them are queued; the call
// pauses only when one of them starts an action that plays a key sound.
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_feed(const float* samples, int frames) {
    window().microphone().feed({samples, static_cast<std::size_t>(frames)});
}
// The page could not listen, or stopped: `trouble` as melvanda::MicrophoneTrouble.
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_failed(int trouble) {
    window().microphone().failed(trouble);
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuAllaOktaver_Click() {
    window().form().mnuAllaOktaver_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuSvaraToner_Click() {
    window().form().mnuSvåraToner_Click();
}
// The statistics window shows period `period` (0 today .. 3 all).
EMSCRIPTEN_KEEPALIVE void melvanda_statistics_period(int period) {
    window().showPeriod(period);
}
// Lines the page kept in its storage, each ended by a line break, `length` bytes at `text`,
// handed back after the first frame a slice at a time. Returns how many were left out, being
// no line a MELVANDA writes.
EMSCRIPTEN_KEEPALIVE int melvanda_load_lines(const char* text, int length) {
    int left = 0;
    std::string_view rest(text, static_cast<std::size_t>(length));
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty() && !window().loadRecord(line)) {
            ++left;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return left;
}
// Whether answers from now on are kept (1) or not (0), for the page's benchmark.
EMSCRIPTEN_KEEPALIVE void melvanda_keep_answers(int on) {
    window().keepAnswers(on != 0);
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuAvsluta_Click() {
    window().form().mnuAvsluta_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuInformation_Click() {
    window().form().mnuInformation_Click();
}
EMSCRIPTEN_KEEPALIVE void melvanda_mnuOm_Click() {
    window().form().mnuOm_Click();
}
// The page held back an input event while an action ran; it is replayed in its turn.
EMSCRIPTEN_KEEPALIVE void melvanda_hold_back(int event) {
    window().form().holdBack(event);
}
// Whether an action is being carried out: the page then holds back its input.
EMSCRIPTEN_KEEPALIVE int melvanda_busy() {
    return window().form().busy() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void melvanda_paint(int canvas) {
    window().paint(canvas);
}
// The touch layout's answer panel: panel units `left` to `right` on `width` x `height` CSS
// pixels; left == right for the whole panel.
EMSCRIPTEN_KEEPALIVE void melvanda_panel_view(double left, double right, double width,
                                              double height) {
    window().setPanelView(left, right, width, height);
}
// The white keys under every answer range button `range` (0..3) can ask for: first << 8 | last.
EMSCRIPTEN_KEEPALIVE int melvanda_answer_span(int range) {
    const melvanda::WhiteKeySpan span = melvanda::answerKeySpan(
        melvanda::isSmallRange(range) ? melvanda::SmallRangeSize : melvanda::LargeRangeSize,
        melvanda::clefOfRange(range));
    return span.first << 8 | span.last;
}

// A recording decoded by the browser (interleaved samples at the page's rate) made a key sound
// the way the desktop makes one of a WAV file. Returns the sound's samples, `*frames` long (0
// for a refused recording, see melvanda_recording_error), valid until the next call.
EMSCRIPTEN_KEEPALIVE const float* melvanda_shape_recording(const float* samples, int frames,
                                                           int channels, int rate,
                                                           int* shapedFrames) {
    const melvanda::OutputFormat format{static_cast<unsigned>(rate),
                                        static_cast<unsigned>(channels)};
    melvanda::SoundClip clip{format.rate, format.channels,
                             std::vector<float>(samples, samples + frames * channels)};
    recordingError.clear();
    const auto sound = melvanda::recordingKeySound(std::move(clip), format, recordingError);
    recording = sound ? sound->samples : std::vector<float>();
    *shapedFrames = channels > 0 ? static_cast<int>(recording.size()) / channels : 0;
    return recording.data();
}

// Why the last recording was refused, in a few words to follow its file name.
EMSCRIPTEN_KEEPALIVE const char* melvanda_recording_error() {
    return recordingError.c_str();
}

// The exercise as the page's tests and benchmark read it: running, right and wrong counts, note
// count, the expected answer's staff position and accidental, the key that answers it (white,
// black), and the range size.
EMSCRIPTEN_KEEPALIVE const int* melvanda_state() {
    static int values[9];
    const melvanda::ExerciseState& s = window().form().state();
    const melvanda::ClickedKey key =
        melvanda::expectedKey(s.Note, melvanda::clefOfRange(page_range()));
    values[0] = s.ExerciseRunning;
    values[1] = s.CorrectCount;
    values[2] = s.WrongCount;
    values[3] = s.NoteCount;
    values[4] = s.Note.CurrentNote;
    values[5] = s.Note.NoteAccidental;
    values[6] = key.whiteKey;
    values[7] = key.blackKey;
    values[8] = s.RangeSize;
    return values;
}

// The sound name of an answer key's entry ("" for the entries without a key), or null past the
// last entry: the page decodes these ahead.
EMSCRIPTEN_KEEPALIVE const char* melvanda_sound_name(int entry) {
    const auto& names = window().form().session().KeySoundNames();
    if (entry < 0 || entry >= static_cast<int>(names.size())) {
        return nullptr;
    }
    return names[static_cast<std::size_t>(entry)].c_str();
}
}
