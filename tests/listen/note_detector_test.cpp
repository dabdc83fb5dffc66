// The note detector on sound rendered when the test runs: SoundFont instruments at several
// velocities and rates, with and without noise; sound without notes; and the program's own key
// sound coming back through the microphone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "listen/note_detector.h"
#include "support/listen_corpus.h"

namespace melvanda {
namespace {

using test::Recording;

const char* const SoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::vector<HeardNote> hear(const Recording& recording, NoteDetector& detector) {
    std::vector<HeardNote> heard;
    for (std::size_t at = 0; at < recording.samples.size(); at += 441) {
        const std::size_t n = std::min<std::size_t>(441, recording.samples.size() - at);
        detector.feed({recording.samples.data() + at, n}, heard);
    }
    return heard;
}

std::vector<int> notesOf(const std::vector<HeardNote>& heard) {
    std::vector<int> notes;
    for (const HeardNote& h : heard) {
        notes.push_back(h.note);
    }
    return notes;
}

struct Played {
    const char* what;
    unsigned rate;
    int program;  // General MIDI
    int velocity;
    double seconds;  // each note held
    double snrDb;    // 0 for none
    std::vector<int> notes;
    std::vector<int> expected;
};

class Detector : public testing::TestWithParam<Played> {};

// Each note answers once, right, soon after its onset; what lies outside the panel's keys
// answers nothing.
TEST_P(Detector, HearsEachNoteOnce) {
    const Played& p = GetParam();
    std::string error;
    auto renderer = test::GmRenderer::load(SoundFont, p.rate, error);
    ASSERT_TRUE(renderer) << error;
    Recording recording;
    for (int note : p.notes) {
        renderer->play(recording, p.program, note, p.velocity, p.seconds);
    }
    renderer->rest(recording, 0.5);
    if (p.snrDb > 0) {
        test::addNoise(recording, p.snrDb, 1);
    }
    NoteDetector detector(p.rate);
    const std::vector<HeardNote> heard = hear(recording, detector);
    ASSERT_EQ(notesOf(heard), p.expected);
    for (std::size_t i = 0, j = 0; i < heard.size(); ++i, ++j) {
        while (recording.notes[j].note != heard[i].note) {
            ++j;
        }
        // Latency is the benchmark's; here only that the answer belongs to its note (a note
        // after sounds that answered nothing, such as those outside the keys, waits longer).
        const double ms =
            detector.millisecondsOf(heard[i].heardFrame - recording.notes[j].onsetFrame);
        EXPECT_GT(ms, 0) << heard[i].note;
        EXPECT_LT(ms, 700) << heard[i].note;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instruments, Detector,
    testing::Values(
        Played{"piano_soft", 44100, 0, 35, 0.6, 0, {36, 47, 60, 73, 85}, {36, 47, 60, 73, 85}},
        Played{
            "piano_loud_noisy", 48000, 0, 120, 0.6, 20, {38, 50, 62, 74, 84}, {38, 50, 62, 74, 84}},
        Played{"piano_repeated", 48000, 0, 80, 0.3, 0, {60, 60, 60, 45, 45}, {60, 60, 60, 45, 45}},
        Played{"piano_outside_keys", 48000, 0, 90, 0.6, 0, {31, 34, 88, 92, 60}, {60}},
        Played{"strings", 48000, 48, 90, 0.8, 20, {43, 55, 67, 79}, {43, 55, 67, 79}},
        Played{"flute_held", 44100, 73, 70, 2.5, 0, {60, 72, 84}, {60, 72, 84}},
        Played{"choir", 48000, 52, 100, 0.8, 20, {48, 55, 64, 72}, {48, 55, 64, 72}},
        Played{"nylon_guitar", 16000, 24, 90, 0.8, 0, {40, 52, 64, 67, 76}, {40, 52, 64, 67, 76}}),
    [](const testing::TestParamInfo<Played>& info) { return info.param.what; });

// Sound that holds no note answers nothing.
TEST(DetectorWithoutNotes, HearsNothing) {
    // Speech: a sentence or two of espeak-ng, whose vowels hold their pitch for moments; then
    // phrases whose first vowel slides slowly after a consonant, or holds 120 ms after one; then
    // vowels that hold a pitch for 250 ms in the flow of talk, and a knock ringing after others.
    const struct {
        const char* kind;
        double seconds;
        std::uint32_t seed;
    } sounds[] = {{"noise", 20, 3}, {"claps", 20, 3},  {"knocks", 20, 3},  {"typing", 20, 3},
                  {"speech", 8, 3}, {"speech", 15, 7}, {"speech", 20, 23}, {"knocks", 35, 23}};
    for (const auto& [kind, seconds, seed] : sounds) {
        const Recording recording = test::soundWithoutNotes(kind, 48000, seconds, seed);
        NoteDetector detector(recording.rate);
        EXPECT_EQ(notesOf(hear(recording, detector)), std::vector<int>{}) << kind << " " << seed;
    }
    // A siren sliding up an octave, again and again, never settles.
    Recording glide;
    double phase = 0;
    for (int i = 0; i < 48000 * 3; ++i) {
        const double t = i / 48000.0;
        phase += 2 * M_PI * 220 * std::pow(2.0, 2 * (t - std::floor(2 * t) / 2)) / 48000;
        glide.samples.push_back(
            static_cast<float>(0.3 * (std::sin(phase) + 0.5 * std::sin(2 * phase))));
    }
    NoteDetector detector(48000);
    EXPECT_EQ(notesOf(hear(glide, detector)), std::vector<int>{});
}

// A note played right after talk answers, later than in silence but within a second; a high
// piano note, which dies away sooner than a held note must hold, soon after its strike.
TEST(DetectorAfterTalk, StillHearsNotes) {
    std::string error;
    auto renderer = test::GmRenderer::load(SoundFont, 48000, error);
    ASSERT_TRUE(renderer) << error;
    const struct {
        int program, note;
        double withinMs;
    } played[] = {{0, 60, 700}, {48, 67, 700}, {0, 84, 250}};
    for (const auto& p : played) {
        Recording recording = test::soundWithoutNotes("speech", 48000, 6, 23);
        renderer->play(recording, p.program, p.note, 90, 1.0, 0.3);
        renderer->rest(recording, 0.5);
        NoteDetector detector(48000);
        const std::vector<HeardNote> heard = hear(recording, detector);
        ASSERT_EQ(notesOf(heard), std::vector<int>{p.note});
        EXPECT_LT(detector.millisecondsOf(heard[0].heardFrame - recording.notes[0].onsetFrame),
                  p.withinMs)
            << p.note;
    }
}

// In a noisy room, 10 dB below the loudest note from the first moment on, a violin's, a
// clarinet's and a piano's notes each answer once and right, the quieter ones too (the piano's
// softest a few dB above the noise).
TEST(DetectorInNoise, HearsEachNoteOnce) {
    std::string error;
    auto renderer = test::GmRenderer::load(SoundFont, 48000, error);
    ASSERT_TRUE(renderer) << error;
    const std::vector<int> notes = {50, 54, 56, 60, 62, 66, 68, 72};
    for (const int program : {40, 71, 0}) {
        Recording recording;
        for (const int note : notes) {
            const int velocity = std::array{60, 90, 120}[note % 3];
            renderer->play(recording, program, note, velocity, program == 0 ? 0.6 : 0.8, 0.3);
        }
        renderer->rest(recording, 1.0);
        test::addNoise(recording, 10, 3);
        NoteDetector detector(48000);
        EXPECT_EQ(notesOf(hear(recording, detector)), notes) << "program " << program;
    }
}

// Synthetic held notes: a sung vowel (glottal pulses through two formants) scooped up into its
// pitch with vibrato, which must still answer once though it bears a voice's marks, and a reed
// of odd partials only (amplitudes 1 / k^tilt, up to 3.9 kHz), high enough that its period falls
// between two analysed samples, which once answered an octave too low.
struct Synth {
    const char* what;
    double note, vibrato, scoop, tilt;  // semitones; tilt below 0: a sung vowel
};
class SynthNote : public testing::TestWithParam<Synth> {};
TEST_P(SynthNote, AnswersOnceAndRight) {
    const Synth& p = GetParam();
    const auto hzOf = [](double note) { return 440 * std::pow(2, (note - 69) / 12); };
    Recording r;
    double phase = 0, y1[2] = {}, y2[2] = {};
    for (int i = 0; i < 48000 * 3 / 2; ++i) {
        const double t = i / 48000.0;
        const double n = p.note - p.scoop * std::max(0.0, 1 - t / 0.08) +
                         p.vibrato * std::sin(2 * M_PI * 5.5 * t);
        phase += hzOf(n) / 48000;
        double out = 0;
        for (int k = 1; p.tilt >= 0 && k * hzOf(n) < 3900; k += 2) {
            out += 0.05 * std::sin(2 * M_PI * k * phase) / std::pow(k, p.tilt);
        }
        for (int f = 0; p.tilt < 0 && f < 2; ++f) {  // formants at 700 and 1200 Hz
            const double radius = std::exp(-M_PI * 100 / 48000);
            const double y = (phase - std::floor(phase) < hzOf(n) / 48000) +
                             2 * radius * std::cos(2 * M_PI * (700 + 500 * f) / 48000) * y1[f] -
                             radius * radius * y2[f];
            y2[f] = y1[f], y1[f] = y, out += 0.02 * y;
        }
        r.samples.push_back(static_cast<float>(out * std::min(1.0, t / 0.03)));
    }
    NoteDetector detector(48000);
    EXPECT_EQ(notesOf(hear(r, detector)), std::vector<int>{int(p.note)});
}
INSTANTIATE_TEST_SUITE_P(Held, SynthNote,
                         testing::Values(Synth{"sung_low_vibrato_scoop", 45, 0.3, 1, -1},
                                         Synth{"sung_high_vibrato_scoop", 70, 0.4, 0.5, -1},
                                         Synth{"reed_73", 73, 0, 0, 0},
                                         Synth{"reed_77", 77, 0, 0, 0},
                                         Synth{"reed_82", 82, 0, 0, 0.5}),
                         [](const testing::TestParamInfo<Synth>& info) { return info.param.what; });

// The program's own key sound of the note just heard comes back through the microphone a little
// later, while the pupil plays on: told of it, the detector does not hear it, but still hears
// the pupil's next note. Untold, it hears the echo as a note played again.
TEST(DetectorOwnSound, IsNotHeardWhenTold) {
    std::string error;
    auto renderer = test::GmRenderer::load(SoundFont, 48000, error);
    ASSERT_TRUE(renderer) << error;
    // A short flute note, then, while the echo of its key sound rings, a violin.
    Recording pupil;
    renderer->play(pupil, 73, 67, 90, 0.25, 0.3);
    renderer->play(pupil, 40, 72, 90, 0.6, 0.4);
    renderer->rest(pupil, 0.5);
    Recording echo;
    renderer->play(echo, 0, 67, 100, 0.45, 0.3 + 0.45);
    renderer->rest(echo, 0.5);
    for (std::size_t i = 0; i < echo.samples.size() && i < pupil.samples.size(); ++i) {
        pupil.samples[i] += 0.5f * echo.samples[i];  // the speaker is farther than the pupil
    }
    for (const bool told : {true, false}) {
        NoteDetector detector(48000);
        if (told) {
            detector.ownSound(55, echo.notes[0].onsetFrame, 500);  // the same pitch class
        }
        const std::vector<int> heard = notesOf(hear(pupil, detector));
        EXPECT_EQ(heard, told ? std::vector<int>({67, 72}) : std::vector<int>({67, 67, 72}))
            << (told ? "told" : "untold");
    }
}

}  // namespace
}  // namespace melvanda
