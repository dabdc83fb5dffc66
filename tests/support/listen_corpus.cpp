/*
 * Renders and measures mono test recordings. GmRenderer keeps a FluidSynth synth behind its
 * Handles: load configures it, then play, playChord and rest each append samples in call order.
 * Because of that order, one call's gap or rest carries the release of the note before it.
 * markNote and soundStart log where each note was struck and where its sound is heard. signalRms
 * gives the loudest-window level that addNoise scales its noise to. soundWithoutNotes makes sound
 * with no notes, either by running speech synthesisers through spoken, which writes a temporary
 * WAV and reads it back with libsndfile, or by synthesising bursts, clicks and knocks from a
 * seeded generator.
 */
#include "support/listen_corpus.h"

#include <fluidsynth.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

#include "sound/clip.h"

namespace melvanda::test {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Installed for every FluidSynth log level in load, so the library prints nothing while tests run.
void quietFluid(int, const char*, void*) {}

}  // namespace

// Owns the FluidSynth objects behind GmRenderer's opaque pointer; `font` stays -1 until a
// SoundFont has been loaded.
struct GmRenderer::Handles {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int font = -1;
    // The synth is deleted before the settings it was created from. Because load returns early
    // with this struct already owned by the renderer, a failed load frees whatever part had been
    // made.
    ~Handles() {
        if (synth != nullptr) {
            delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            delete_fluid_settings(settings);
        }
    }
};

namespace {

// Where a sound that began at `start` is heard: the first millisecond within 18 dB of its
// loudest in its first 200 ms.
std::int64_t soundStart(const Recording& recording, std::size_t start) {
    // Samples per millisecond, truncated: 48 kHz gives 48 and 44.1 kHz gives 44, so at rates that
    // are not multiples of 1000 a bucket is slightly shorter than a millisecond.
    const std::size_t ms = recording.rate / 1000;
    // The window stops at the end of the recording when less than 200 ms follows `start`.
    const std::size_t span = std::min<std::size_t>(200 * ms, recording.samples.size() - start);
    // One peak per whole bucket; a trailing part bucket is dropped, and the loop below covers
    // exactly peaks.size() * ms samples.
    std::vector<float> peaks(span / ms);
    for (std::size_t i = 0; i < peaks.size() * ms; ++i) {
        peaks[i / ms] = std::max(peaks[i / ms], std::fabs(recording.samples[start + i]));
    }
    // With no buckets, or with silence, loudest is 0 and the first bucket passes the test, so the
    // result is `start` itself.
    const float loudest = peaks.empty() ? 0.0f : *std::max_element(peaks.begin(), peaks.end());
    // A threshold of loudest / 8 is about 18 dB down (20·log10 8 ≈ 18.06): with a loudest bucket
    // of 0.4, the first bucket reaching 0.05 marks where the sound begins.
    const auto first =
        std::find_if(peaks.begin(), peaks.end(), [&](float p) { return p >= loudest / 8; });
    // The bucket index is turned back into a frame: bucket 7 at 48 kHz gives start + 336.
    return static_cast<std::int64_t>(start + static_cast<std::size_t>(first - peaks.begin()) * ms);
}

}  // namespace

// Defined here, where Handles is complete, because the unique_ptr's deleter needs the full type.
GmRenderer::~GmRenderer() = default;

std::unique_ptr<GmRenderer> GmRenderer::load(const std::filesystem::path& soundFont, unsigned rate,
                                             std::string& error) {
    // The log handlers are process-wide, so loading any renderer silences FluidSynth for the rest
    // of the run.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        fluid_set_log_function(level, quietFluid, nullptr);
    }
    // Built with new because the constructor is private, where make_unique cannot reach it.
    std::unique_ptr<GmRenderer> renderer(new GmRenderer());
    renderer->rate_ = rate;
    renderer->handles_ = std::make_unique<Handles>();
    Handles& h = *renderer->handles_;
    h.settings = new_fluid_settings();
    // The synth runs at the recording's rate, so the frame counts in render are output samples.
    fluid_settings_setnum(h.settings, "synth.sample-rate", rate);
    // With reverb and chorus off, the recording holds only the notes' own sound.
    fluid_settings_setint(h.settings, "synth.reverb.active", 0);
    fluid_settings_setint(h.settings, "synth.chorus.active", 0);
    fluid_settings_setint(h.settings, "synth.lock-memory", 0);
    fluid_settings_setint(h.settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(h.settings, "synth.gain", 0.4);
    h.synth = new_fluid_synth(h.settings);
    // On either failure the renderer is dropped together with its Handles, which frees what was
    // made; `error` is written only on failure.
    if (h.synth == nullptr) {
        error = "FluidSynth cannot start";
        return nullptr;
    }
    // The last argument asks FluidSynth to reassign presets on its channels from this font.
    h.font = fluid_synth_sfload(h.synth, soundFont.c_str(), 1);
    if (h.font == FLUID_FAILED) {
        error = soundFont.string() + " cannot be loaded";
        return nullptr;
    }
    return renderer;
}

// Frames are rounded: 0.25 s at 48 kHz gives 12000. FluidSynth writes left and right into separate
// buffers with a stride of one, and the two are averaged into the mono recording, so a sound
// panned fully to one side comes out at half level.
void GmRenderer::render(Recording& recording, double seconds) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate_));
    std::vector<float> left(frames), right(frames);
    fluid_synth_write_float(handles_->synth, static_cast<int>(frames), left.data(), 0, 1,
                            right.data(), 0, 1);
    for (std::size_t i = 0; i < frames; ++i) {
        recording.samples.push_back(0.5f * (left[i] + right[i]));
    }
}

// Notes-off lets held notes decay through their release, which this render then captures.
void GmRenderer::rest(Recording& recording, double seconds) {
    fluid_synth_all_notes_off(handles_->synth, -1);
    render(recording, seconds);
}

void GmRenderer::play(Recording& recording, int program, int note, int velocity, double seconds,
                      double gap) {
    fluid_synth_t* synth = handles_->synth;
    // Releases whatever the previous call left held, so the gap holds that note's release tail
    // rather than silence.
    fluid_synth_all_notes_off(synth, -1);
    render(recording, gap);
    // Every note is played on channel 0, using bank 0 and preset `program` of the loaded font.
    fluid_synth_program_select(synth, 0, handles_->font, 0, program);
    // Set on every call, so a recording filled only by this renderer takes its rate.
    recording.rate = rate_;
    // The onset is the first frame rendered after the note-on.
    const std::size_t start = recording.samples.size();
    fluid_synth_noteon(synth, 0, note, velocity);
    render(recording, seconds);
    // The note-off renders nothing here; its release is heard in the next call's gap or rest.
    fluid_synth_noteoff(synth, 0, note);
    // markNote reads the samples just rendered, so it must come after render.
    markNote(recording, note, start);
}

// The onset frame is `start` itself; soundFrame is filled in after the push, from samples already
// in the recording.
void markNote(Recording& recording, int note, std::size_t start) {
    recording.notes.push_back(PlayedNote{note, static_cast<std::int64_t>(start)});
    recording.notes.back().soundFrame = soundStart(recording, start);
}

void GmRenderer::playChord(Recording& recording, int program, const std::vector<int>& notes,
                           int velocity, double seconds, double strumMs, double gap) {
    fluid_synth_t* synth = handles_->synth;
    // Each chord alone: what still rings is silenced, not released.
    fluid_synth_all_sounds_off(synth, -1);
    render(recording, gap);
    fluid_synth_program_select(synth, 0, handles_->font, 0, program);
    recording.rate = rate_;
    const auto start = static_cast<std::int64_t>(recording.samples.size());
    // The chord is logged once, under its first note (or 0 for an empty list), with soundFrame set
    // provisionally to the onset until the end.
    recording.notes.push_back(PlayedNote{notes.empty() ? 0 : notes.front(), start, start});
    double played = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        fluid_synth_noteon(synth, 0, notes[i], velocity);
        // Rendering between note-ons spaces them by `strumMs`, with no pause after the last one.
        // Three notes with strumMs 20 and seconds 1 render 0.02 s, 0.02 s and then 0.96 s, so the
        // chord lasts 1 s from its first note.
        if (i + 1 < notes.size() && strumMs > 0) {
            render(recording, strumMs / 1000);
            played += strumMs / 1000;
        }
    }
    // If the strum outlasts `seconds`, nothing more is rendered and the notes are released at
    // once.
    render(recording, std::max(0.0, seconds - played));
    for (int note : notes) {
        fluid_synth_noteoff(synth, 0, note);
    }
    // Measured from the first note's onset, so a strum that fits in 200 ms is judged as one sound.
    recording.notes.back().soundFrame = soundStart(recording, static_cast<std::size_t>(start));
}

// Writes a mono file at the recording's rate. It returns true only when every frame was written
// and the file closed without error; the file is closed even after a short write.
bool writeRecording(const std::filesystem::path& path, const Recording& recording) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(recording.rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const auto frames = static_cast<sf_count_t>(recording.samples.size());
    const bool written = sf_writef_float(file, recording.samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// Slides a 50 ms window by half its length and keeps the largest mean square, so a short loud note
// sets the level rather than the silence around it. At 48 kHz the window is 2400 samples, stepped
// by 1200. Fewer samples than one window give 0.
double signalRms(const std::vector<float>& samples, unsigned rate) {
    const std::size_t window = rate / 20;
    double loudest = 0;
    for (std::size_t at = 0; at + window <= samples.size(); at += window / 2) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i) {
            sum += double(samples[i]) * samples[i];
        }
        loudest = std::max(loudest, sum / window);
    }
    return std::sqrt(loudest);
}

void addNoise(Recording& recording, double snrDb, std::uint32_t seed) {
    // The noise's standard deviation is scaled to the loudest window: snrDb 20 gives a tenth of
    // signalRms. The same seed gives the same noise.
    const double level = signalRms(recording.samples, recording.rate) * std::pow(10, -snrDb / 20);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(level));
    for (float& s : recording.samples) {
        s += noise(random);
    }
}

namespace {

// Reads whatever libsndfile can open and converts it to mono at `rate` with convertClip. An
// unreadable file gives an empty recording that still carries `rate`.
Recording readWav(const std::filesystem::path& path, unsigned rate) {
    Recording result;
    result.rate = rate;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return result;
    }
    // Room for the interleaved data: frames × channels floats.
    SoundClip clip{static_cast<unsigned>(info.samplerate), static_cast<unsigned>(info.channels),
                   std::vector<float>(static_cast<std::size_t>(info.frames * info.channels))};
    sf_readf_float(file, clip.samples.data(), info.frames);
    sf_close(file);
    result.samples = convertClip(clip, OutputFormat{rate, 1}).samples;
    return result;
}

// Utterances said one after another with a pause of 0.25 s, until `seconds` are filled: the
// shell command that says the `i`th into a WAV file. Empty when a command fails.
Recording spoken(unsigned rate, double seconds, const char* name,
                 const std::function<std::string(std::size_t, const std::string&)>& command) {
    Recording result;
    result.rate = rate;
    // The process id in the name keeps concurrent test processes from sharing one temporary file;
    // the file is overwritten for each utterance.
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path() /
        ("melvanda-" + std::string(name) + "-" + std::to_string(getpid()) + ".wav");
    // Loops while the recording is shorter than `seconds`, so the last utterance may overshoot;
    // the resize below cuts it.
    for (std::size_t i = 0; result.samples.size() < seconds * rate; ++i) {
        Recording part;
        // Standard error is discarded. A command that fails, or a file with no samples, ends the
        // whole recording empty and removes the temporary file.
        if (std::system((command(i, wav.string()) + " 2>/dev/null").c_str()) != 0 ||
            (part = readWav(wav, rate)).samples.empty()) {
            std::filesystem::remove(wav);
            return Recording{rate, {}, {}};
        }
        result.samples.insert(result.samples.end(), part.samples.begin(), part.samples.end());
        // A quarter second of silence follows each utterance: 12000 samples at 48 kHz.
        result.samples.resize(result.samples.size() + rate / 4, 0.0f);
    }
    std::filesystem::remove(wav);
    // Trims the recording to exactly seconds × rate samples.
    result.samples.resize(static_cast<std::size_t>(seconds * rate));
    return result;
}

// espeak-ng's voices over a few languages, pitches and speeds.
Recording speech(unsigned rate, double seconds, std::uint32_t seed) {
    static const std::array<const char*, 6> texts{
        "Nu ska vi öva notläsning. Titta på noten och spela den på pianot, så snabbt du kan.",
        "The quick brown fox jumps over the lazy dog, and then it sings a long song to itself.",
        "Vilken ton är det här? Är det ett C eller ett D? Jag tror att det är ett G, eller kanske "
        "inte.",
        "Once upon a time there was a little girl who practised the piano every morning.",
        "Hallo, wie geht es dir? Heute üben wir Noten lesen, und morgen spielen wir zusammen.",
        "Låt mig tänka. Ja! Nej... kanske. Okej, vi tar den igen från början, lite långsammare.",
    };
    static const std::array<const char*, 6> voices{"sv+m3",    "en+f2", "sv+f4",
                                                   "en-us+m1", "de+f3", "sv+m7"};
    // Seeded per call; the lambda draws a pitch and speed for each utterance, so the seed fixes
    // the whole sequence.
    std::mt19937 random(seed);
    return spoken(rate, seconds, "speech", [&](std::size_t i, const std::string& wav) {
        const int pitch = std::uniform_int_distribution<int>(10, 90)(random);
        const int speed = std::uniform_int_distribution<int>(120, 200)(random);
        // Voices cycle in order while the text index (i × 5 + 1) mod 6 walks backwards from 1: 1,
        // 0, 5, 4, 3, 2. Each text is wrapped in single quotes for the shell, so no text may
        // contain one.
        return "espeak-ng -w '" + wav + "' -v " + voices[i % voices.size()] + " -p " +
               std::to_string(pitch) + " -s " + std::to_string(speed) + " '" +
               texts[(i * 5 + 1) % texts.size()] + "'";
    });
}

// A teacher's words in flite's voices: a diphone voice at 8 and 16 kHz, and three voices pieced
// together from recordings of people, whose vowels hold their pitch less evenly than espeak-ng's.
Recording fliteSpeech(unsigned rate, double seconds) {
    static const char* const text =
        "Good morning everyone. Today we are going to practise reading notes on the treble staff. "
        "Look at the note, find it on the keyboard, and play it as quickly as you can. Do not "
        "worry if you make a mistake. Is that a C or a D? I think it is a G, but maybe not. Let "
        "me think for a moment. Yes! No, wait, perhaps it is an E. Okay, let us take it again "
        "from the beginning, a little slower this time. Once upon a time there was a little girl "
        "who practised the piano every morning before school. Her teacher said that reading "
        "music is like reading a book: at first you spell every letter, and later you see whole "
        "words at a glance. The quick brown fox jumps over the lazy dog, and then it sings a long "
        "song to itself. How many sharps are there in the key of A major? Three: F sharp, C sharp "
        "and G sharp. Very good. Now the bass clef. The lines are G, B, D, F and A. Remember: good "
        "boys do fine always. Well done, that was much better than yesterday. Shall we try the "
        "large range now, or do you want a short break first?";
    static const std::array<const char*, 5> voices{"kal", "awb", "rms", "slt", "kal16"};
    // No random generator: utterance i always uses voice i mod 5 and the same text, so the result
    // depends only on rate and seconds.
    return spoken(rate, seconds, "flite", [&](std::size_t i, const std::string& wav) {
        return "flite -voice " + std::string(voices[i % voices.size()]) + " -t '" + text +
               "' -o '" + wav + "'";
    });
}

}  // namespace

Recording soundWithoutNotes(const std::string& kind, unsigned rate, double seconds,
                            std::uint32_t seed) {
    // The two speech kinds are passed on; every other kind is synthesised below, and any kind not
    // named noise, claps or knocks takes the typing branch.
    if (kind == "speech") {
        return speech(rate, seconds, seed);
    }
    if (kind == "flite") {
        return fliteSpeech(rate, seconds);
    }
    Recording result;
    result.rate = rate;
    // Events are added onto silence, so any that overlap are summed.
    result.samples.assign(static_cast<std::size_t>(seconds * rate), 0.0f);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    auto& out = result.samples;
    const auto at = [&](double s) { return static_cast<std::size_t>(s * rate); };
    // The first event starts at 0.1 s and none starts in the last half second; each branch moves t
    // past its event plus a random gap.
    double t = 0.1;
    while (t < seconds - 0.5) {
        const std::size_t start = at(t);
        // A scale from 0.05 to 0.65, drawn before each kind's own draws.
        const double amplitude = 0.05 + 0.6 * unit(random);
        if (kind == "noise") {
            // White or pink, steady for a while, with soft edges.
            const double length = 0.2 + 1.5 * unit(random);
            const bool pink = unit(random) < 0.5;
            double b0 = 0, b1 = 0, b2 = 0;
            // Shortened so the burst stops at the buffer's end.
            const std::size_t n = std::min(at(length), out.size() - start);
            for (std::size_t i = 0; i < n; ++i) {
                const double w = gauss(random);
                double v = w;
                // Pink noise: three leaky integrators of the same white sample, summed with a
                // share of that sample.
                if (pink) {
                    b0 = 0.99765 * b0 + w * 0.0990460;
                    b1 = 0.96300 * b1 + w * 0.2965164;
                    b2 = 0.57000 * b2 + w * 1.0526913;
                    v = (b0 + b1 + b2 + w * 0.1848) * 0.3;
                }
                // Linear 20 ms ramps at both ends: 960 samples at 48 kHz.
                const double edge = std::min({1.0, i / (0.02 * rate), (n - i) / (0.02 * rate)});
                out[start + i] += static_cast<float>(0.3 * amplitude * v * edge);
            }
            // The next burst starts after this one ends, 0 to 0.3 s later, so bursts never
            // overlap.
            t += length + 0.3 * unit(random);
        } else if (kind == "claps") {
            // A burst of band-limited noise, a few milliseconds of rise and a fast decay.
            const double decay = 0.008 + 0.01 * unit(random);
            double low = 0;
            for (std::size_t i = 0; i < at(0.12) && start + i < out.size(); ++i) {
                const double w = gauss(random);
                // `low` follows the noise through a one-pole low-pass; w - low keeps the high
                // frequencies that make up the clap.
                low += 0.3 * (w - low);
                const double s = i / double(rate);
                // Rises linearly over the first 1 ms, then decays with a time constant of 8 to 18
                // ms, over 120 ms in all.
                out[start + i] += static_cast<float>(amplitude * (w - low) * std::exp(-s / decay) *
                                                     std::min(1.0, s / 0.001));
            }
            // Claps come 0.15 to 0.75 s apart, longer than their 0.12 s, so they do not overlap.
            t += 0.15 + 0.6 * unit(random);
        } else if (kind == "knocks") {
            // A few inharmonic modes of wood, dying within some tens of milliseconds.
            std::array<double, 4> hz{};
            // Four random frequencies from 90 to 1490 Hz, not harmonics of each other.
            for (double& f : hz) {
                f = 90 + 1400 * unit(random);
            }
            const double decay = 0.01 + 0.03 * unit(random);
            for (std::size_t i = 0; i < at(0.25) && start + i < out.size(); ++i) {
                const double s = i / double(rate);
                // A noise click with a 2 ms time constant marks the strike.
                double v = 0.3 * gauss(random) * std::exp(-s / 0.002);
                for (std::size_t m = 0; m < hz.size(); ++m) {
                    // Mode m, counting from 0, has amplitude 1/(m+1) and dies m+1 times as fast,
                    // so the first mode lasts longest.
                    v += std::sin(2 * Pi * hz[m] * s) * std::exp(-s * (m + 1) / decay) / (m + 1);
                }
                out[start + i] += static_cast<float>(amplitude * v);
            }
            t += 0.2 + 0.8 * unit(random);
        } else {  // typing
            // Typing: a 40 ms click of noise plus a 2 to 5 kHz tone, dying with a time constant of
            // 2 to 6 ms; keys come 60 to 310 ms apart.
            const double decay = 0.002 + 0.004 * unit(random);
            const double hz = 2000 + 3000 * unit(random);
            for (std::size_t i = 0; i < at(0.04) && start + i < out.size(); ++i) {
                const double s = i / double(rate);
                const double v = (gauss(random) + std::sin(2 * Pi * hz * s)) * std::exp(-s / decay);
                out[start + i] += static_cast<float>(0.3 * amplitude * v);
            }
            t += 0.06 + 0.25 * unit(random);
        }
    }
    return result;
}

}  // namespace melvanda::test
