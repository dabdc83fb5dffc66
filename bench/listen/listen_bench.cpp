// Figures of the note detector (src/listen): on every key 36..85 of the acoustic piano of each
// SoundFont given, at three velocities, and on four other instruments over their compass, clean
// and at 20 dB SNR: the notes right the first time, octave errors, extra and missed answers,
// latency from the note's onset in the signal to the hop that commits it (plus one capture
// period); false notes over five minutes of sound without notes, over ten times as much drawn
// otherwise (seeds 300-309, which the detector was not tuned on), and in another synthesiser's
// speech; CPU per second of sound.
//
//   listen_bench [-v | --summary] [--seed N] SOUNDFONT...
//
// -v lists every note not right the first time; --summary prints only the rows of bench/run.sh's
// table instead of the tables by instrument; --seed draws other speech and noises than the
// table's (seed 7), to see whether the figure of false notes holds beyond them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "listen/note_detector.h"
#include "support/listen_corpus.h"

using namespace melvanda;
using namespace melvanda::test;

namespace {

constexpr unsigned Rate = 48000;
constexpr std::size_t CapturePeriod = 256;  // frames handed over at a time, as ALSA does

struct Instrument {
    const char* name;
    int program;
    int lowest;
    int highest;
};

// Piano first; then strings, woodwind, a voice-like sound and a plucked string, each over the
// part of its compass that lies on the panel's keys.
constexpr Instrument Instruments[] = {
    {"piano", 0, 36, 85},     {"strings", 48, 36, 85}, {"flute", 73, 60, 85},
    {"clarinet", 71, 50, 85}, {"choir", 52, 48, 79},   {"nylon guitar", 24, 40, 76},
    {"cello", 42, 36, 72},
};

struct Tally {
    int notes = 0, right = 0, octave = 0, wrong = 0, missed = 0, extra = 0;
    std::vector<double> latencyLow, latencyHigh;  // ms, below MIDI 48 and from it
    void add(const Tally& o) {
        notes += o.notes, right += o.right, octave += o.octave, wrong += o.wrong;
        missed += o.missed, extra += o.extra;
        latencyLow.insert(latencyLow.end(), o.latencyLow.begin(), o.latencyLow.end());
        latencyHigh.insert(latencyHigh.end(), o.latencyHigh.begin(), o.latencyHigh.end());
    }
};

double cpuSeconds = 0;
double audioSeconds = 0;
bool verbose = false;
bool summary = false;
double soundDelayMs = 0;  // from note-on to the sound's onset, summed
int soundDelays = 0;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::vector<HeardNote> hear(const Recording& recording) {
    NoteDetector detector(recording.rate);
    std::vector<HeardNote> heard;
    // The thread's own CPU time, which other programs on a busy machine do not inflate.
    const double start = threadSeconds();
    for (std::size_t at = 0; at < recording.samples.size(); at += CapturePeriod) {
        const std::size_t n = std::min(CapturePeriod, recording.samples.size() - at);
        detector.feed({recording.samples.data() + at, n}, heard);
    }
    cpuSeconds += threadSeconds() - start;
    audioSeconds += double(recording.samples.size()) / recording.rate;
    return heard;
}

Tally judge(const Recording& recording, const std::vector<HeardNote>& heard, const char* what) {
    Tally t;
    const double periodMs = 1000.0 * CapturePeriod / recording.rate;
    for (std::size_t i = 0; i < recording.notes.size(); ++i) {
        const PlayedNote& played = recording.notes[i];
        const std::int64_t end = i + 1 < recording.notes.size()
                                     ? recording.notes[i + 1].onsetFrame
                                     : static_cast<std::int64_t>(recording.samples.size());
        std::vector<const HeardNote*> in;
        for (const HeardNote& h : heard) {
            if (h.heardFrame >= played.onsetFrame && h.heardFrame < end) {
                in.push_back(&h);
            }
        }
        ++t.notes;
        if (in.empty()) {
            ++t.missed;
        } else if (in.front()->note == played.note) {
            ++t.right;
            const double ms =
                1000.0 * double(in.front()->heardFrame - played.soundFrame) / recording.rate +
                periodMs;
            soundDelayMs += 1000.0 * double(played.soundFrame - played.onsetFrame) / recording.rate;
            ++soundDelays;
            (played.note < 48 ? t.latencyLow : t.latencyHigh).push_back(ms);
        } else if ((in.front()->note - played.note) % 12 == 0) {
            ++t.octave;
        } else {
            ++t.wrong;
        }
        t.extra += static_cast<int>(in.size()) - (in.empty() ? 0 : 1);
        if (verbose && (in.size() != 1 || in.front()->note != played.note)) {
            std::printf("  %s: played %d, heard", what, played.note);
            for (const HeardNote* h : in) {
                std::printf(" %d@%.0fms", h->note,
                            1000.0 * double(h->heardFrame - played.onsetFrame) / recording.rate);
            }
            std::printf("\n");
        }
    }
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void row(const char* what, const Tally& t) {
    if (summary) {
        return;
    }
    const auto pct = [&](int n) { return t.notes ? 100.0 * n / t.notes : 0.0; };
    std::printf(
        "| %-34s | %5d | %6.2f %% | %5.2f %% | %5.2f %% | %5.2f %% | %4d | %5.0f | %5.0f |\n", what,
        t.notes, pct(t.right), pct(t.octave), pct(t.wrong), pct(t.missed), t.extra,
        median(t.latencyLow), median(t.latencyHigh));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> fonts;
    std::uint32_t seed = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--summary") == 0) {
            summary = true;
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            fonts.emplace_back(argv[i]);
        }
    }
    if (fonts.empty()) {
        fonts.emplace_back("/usr/share/sounds/sf2/TimGM6mb.sf2");
    }
    if (!summary) {
        std::printf(
            "| corpus | notes | right first time | octave errors | other wrong | missed | "
            "extra | median latency < 48 (ms) | median latency >= 48 (ms) |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|\n");
    }
    Tally pianoAll, othersAll;
    for (const std::string& font : fonts) {
        std::string error;
        auto renderer = GmRenderer::load(font, Rate, error);
        if (!renderer) {
            std::fprintf(stderr, "listen_bench: %s\n", error.c_str());
            return 1;
        }
        const std::string fontName = std::filesystem::path(font).stem().string();
        for (const Instrument& instrument : Instruments) {
            const bool piano = instrument.program == 0;
            for (double snr : {0.0, 20.0}) {
                Tally all;
                for (int velocity : piano ? std::vector<int>{40, 80, 120} : std::vector<int>{90}) {
                    Recording recording;
                    recording.rate = Rate;
                    for (int note = instrument.lowest; note <= instrument.highest; ++note) {
                        renderer->play(recording, instrument.program, note, velocity, 0.6, 0.3);
                    }
                    renderer->rest(recording, 1.0);
                    if (snr > 0) {
                        addNoise(recording, snr, static_cast<std::uint32_t>(velocity + snr));
                    }
                    const std::string what = fontName + " " + instrument.name + " v" +
                                             std::to_string(velocity) +
                                             (snr > 0 ? " 20 dB SNR" : " clean");
                    all.add(judge(recording, hear(recording), what.c_str()));
                }
                const std::string what =
                    fontName + " " + instrument.name + (snr > 0 ? ", 20 dB SNR" : ", clean");
                row(what.c_str(), all);
                (piano ? pianoAll : othersAll).add(all);
            }
        }
    }
    if (!summary) {
        std::printf("(latency from the sound's onset, on average %.1f ms after the note-on)\n",
                    soundDelayMs / soundDelays);
    }
    row("all pianos", pianoAll);
    row("all other instruments", othersAll);

    if (!summary) {
        std::printf("\n| sound without notes | seconds | false notes |\n|---|---|---|\n");
    }
    int falseNotes = 0;
    double silentSeconds = 0;
    const std::pair<const char*, double> kinds[] = {
        {"speech", 120}, {"noise", 60}, {"claps", 40}, {"knocks", 40}, {"typing", 40}};
    for (const auto& [kind, seconds] : kinds) {
        const Recording recording = soundWithoutNotes(kind, Rate, seconds, seed);
        if (recording.samples.empty()) {
            std::fprintf(stderr, "listen_bench: no %s (espeak-ng missing?)\n", kind);
            continue;
        }
        const std::vector<HeardNote> heard = hear(recording);
        if (!summary) {
            std::printf("| %s | %.0f | %zu |\n", kind, seconds, heard.size());
        }
        if (verbose) {
            for (const HeardNote& h : heard) {
                std::printf("  %s: heard %d at %.2f s\n", kind, h.note,
                            double(h.heardFrame) / recording.rate);
            }
        }
        falseNotes += static_cast<int>(heard.size());
        silentSeconds += seconds;
    }
    // The same kinds drawn otherwise: other voices' pitches and speeds, other knocks.
    int otherFalseNotes = 0;
    double otherSeconds = 0;
    for (std::uint32_t other = 300; other < 310; ++other) {
        for (const auto& [kind, seconds] : kinds) {
            const Recording recording = soundWithoutNotes(kind, Rate, seconds, other);
            for (const HeardNote& h : hear(recording)) {
                ++otherFalseNotes;
                if (verbose) {
                    std::printf("  %s seed %u: heard %d at %.2f s\n", kind, other, h.note,
                                double(h.heardFrame) / recording.rate);
                }
            }
            otherSeconds += double(recording.samples.size()) / Rate;
        }
    }
    // Another synthesiser's speech, three of its voices from recordings of people.
    int fliteFalseNotes = 0;
    const Recording flite = soundWithoutNotes("flite", Rate, 330, 0);
    for (const HeardNote& h : hear(flite)) {
        ++fliteFalseNotes;
        if (verbose) {
            std::printf("  flite: heard %d at %.2f s\n", h.note, double(h.heardFrame) / Rate);
        }
    }
    const double fliteSeconds = double(flite.samples.size()) / Rate;
    if (flite.samples.empty()) {
        std::fprintf(stderr, "listen_bench: no flite speech (flite missing?)\n");
    }
    const double cpu = 100.0 * cpuSeconds / audioSeconds;
    if (!summary) {
        std::printf("| all | %.0f | %d |\n", silentSeconds, falseNotes);
        std::printf("| flite's speech | %.0f | %d |\n", fliteSeconds, fliteFalseNotes);
        std::printf("| all, seeds 300-309 | %.0f | %d |\n", otherSeconds, otherFalseNotes);
        std::printf("\nCPU: %.3f %% of one core (%.2f s for %.0f s of sound at %u Hz)\n", cpu,
                    cpuSeconds, audioSeconds, Rate);
        return 0;
    }
    const auto met = [](bool ok) { return ok ? "met" : "MISSED"; };
    const auto pct = [](const Tally& t, int n) { return t.notes ? 100.0 * n / t.notes : 0.0; };
    std::string fontNames;
    for (const std::string& font : fonts) {
        fontNames +=
            (fontNames.empty() ? "" : " and ") + std::filesystem::path(font).stem().string();
    }
    std::printf(
        "| microphone: piano notes right the first time, keys 36..85 of %s, 3 velocities, "
        "clean and 20 dB SNR (%%) | %.2f of %d | goal >= 99 | %s |\n",
        fontNames.c_str(), pct(pianoAll, pianoAll.right), pianoAll.notes,
        met(pct(pianoAll, pianoAll.right) >= 99));
    std::printf(
        "| microphone: other instruments' notes right the first time (strings, flute, "
        "clarinet, choir, nylon guitar, cello) (%%) | %.2f of %d | goal >= 98 | %s |\n",
        pct(othersAll, othersAll.right), othersAll.notes,
        met(pct(othersAll, othersAll.right) >= 98));
    Tally all = pianoAll;
    all.add(othersAll);
    std::printf(
        "| microphone: octave errors, all instruments (%%) | %.2f (piano %.2f) | goal < 0.5 "
        "| %s |\n",
        pct(all, all.octave), pct(pianoAll, pianoAll.octave), met(pct(all, all.octave) < 0.5));
    std::printf(
        "| microphone: false notes in %.0f s of speech, noise, claps, knocks, typing | %d | "
        "goal 0 | %s |\n",
        silentSeconds, falseNotes, met(falseNotes == 0));
    std::printf(
        "| microphone: false notes in %.0f s of other speech, noise, claps, knocks, typing (seeds "
        "300-309, not tuned on) | %d "
        "| goal 0 | %s |\n",
        otherSeconds, otherFalseNotes, met(otherFalseNotes == 0 && otherSeconds > 0));
    std::printf(
        "| microphone: false notes in %.0f s of flite's speech (another synthesiser; three of "
        "its five voices pieced together from recordings of people) | %d | goal 0 | %s |\n",
        fliteSeconds, fliteFalseNotes, met(fliteFalseNotes == 0 && fliteSeconds > 0));
    const double low = median(all.latencyLow), high = median(all.latencyHigh);
    std::printf(
        "| microphone: onset to answer, median, MIDI < 48 / >= 48, with a %.1f ms capture "
        "period (ms) | %.0f / %.0f (piano %.0f / %.0f) | goal <= 100 / <= 60 | %s |\n",
        1000.0 * CapturePeriod / Rate, low, high, median(pianoAll.latencyLow),
        median(pianoAll.latencyHigh), met(low <= 100 && high <= 60));
    std::printf(
        "| microphone: CPU while listening, 48 kHz (%% of one core) | %.2f | goal < 2; "
        "none while not listening (no thread) | %s |\n",
        cpu, met(cpu < 2));
    return 0;
}
