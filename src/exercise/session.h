#pragma once

// One exercise from start to result, the same for every front end and every way of answering:
// the window's mouse, a MIDI keyboard, a browser page. The session owns the exercise's state and
// carries out its steps in their order; the front end shows what the session tells it to and
// reports the live state of its controls whenever a rule reads them.
//
// A step that waits (a key's sound, a box) is started and the steps after it go on when it
// reports back: no call waits inside itself. The window that owns the session knows when the
// last of them has finished (see window/form.h).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/surface.h"
#include "exercise/answer_source.h"
#include "exercise/note_selection.h"
#include "exercise/note_set.h"
#include "exercise/stack_answer.h"
#include "exercise/stack_selection.h"
#include "music/tables.h"
#include "panel/panel.h"
#include "services/sound.h"

namespace melvanda {

class AnswerLog;
class Clock;
class MessageBoxService;
class PictureLoader;
class RandomSource;
class Staff;

// The state of the controls an exercise reads. Nothing is copied from it: the session asks for
// it each time a rule needs a setting, so a change shows at the next point that reads it.
// The range while a set of one's own is practised (see ExerciseSettings).
inline constexpr int OwnSetRange = -1;

struct ExerciseSettings {
    std::string keyText{KeyEntries[0]};  // the key list's text, typed or picked
    // The clef-and-range button whose handler ran last, 0..3: the one the staff is drawn for,
    // even while a click on another waits its turn; OwnSetRange while `set` is practised.
    int range = 2;
    bool sound = true;  // "Ljud"
    NoteSet set{};
    // "Övning": what is read, a note at a time (SingleNotes) or a stack of notes at once.
    int practice = 0;
};

// The items of "Övning": single notes (the window as it always was), then intervals, triads and
// seventh chords, each a stack of notes at one time position.
inline constexpr int SingleNotes = 0;
inline constexpr std::array<StackFamily, 3> PracticedFamilies{
    StackFamily::Interval, StackFamily::Triad, StackFamily::Seventh};
inline constexpr StackFamily familyOfPractice(int practice) {
    return PracticedFamilies[static_cast<std::size_t>(practice - 1)];
}

// The clef-and-range buttons' captions by index: the window shows them, and the kept answers
// and the statistics name a range by them.
inline constexpr std::array<std::string_view, 4> RangeCaptions{
    "Diskant, Litet omfång (E - F)", "Bas, Litet omfång (G - A)", "Diskant, Stort omfång (A - C)",
    "Bas, Stort omfång (C - E)"};

// Buttons 0 and 2 are the treble ranges, 0 and 1 the small ones.
inline constexpr Clef clefOfRange(int range) {
    return range == 0 || range == 2 ? Clef::Treble : Clef::Bass;
}
inline constexpr bool isSmallRange(int range) {
    return range == 0 || range == 1;
}

// What the feedback lamp beside the staff and the feedback label change to; an empty member
// stays as it is.
struct Feedback {
    std::optional<Rgb> lamp{};
    std::optional<Rgb> background{};
    std::optional<std::string_view> caption{};
    std::optional<double> points{};  // the label's bold font size
    friend bool operator==(const Feedback&, const Feedback&) = default;
};

// The front end's side: it shows the counts and the feedback, and reads its controls.
class ExerciseView {
  public:
    virtual ~ExerciseView() = default;
    virtual ExerciseSettings settings() const = 0;
    // The captions of the right and wrong count boxes; empty blanks a box.
    virtual void showRightCount(std::string_view text) = 0;
    virtual void showWrongCount(std::string_view text) = 0;
    virtual void showFeedback(const Feedback& feedback) = 0;
    // After the box that refused a note count: the user goes on editing the count.
    virtual void noteCountRefused() = 0;
    // The stack of notes asked now (its MIDI keys, lowest first; none between stacks) and which
    // of them the pupil has marked, for the answer panel and a listening microphone.
    virtual void showStack(std::span<const int> /*keys*/, std::span<const int> /*marked*/) {}
    // A stack was answered right: its name is shown for a moment.
    virtual void showStackName(const Stack& /*stack*/) {}
};

// The platform services an exercise uses; all must outlive the session.
struct ExercisePorts {
    RandomSource& random;
    Clock& clock;
    SoundPlayer& sound;
    MessageBoxService& messages;
    PictureLoader& pictures;
    // Told every note shown and answer judged, and asked for the weights of hard notes; none is
    // told nothing.
    AnswerLog* log = nullptr;
};

// The exercise variables, under the names the window has always given them.
struct ExerciseState {
    std::int16_t ExerciseRunning = 0;
    // 32 bits wide and saturating, so that an exercise that never ends by itself can go on
    // counting.
    int CorrectCount = 0;
    int WrongCount = 0;
    std::int16_t NoteCount = 0;
    float StartTime = 0;  // seconds since midnight
    std::int16_t RangeSize = 0;
    NoteState Note;  // the expected answer, and the previous note for the no-repeat rule
    // A set of one's own: the note asked, whose pitch the answer must have, and the previous
    // note for the no-repeat rule.
    NoteChoice SetNote{};
};

class ExerciseSession {
  public:
    // `window` is the surface the staff draws on; its background picture is the clef.
    // `decimalSeparator` gives the user's, for the result's time. It is asked only when a
    // result is composed: a browser loads its locale data on the first question, which would
    // otherwise delay the first frame by tens of milliseconds.
    ExerciseSession(Surface& window, Staff& staff, ExercisePorts ports, ExerciseView& view,
                    std::function<std::string()> decimalSeparator);

    const ExerciseState& state() const { return state_; }
    // The sound name of each answer key, by entry (see makeKeySoundNames).
    const std::array<std::string, SoundNameEntries>& KeySoundNames() const { return names_; }
    // Notes and answers from now on go to `log` (null: nowhere).
    void setLog(AnswerLog* log) { ports_.log = log; }

    // "Starta ny övning": a new exercise with the note count read from `noteCountText`. A count
    // that does not fit 16 bits is refused in a message box before anything changes, so a
    // running exercise goes on.
    void start(std::string_view noteCountText);
    // A key was picked in the key list: the exercise stops without a result and the staff shows
    // the new key signature, without a note.
    void keyPicked();
    // The clef-and-range button `index` (0..3) was selected: the exercise stops without a
    // result, the clef picture follows the clef, and the staff shows the range's two end notes.
    void rangePicked(int index);
    // A set of one's own is practised from now on (the view's settings say so already): the
    // exercise stops as for a range, the staff shows the set's clef or the grand staff with its
    // highest and lowest note.
    void setPicked();
    // The answer panel's keys while the settings in force are practised.
    PanelKeys panelKeys() const;
    // The key that answers the note asked (for a sharp or flat, whiteKey is the black key's left
    // neighbour too), whatever is practised.
    ClickedKey expectedAnswerKey() const;
    // A key was clicked, however it was produced (`source` says how, for the kept answers).
    // Outside an exercise it only sounds; during one it is judged, counted and sounded, and a
    // right answer brings the next note or the result.
    void answer(const ClickedKey& clicked, AnswerSource source = AnswerSource::Mouse);
    // A key of a MIDI keyboard or a note heard through the microphone, by its MIDI note number:
    // it answers as the key keyOfPlayedNote gives. Outside an exercise a note the panel has no
    // key for does nothing, having no sound to play. While stacks are read, a MIDI key is held
    // down with the others of the chord and a heard note marks its note of the stack, both
    // without a sound of the program's: the pupil's instrument has sounded.
    void answerPlayed(int midiNote, AnswerSource source, bool anyOctave);

    // "Övning" chose what is read (the view's settings say so already): the exercise stops, as
    // for a key, and the staff shows the key signature.
    void practicePicked();
    // The stack on the staff while stacks are read, else none.
    const StackChoice* stack() const { return stack_ ? &*stack_ : nullptr; }
    // A key of a MIDI keyboard went up: no longer held with the others.
    void answerReleased(int midiNote);
    // A chord struck at once, heard through the microphone: the verdict on its sound.
    void answerStruck(const ChordVerdict& verdict);

  private:
    using Then = std::function<void()>;
    void stop();
    void drawStaff(const ExerciseSettings& settings);
    void drawNextNote();
    // Plays the key's sound where "Ljud" is ticked, then goes on with `then`.
    void playSound(const ClickedKey& clicked, Then then);
    void finish();
    // Intervals and chords (session_stacks.cpp).
    bool readsStacks() const { return view_.settings().practice != SingleNotes; }
    StackSettings stackSettings(const ExerciseSettings& settings) const;
    void drawNextStack();
    void drawStack(const ExerciseSettings& settings, const StackChoice& choice);
    void showStackMarks();
    void clearStack();
    // A verdict on the stack; `clicked` is the panel's key that gave it, which sounds.
    void judgeStack(StackVerdict verdict, int key, const ClickedKey* clicked, AnswerSource source);
    // The text of the box that refuses to start: the range, set or key holds no such stack.
    std::optional<std::string> noStacksText() const;

    Surface& window_;
    Staff& staff_;
    ExercisePorts ports_;
    ExerciseView& view_;
    std::function<std::string()> decimalSeparator_;
    std::array<std::string, SoundNameEntries> names_;
    ExerciseState state_;
    std::optional<StackChoice> stack_;
    std::optional<StackAnswer> stackAnswer_;
    std::vector<Pitch> previousStack_;
    // Numbers each heard note and struck chord, so that none is taken for another.
    std::int64_t heardCount_ = 0;
};

// The text of the box that refuses a note count.
std::string refusedNoteCountText(std::string_view typed);

// The result's first line after an exercise of stacks of `kind`'s family: "Antal treklanger =
// 10" and a line feed.
std::string stackCountLine(StackKind kind, int count);

}  // namespace melvanda
