// Figures of the note detector (src/listen) on the instruments a pupil plays, by family, in two
// sets of sources: the development set, on which the detector may be tuned, and the held-out set
// of other sources, which is only measured (tests/support/listen_sources.h). Every source plays
// its compass on the panel's keys clean, and every other note in 20 and 10 dB noise, with mains
// hum, clipped, and in a room through a small microphone (also with noise): the notes right the
// first time, octave errors, other wrong, missed and extra answers, and the latency from the
// note's sound to the hop that commits it (plus one capture period). Then false notes in sound
// without notes (speech, noise, claps, knocks, typing, mains hum; ten times as much drawn
// otherwise; another synthesiser's speech), pitches that glide and never settle, whether the
// same notes are heard at the page's rates and block sizes, and CPU per second of sound.
//
//   listen_bench [-v] [--summary] [--data DIR] [--only TEXT] [--set development|held-out]
//                [--write DIR] [--seed N] [--without-notes]
//
// --data is where bench/listen/sources.sh unpacked the SoundFonts and sample sets (without it,
// only what the system has); -v lists every note not right the first time; --summary prints
// only the rows of bench/run.sh's table; --only keeps the sources whose name holds TEXT; --write
// puts each recording in DIR as a WAV file with its played notes beside it (for melvanda --hear);
// --seed draws other speech and noises than the table's (seed 7); --without-notes measures only
// the sound without notes and the glides.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "listen/note_detector.h"
#include "sound/clip.h"
#include "support/listen_corpus.h"
#include "support/listen_sources.h"

using namespace melvanda;
using namespace melvanda::test;

namespace {

constexpr unsigned Rate = 48000;
constexpr std::size_t CapturePeriod = 256;  // frames handed over at a time, as ALSA does

struct Tally {
    int notes = 0, right = 0, octave = 0, wrong = 0, missed = 0, extra = 0;
    int lowerStop = 0;  // right notes heard an octave below, where the source sounds it
    std::vector<double> latencyLow, latencyHigh;  // ms, below MIDI 48 and from it
    void add(const Tally& o) {
        notes += o.notes, right += o.right, octave += o.octave, wrong += o.wrong;
        lowerStop += o.lowerStop;
        missed += o.missed, extra += o.extra;
        latencyLow.insert(latencyLow.end(), o.latencyLow.begin(), o.latencyLow.end());
        latencyHigh.insert(latencyHigh.end(), o.latencyHigh.begin(), o.latencyHigh.end());
    }
    double pct(int n) const { return notes ? 100.0 * n / notes : 0.0; }
};

double cpuSeconds = 0;
double audioSeconds = 0;
bool verbose = false;
bool summary = false;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::vector<HeardNote> hear(const Recording& recording, std::size_t block = CapturePeriod) {
    NoteDetector detector(recording.rate);
    std::vector<HeardNote> heard;
    // The thread's own CPU time, which other programs on a busy machine do not inflate.
    const double start = threadSeconds();
    for (std::size_t at = 0; at < recording.samples.size(); at += block) {
        const std::size_t n = std::min(block, recording.samples.size() - at);
        detector.feed({recording.samples.data() + at, n}, heard);
    }
    if (block == CapturePeriod && recording.rate == Rate) {
        cpuSeconds += threadSeconds() - start;
        audioSeconds += double(recording.samples.size()) / recording.rate;
    }
    return heard;
}

// Whether each note of the clean recording also sounds an octave below its key, as an organ's
// 16-foot stop does: the partial at half the key's frequency within 10 dB of the key's own, over
// 100 to 400 ms into the note. Such a note is as right heard there as at its key: the sound gives
// no way to tell which of the two keys was pressed.
std::vector<bool> soundsOctaveBelow(const Recording& recording) {
    const auto power = [&](std::int64_t from, std::int64_t to, double hz) {
        const double c = 2 * std::cos(2 * 3.14159265358979323846 * hz / recording.rate);
        double s1 = 0, s2 = 0;
        for (std::int64_t i = from; i < to; ++i) {
            const double s0 = recording.samples[static_cast<std::size_t>(i)] + c * s1 - s2;
            s2 = s1, s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    std::vector<bool> below;
    for (const PlayedNote& n : recording.notes) {
        const std::int64_t from = n.soundFrame + recording.rate / 10;
        const std::int64_t to = std::min<std::int64_t>(n.soundFrame + recording.rate * 4 / 10,
                                                       std::int64_t(recording.samples.size()));
        const double hz = 440 * std::pow(2.0, (n.note - 69) / 12.0);
        below.push_back(from < to && power(from, to, hz / 2) >= 0.1 * power(from, to, hz));
    }
    return below;
}

Tally judge(const Recording& recording, const std::vector<HeardNote>& heard,
            const std::string& what, const std::vector<bool>& octaveBelow) {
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
        } else if (in.front()->note == played.note ||
                   (in.front()->note == played.note - 12 && octaveBelow[i])) {
            ++t.right;
            t.lowerStop += in.front()->note != played.note;
            const double ms =
                1000.0 * double(in.front()->heardFrame - played.soundFrame) / recording.rate +
                periodMs;
            (played.note < 48 ? t.latencyLow : t.latencyHigh).push_back(ms);
        } else if ((in.front()->note - played.note) % 12 == 0) {
            ++t.octave;
        } else {
            ++t.wrong;
        }
        t.extra += static_cast<int>(in.size()) - (in.empty() ? 0 : 1);
        if (verbose && (in.size() != 1 || in.front()->note != played.note)) {
            std::printf("  %s: played %d at %.2f s, heard", what.c_str(), played.note,
                        double(played.onsetFrame) / recording.rate);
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

void row(const std::string& what, const Tally& t) {
    std::printf(
        "| %-44s | %5d | %6.2f %% | %5.2f %% | %5.2f %% | %5.2f %% | %4d | %5.0f | %5.0f |\n",
        what.c_str(), t.notes, t.pct(t.right), t.pct(t.octave), t.pct(t.wrong), t.pct(t.missed),
        t.extra, median(t.latencyLow), median(t.latencyHigh));
}

void header(const char* first) {
    std::printf(
        "\n| %s | notes | right first time | octave errors | other wrong | missed | extra | "
        "median latency < 48 (ms) | median latency >= 48 (ms) |\n",
        first);
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
}

std::string fileNameOf(std::string text) {
    for (char& c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    return text;
}

// The recording at another rate, as the page's audio context may run.
Recording atRate(const Recording& recording, unsigned rate) {
    Recording out;
    out.rate = rate;
    out.samples =
        convertClip(SoundClip{recording.rate, 1, recording.samples}, OutputFormat{rate, 1}).samples;
    for (PlayedNote note : recording.notes) {
        note.onsetFrame = note.onsetFrame * rate / recording.rate;
        note.soundFrame = note.soundFrame * rate / recording.rate;
        out.notes.push_back(note);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path data, writeDir;
    std::string only, set;
    bool withoutNotes = false;
    std::uint32_t seed = 7;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "-v") {
            verbose = true;
        } else if (a == "--summary") {
            summary = true;
        } else if (a == "--seed" && more) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--data" && more) {
            data = argv[++i];
        } else if (a == "--only" && more) {
            only = argv[++i];
        } else if (a == "--set" && more) {
            set = argv[++i];
        } else if (a == "--without-notes") {
            withoutNotes = true;
        } else if (a == "--write" && more) {
            writeDir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: listen_bench [-v] [--summary] [--data DIR] [--only TEXT] "
                         "[--set development|held-out] [--write DIR] [--seed N] "
                         "[--without-notes]\n");
            return 2;
        }
    }
    const std::vector<Source> sources = listenSources(data);
    // [held out][family], [held out][condition]
    Tally byFamily[2][FamilyCount], byCondition[2][ConditionCount];
    std::map<std::string, Tally> bySource;
    // The page's sameness: notes answered otherwise at another rate or block size than the
    // desktop's 48 kHz in blocks of 256, of how many.
    int pageNotes = 0, pageDiffer = 0;
    std::string pageDifferences;
    int sourceIndex = 0;
    for (const Source& source : sources) {
        ++sourceIndex;
        if (withoutNotes || (!only.empty() && source.name.find(only) == std::string::npos) ||
            (!set.empty() && (set == "held-out") != source.heldOut)) {
            continue;
        }
        const bool struck = source.family == Family::Piano || source.family == Family::Plucked ||
                            source.family == Family::Mallets;
        for (int c = 0; c < ConditionCount; ++c) {
            const auto condition = static_cast<Condition>(c);
            std::string error;
            auto player = NotePlayer::open(source, Rate, error);
            if (!player) {
                std::fprintf(stderr, "listen_bench: %s\n", error.c_str());
                break;
            }
            Recording recording;
            recording.rate = Rate;
            for (int note = source.lowest; note <= source.highest; ++note) {
                if (condition != Condition::Clean && (note + c) % 2 != 0) {
                    continue;
                }
                const int velocity = std::array{60, 90, 120}[note % 3];
                player->play(recording, note, velocity, struck ? 0.6 : 0.8, 0.3);
            }
            player->rest(recording, 1.0);
            const std::vector<bool> octaveBelow = soundsOctaveBelow(recording);
            applyCondition(recording, condition, source.heldOut,
                           static_cast<std::uint32_t>(sourceIndex * 10 + c));
            const std::string what = source.name + ", " + conditionName(condition);
            const std::vector<HeardNote> heard = hear(recording);
            const Tally t = judge(recording, heard, what, octaveBelow);
            byFamily[source.heldOut][static_cast<int>(source.family)].add(t);
            byCondition[source.heldOut][c].add(t);
            bySource[std::string(source.heldOut ? "held-out " : "development ") + source.name].add(
                t);
            if (!writeDir.empty()) {
                const std::filesystem::path base = writeDir / fileNameOf(what);
                writeRecording(base.string() + ".wav", recording);
                if (FILE* f = std::fopen((base.string() + ".notes").c_str(), "w")) {
                    for (const PlayedNote& n : recording.notes) {
                        std::fprintf(f, "%.0f %d\n", 1000.0 * double(n.onsetFrame) / Rate, n.note);
                    }
                    std::fclose(f);
                }
            }
            // The page: the held-out set, clean and in noise, at its other rates and blocks.
            if (source.heldOut &&
                (condition == Condition::Clean || condition == Condition::RoomNoise20)) {
                const auto notes = [](const std::vector<HeardNote>& h) {
                    std::vector<int> n;
                    for (const HeardNote& x : h) {
                        n.push_back(x.note);
                    }
                    return n;
                };
                const std::vector<int> desktop = notes(heard);
                for (const auto& [rate, block] : {std::pair<unsigned, std::size_t>{44100, 128},
                                                  {48000, 4096},
                                                  {96000, 1024},
                                                  {44100, 4096}}) {
                    const Recording page = rate == Rate ? recording : atRate(recording, rate);
                    const std::vector<int> there = notes(hear(page, block));
                    pageNotes += static_cast<int>(recording.notes.size());
                    if (there != desktop) {
                        // Count the notes heard on one side and not in the same place on the other.
                        std::vector<int> a = desktop, b = there;
                        std::size_t same = 0;
                        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
                            same += a[i] == b[i];
                        }
                        pageDiffer += static_cast<int>(std::max(a.size(), b.size()) - same);
                        pageDifferences += "  " + what + " at " + std::to_string(rate) +
                                           " Hz, blocks of " + std::to_string(block) + "\n";
                    }
                }
            }
        }
    }

    const char* setNames[2] = {"development", "held-out"};
    const double cpu = audioSeconds > 0 ? 100.0 * cpuSeconds / audioSeconds : 0;
    if (!summary) {
        header("family, set");
        for (int h = 0; h < 2; ++h) {
            Tally all;
            for (int f = 0; f < FamilyCount; ++f) {
                if (byFamily[h][f].notes > 0) {
                    row(std::string(familyName(static_cast<Family>(f))) + ", " + setNames[h],
                        byFamily[h][f]);
                    all.add(byFamily[h][f]);
                }
            }
            row(std::string("all, ") + setNames[h], all);
        }
        for (int h = 0; h < 2; ++h) {
            int lowerStop = 0;
            for (int f = 0; f < FamilyCount; ++f) {
                lowerStop += byFamily[h][f].lowerStop;
            }
            std::printf(
                "\n%s set: %d notes heard an octave below their key, where the source sounds "
                "too (a 16-foot organ stop), counted right",
                setNames[h], lowerStop);
        }
        std::printf("\n");
        header("condition, set");
        for (int h = 0; h < 2; ++h) {
            for (int c = 0; c < ConditionCount; ++c) {
                if (byCondition[h][c].notes > 0) {
                    row(std::string(conditionName(static_cast<Condition>(c))) + ", " + setNames[h],
                        byCondition[h][c]);
                }
            }
        }
        header("source");
        for (const auto& [name, t] : bySource) {
            row(name, t);
        }
        std::printf(
            "\nThe page's rates and blocks (44.1 kHz in 128, 48 kHz in 4096, 96 kHz in 1024, 44.1 "
            "kHz in 4096) beside the desktop's 48 kHz in 256, held-out set clean and in a room "
            "with noise: %d of %d notes answered otherwise\n%s",
            pageDiffer, pageNotes, verbose ? pageDifferences.c_str() : "");
        std::printf("\nCPU: %.3f %% of one core (%.2f s for %.0f s of sound at %u Hz)\n", cpu,
                    cpuSeconds, audioSeconds, Rate);
        std::printf("\nSources:\n");
        for (const std::string& line : sourceLicences()) {
            std::printf("- %s\n", line.c_str());
        }
    }
    if (!only.empty()) {
        return 0;  // a part of the sources: the sound without notes is the whole run's
    }
    if (!summary) {
        std::printf("\n| sound without notes | seconds | false notes |\n|---|---|---|\n");
    }
    // Sound without notes.
    int falseNotes = 0;
    double silentSeconds = 0;
    const std::pair<const char*, double> kinds[] = {
        {"speech", 120}, {"noise", 60}, {"claps", 40}, {"knocks", 40}, {"typing", 40}};
    const auto count = [&](const Recording& recording, const std::string& what) {
        const std::vector<HeardNote> heard = hear(recording);
        if (verbose) {
            for (const HeardNote& h : heard) {
                std::printf("  %s: heard %d at %.2f s\n", what.c_str(), h.note,
                            double(h.heardFrame) / recording.rate);
            }
        }
        return static_cast<int>(heard.size());
    };
    for (const auto& [kind, seconds] : kinds) {
        const Recording recording = soundWithoutNotes(kind, Rate, seconds, seed);
        if (recording.samples.empty()) {
            std::fprintf(stderr, "listen_bench: no %s (espeak-ng missing?)\n", kind);
            continue;
        }
        const int n = count(recording, kind);
        if (!summary) {
            std::printf("| %s | %.0f | %d |\n", kind, seconds, n);
        }
        falseNotes += n;
        silentSeconds += seconds;
    }
    int humNotes = 0;
    for (std::uint32_t s = 1; s <= 4; ++s) {
        humNotes += count(mainsHum(Rate, 30, s), "mains hum");
    }
    // The same kinds drawn otherwise: other voices' pitches and speeds, other knocks.
    int otherFalseNotes = 0;
    double otherSeconds = 0;
    for (std::uint32_t other = 300; other < 310; ++other) {
        for (const auto& [kind, seconds] : kinds) {
            const Recording recording = soundWithoutNotes(kind, Rate, seconds, other);
            otherFalseNotes +=
                count(recording, std::string(kind) + " seed " + std::to_string(other));
            otherSeconds += double(recording.samples.size()) / Rate;
        }
    }
    // Another synthesiser's speech, three of its voices from recordings of people.
    const Recording flite = soundWithoutNotes("flite", Rate, 330, 0);
    const int fliteFalseNotes = count(flite, "flite");
    const double fliteSeconds = double(flite.samples.size()) / Rate;
    if (flite.samples.empty()) {
        std::fprintf(stderr, "listen_bench: no flite speech (flite missing?)\n");
    }
    // Pitches that never settle, quiet and in noise.
    int glideNotes = 0, noisyGlideNotes = 0;
    for (std::uint32_t s = 1; s <= 4; ++s) {
        Recording g = glides(Rate, 30, s);
        glideNotes += count(g, "glides, quiet");
        addNoise(g, 20, s);
        noisyGlideNotes += count(g, "glides, 20 dB noise");
    }
    Tally dev, held, heldPiano;
    for (int f = 0; f < FamilyCount; ++f) {
        dev.add(byFamily[0][f]);
        held.add(byFamily[1][f]);
    }
    heldPiano = byFamily[1][static_cast<int>(Family::Piano)];
    if (!summary) {
        std::printf("| mains hum | 120 | %d |\n", humNotes);
        std::printf("| all | %.0f | %d |\n", silentSeconds + 120, falseNotes + humNotes);
        std::printf("| flite's speech | %.0f | %d |\n", fliteSeconds, fliteFalseNotes);
        std::printf("| all, seeds 300-309 | %.0f | %d |\n", otherSeconds, otherFalseNotes);
        std::printf("| glides through 150-600 Hz, quiet | 120 | %d |\n", glideNotes);
        std::printf("| the same glides, 20 dB noise | 120 | %d |\n", noisyGlideNotes);
        return 0;
    }
    const auto met = [](bool ok) { return ok ? "met" : "MISSED"; };
    std::printf("| microphone, held-out set: right first time by family (%%) |");
    bool families = true;
    for (int f = 0; f < FamilyCount; ++f) {
        const Tally& t = byFamily[1][f];
        if (t.notes > 0) {
            std::printf(" %s %.2f;", familyName(static_cast<Family>(f)), t.pct(t.right));
            families = families && t.pct(t.right) >= (f == 0 ? 99.5 : 98);
        }
    }
    std::printf(" of %d notes | piano >= 99.5, every other family >= 98 | %s |\n", held.notes,
                met(families && held.notes > 0));
    std::printf("| microphone, development set: right first time by family (%%) |");
    for (int f = 0; f < FamilyCount; ++f) {
        const Tally& t = byFamily[0][f];
        if (t.notes > 0) {
            std::printf(" %s %.2f;", familyName(static_cast<Family>(f)), t.pct(t.right));
        }
    }
    std::printf(" of %d notes | (tuned on) | |\n", dev.notes);
    std::printf(
        "| microphone, held-out set: octave errors (%%; a note heard an octave below where its "
        "source sounds there too, a 16-foot organ stop, counts right: %d notes) | %.2f "
        "(development %.2f) | < 0.3 | %s |\n",
        held.lowerStop, held.pct(held.octave), dev.pct(dev.octave),
        met(held.pct(held.octave) < 0.3));
    std::printf(
        "| microphone: false notes in %.0f s of speech, noise, claps, knocks, typing and mains "
        "hum | %d | 0 | %s |\n",
        silentSeconds + 120, falseNotes + humNotes, met(falseNotes + humNotes == 0));
    std::printf(
        "| microphone: false notes in %.0f s of other speech, noise, claps, knocks, typing "
        "(seeds 300-309) | %d | 0 | %s |\n",
        otherSeconds, otherFalseNotes, met(otherFalseNotes == 0 && otherSeconds > 0));
    std::printf("| microphone: false notes in %.0f s of flite's speech | %d | 0 | %s |\n",
                fliteSeconds, fliteFalseNotes, met(fliteFalseNotes == 0 && fliteSeconds > 0));
    std::printf(
        "| microphone: notes answered in 240 s of pitches gliding through 150-600 Hz, quiet / "
        "20 dB noise | %d / %d | 0 | %s |\n",
        glideNotes, noisyGlideNotes, met(glideNotes + noisyGlideNotes == 0));
    const double low = median(held.latencyLow), high = median(held.latencyHigh);
    std::printf(
        "| microphone, held-out set: onset of the note to its answer, median, MIDI < 48 / >= 48, "
        "with a %.1f ms "
        "capture period (ms) | %.0f / %.0f (piano %.0f / %.0f) | <= 80 / <= 60 | %s |\n",
        1000.0 * CapturePeriod / Rate, low, high, median(heldPiano.latencyLow),
        median(heldPiano.latencyHigh), met(low <= 80 && high <= 60));
    std::printf(
        "| microphone: the page's rates and blocks (44.1, 48, 96 kHz; 128..4096 frames), notes "
        "answered otherwise than at 48 kHz in 256 | %d of %d | 0 | %s |\n",
        pageDiffer, pageNotes, met(pageDiffer == 0));
    std::printf("| microphone: CPU while listening, 48 kHz (%% of one core) | %.2f | < 2 | %s |\n",
                cpu, met(cpu < 2));
    return 0;
}
