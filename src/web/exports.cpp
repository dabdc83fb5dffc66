// The entry points the page calls: what the user does (a control or menu entry by its name in the
// layout table, a press on the panel, the microphone's sound), what the page reports back on (a
// sound ended, a box closed), the painting of a canvas, the shaping of a recording, and a
// read-out of the exercise for the page's tests and benchmark. Every one returns at once: the
// window queues what comes while it waits for the page. The page names these functions in one
// table (web/js/bridge.js).

#include <emscripten/emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "exercise/answer.h"
#include "exercise/note_selection.h"
#include "exercise/session.h"
#include "sound/clip.h"
#include "web/page.h"
#include "web/services.h"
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
// A control or menu entry, by its name in the layout table (`length` bytes at `name`): the
// window runs what the table's row names, in its turn.
EMSCRIPTEN_KEEPALIVE void melvanda_command(const char* name, int length) {
    window().form().handle(
        melvanda::Event::command(std::string_view(name, static_cast<std::size_t>(length))));
}
// A press at (x, y) CSS pixels of the answer panel's drawing area; `touch` for a finger.
EMSCRIPTEN_KEEPALIVE void melvanda_press(double x, double y, int touch) {
    window().form().handle(melvanda::Event::press(
        x, y, touch ? melvanda::AnswerSource::Touch : melvanda::AnswerSource::Mouse));
}
// What the page reports back on number `id` (a sound has ended, a box or the statistics window
// was closed, a question answered: `value` 1 for Ja).
EMSCRIPTEN_KEEPALIVE void melvanda_done(int id, int value) {
    melvanda::pageDone(id, value);
}
// The page captures from the microphone at `rate`, from the device named by `length` bytes at
// `label` (none when the browser does not tell).
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_started(int rate, const char* label, int length) {
    window().microphone().started(static_cast<unsigned>(rate),
                                  std::string_view(label, static_cast<std::size_t>(length)));
}
// `frames` mono samples at `samples`, as captured. Answers heard in them go to the window.
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_feed(const float* samples, int frames) {
    window().microphone().feed({samples, static_cast<std::size_t>(frames)});
}
// The page could not listen, or stopped: `trouble` as melvanda::MicrophoneTrouble.
EMSCRIPTEN_KEEPALIVE void melvanda_microphone_failed(int trouble) {
    window().microphone().failed(trouble);
}
// The statistics window shows period `period` (0 today .. 3 all).
EMSCRIPTEN_KEEPALIVE void melvanda_statistics_period(int period) {
    window().showPeriod(period);
}
// "alla tonarter" in the statistics window ticked (1) or not (0).
EMSCRIPTEN_KEEPALIVE void melvanda_statistics_all_keys(int all) {
    window().showAllKeys(all != 0);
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
// Whether an action is being carried out or waits for the page, for the page's tests.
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

// The white keys under every answer the set of one's own in force can ask for and the white keys
// the panel shows, 1-based as melvanda_answer_span's: first answer key, last, first panel key,
// last panel key (the panel's units run from the first panel key - 1 to the last + 0.1).
EMSCRIPTEN_KEEPALIVE const int* melvanda_set_span() {
    static int values[4];
    const melvanda::Form& form = window().form();
    const melvanda::PanelKeys keys = form.session().panelKeys();
    int first = keys.last + 2;
    int last = keys.first;
    form.set().forEach([&](melvanda::StaffSpot spot) {
        const int white = melvanda::pitchOf(form.set().clef, spot).diatonic + 1;
        // A flat or sharp may lie a key either side.
        first = std::min(first, std::max(white - 1, keys.first + 1));
        last = std::max(last, std::min(white + 1, keys.last + 2));
    });
    values[0] = first;
    values[1] = last;
    values[2] = keys.first + 1;
    values[3] = keys.last + 1;
    return values;
}
// A press at (x, y) CSS pixels of the chooser of notes' canvas.
EMSCRIPTEN_KEEPALIVE void melvanda_notes_press(double x, double y) {
    window().notesPress(x, y);
}
// The chooser's "OK": 1 when it accepts its set (the page then closes it), 0 when it refuses.
EMSCRIPTEN_KEEPALIVE int melvanda_notes_ok() {
    return window().notesOk() ? 1 : 0;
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
    const melvanda::ClickedKey key = window().form().session().expectedAnswerKey();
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

// The stack of notes asked now, as the page's tests read it: how many notes (0 while single
// notes are read or between exercises), then their MIDI keys, lowest first.
EMSCRIPTEN_KEEPALIVE const int* melvanda_stack() {
    static int values[5];
    const melvanda::StackChoice* stack = window().form().session().stack();
    const std::size_t count = stack ? std::min<std::size_t>(stack->keys.size(), 4) : 0;
    values[0] = static_cast<int>(count);
    if (stack) {
        std::copy_n(stack->keys.begin(), count, values + 1);
    }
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
