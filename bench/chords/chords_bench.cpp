// Figures of reading stacks of notes: struck chords judged through the microphone
// (src/listen/chord_presence) on a development set (the TimGM6mb SoundFont's piano and guitars,
// which its figures were set on) and on held-out sets from other sources (physical models
// synthesised here, and FluidR3_GM's piano and guitars when its file is given), each chord
// struck right, with a note left out and with a wrong key for one of its notes; the time from
// the onset to the verdict; a MIDI chord's verdict after its last key (src/exercise/
// stack_answer); and a four-note stack with accidentals laid out and drawn beside a single note
// drawn as the staff draws it today.
//
//   chords_bench [-v] [--chords N] [--no-strikes] [FluidR3_GM.sf2]
//
// -v lists every judgement that went wrong; --chords sets the chords per family and source
// (default 40); --no-strikes prints only the figures after the struck chords'.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "drawing/display_list.h"
#include "exercise/stack_answer.h"
#include "exercise/stack_selection.h"
#include "listen/chord_presence.h"
#include "staff/stack_layout.h"
#include "staff/staff.h"
#include "support/chord_models.h"
#include "support/doubles.h"
#include "support/listen_corpus.h"

using namespace melvanda;
using namespace melvanda::test;

namespace {

constexpr unsigned Rate = 48000;
bool verbose = false;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size())))];
}

// Stacks the exercise asks, over both clefs' large ranges and every key, within `low`..`high`.
std::vector<std::vector<int>> stacksToStrike(StackFamily family, int count, int low, int high,
                                             unsigned seed) {
    SeededRandom random(seed);
    std::vector<int> treble, bass;
    for (int d = 12; d <= 28; ++d) {
        treble.push_back(d);
    }
    for (int d = 0; d <= 16; ++d) {
        bass.push_back(d);
    }
    std::vector<std::vector<int>> stacks;
    std::vector<Pitch> previous;
    for (int i = 0; static_cast<int>(stacks.size()) < count && i < 50 * count; ++i) {
        const StackSettings settings{family, i % 2 ? bass : treble,
                                     KeyEntries[static_cast<std::size_t>(i) % KeyEntries.size()],
                                     low, high};
        if (const auto choice = chooseStack(random, settings, previous)) {
            stacks.push_back(choice->keys);
            previous = choice->notes;
        }
    }
    return stacks;
}

struct Source {
    const char* name;
    bool development;
    GmRenderer* renderer;  // null: a physical model
    int program;
    ChordModel model;
    int lowest, highest;  // the instrument's compass on the keyboard
    double strumMs;       // at most, between strings
};

struct Tally {
    int right = 0, rightComplete = 0, rightFalseExtra = 0;
    int missing = 0, missingCaught = 0, missingClaimed = 0;
    int wrong = 0, wrongCaught = 0, wrongExtra = 0;
    int unheard = 0;                // no onset found in the stream
    std::vector<double> computeMs;  // judging one chord
    std::vector<double> verdictMs;  // from the sound's onset to the verdict, judging included
    void add(const Tally& o) {
        unheard += o.unheard;
        verdictMs.insert(verdictMs.end(), o.verdictMs.begin(), o.verdictMs.end());
        right += o.right, rightComplete += o.rightComplete, rightFalseExtra += o.rightFalseExtra;
        missing += o.missing, missingCaught += o.missingCaught, missingClaimed += o.missingClaimed;
        wrong += o.wrong, wrongCaught += o.wrongCaught, wrongExtra += o.wrongExtra;
        computeMs.insert(computeMs.end(), o.computeMs.begin(), o.computeMs.end());
    }
};

ChordVerdict strikeAndJudge(const Source& source, const std::vector<int>& struck,
                            const std::vector<int>& asked, std::mt19937& random, Tally& tally) {
    Recording recording;
    recording.rate = Rate;
    const double strum = std::uniform_real_distribution<double>(0, source.strumMs)(random);
    if (source.renderer != nullptr) {
        const int velocity = std::uniform_int_distribution<int>(60, 115)(random);
        source.renderer->playChord(recording, source.program, struck, velocity, 0.3, strum, 0.1);
    } else {
        playModelChord(recording, source.model, struck, 0.3, strum, random(), 0.1);
    }
    // The stream as the microphone delivers it, a capture period at a time, through the
    // listener that finds the onset and judges one window after it.
    StruckChordListener listener(Rate);
    listener.setStack(asked, false);
    std::vector<StruckChordListener::Struck> heard;
    double judging = 0;
    for (std::size_t at = 0; at < recording.samples.size() && heard.empty(); at += 256) {
        const std::size_t n = std::min<std::size_t>(256, recording.samples.size() - at);
        const double start = threadSeconds();
        listener.feed(std::span<const float>(recording.samples).subspan(at, n), heard);
        judging = 1000 * (threadSeconds() - start);
    }
    if (heard.empty()) {
        ++tally.unheard;
        return ChordVerdict{std::vector<bool>(asked.size(), false), -1};
    }
    tally.computeMs.push_back(judging);
    const auto sound = recording.notes.back().soundFrame;
    tally.verdictMs.push_back(1000.0 * double(heard.front().verdictFrame - sound) / Rate + judging);
    return heard.front().verdict;
}

void describe(const char* what, const Source& source, const std::vector<int>& struck,
              const std::vector<int>& asked, const ChordVerdict& v) {
    if (!verbose) {
        return;
    }
    std::printf("  %s %s: struck", source.name, what);
    for (int n : struck) {
        std::printf(" %d", n);
    }
    std::printf(", asked");
    for (std::size_t i = 0; i < asked.size(); ++i) {
        std::printf(" %d%s", asked[i], v.present[i] ? "+" : "-");
    }
    std::printf(", extra %d\n", v.extraNote);
}

// Each stack struck right, with one note left out, and with one note's key a semitone or a
// whole tone off.
Tally judgeSource(const Source& source, int perFamily, bool low) {
    Tally tally;
    std::mt19937 random(source.development ? 11 : 23);
    for (StackFamily family : {StackFamily::Interval, StackFamily::Triad, StackFamily::Seventh}) {
        for (const std::vector<int>& stack :
             stacksToStrike(family, perFamily * 3, source.lowest, source.highest,
                            source.development ? 1 : 2)) {
            if ((stack.front() < 48) != low) {
                continue;
            }
            const ChordVerdict right = strikeAndJudge(source, stack, stack, random, tally);
            ++tally.right;
            tally.rightComplete += right.complete();
            tally.rightFalseExtra += right.extraNote >= 0;
            if (!right.complete()) {
                describe("right", source, stack, stack, right);
            }
            const std::size_t which =
                std::uniform_int_distribution<std::size_t>(0, stack.size() - 1)(random);
            std::vector<int> without = stack;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(which));
            const ChordVerdict missing = strikeAndJudge(source, without, stack, random, tally);
            ++tally.missing;
            tally.missingCaught += !missing.complete();
            tally.missingClaimed += missing.present[which];
            if (missing.complete() || missing.present[which]) {
                describe("missing", source, without, stack, missing);
            }
            std::vector<int> offKey = stack;
            for (int step : {1, -1, 2, -2}) {
                const int key = stack[which] + step;
                const bool clash = std::any_of(stack.begin(), stack.end(),
                                               [&](int n) { return (n - key) % 12 == 0; });
                if (!clash) {
                    offKey[which] = key;
                    break;
                }
            }
            const ChordVerdict wrong = strikeAndJudge(source, offKey, stack, random, tally);
            ++tally.wrong;
            tally.wrongCaught += !wrong.complete();
            tally.wrongExtra += wrong.extraNote >= 0;
            if (wrong.complete()) {
                describe("wrong", source, offKey, stack, wrong);
            }
        }
    }
    return tally;
}

void row(const char* name, const Tally& t, const char* lows) {
    const auto pct = [](int a, int b) { return b ? 100.0 * a / b : 0.0; };
    std::printf(
        "| %-28s | %-4s | %4d | %6.2f %% | %3d | %6.2f %% | %3d | %6.2f %% | %6.2f %% | %3d | "
        "%5.1f "
        "/ %5.1f |\n",
        name, lows, t.right, pct(t.rightComplete, t.right), t.rightFalseExtra,
        pct(t.missingCaught, t.missing), t.missingClaimed, pct(t.wrongCaught, t.wrong),
        pct(t.wrongExtra, t.wrong), t.unheard, percentile(t.verdictMs, 0.5),
        percentile(t.verdictMs, 0.99));
}

void strikes(int perFamily, const char* fluidr3) {
    std::string error;
    auto tim = GmRenderer::load("/usr/share/sounds/sf2/TimGM6mb.sf2", Rate, error);
    std::unique_ptr<GmRenderer> fr3;
    if (fluidr3 != nullptr) {
        fr3 = GmRenderer::load(fluidr3, Rate, error);
    }
    std::vector<Source> sources;
    if (tim) {
        sources.push_back({"TimGM6mb piano", true, tim.get(), 0, {}, 36, 85, 0});
        sources.push_back({"TimGM6mb nylon guitar", true, tim.get(), 24, {}, 40, 76, 12});
        sources.push_back({"TimGM6mb steel guitar", true, tim.get(), 25, {}, 40, 76, 12});
    } else {
        std::printf("development set: %s\n", error.c_str());
    }
    sources.push_back({"model piano", false, nullptr, 0, ChordModel::Piano, 36, 85, 0});
    sources.push_back({"model guitar", false, nullptr, 0, ChordModel::Guitar, 40, 76, 15});
    if (fr3) {
        sources.push_back({"FluidR3_GM piano", false, fr3.get(), 0, {}, 36, 85, 0});
        sources.push_back({"FluidR3_GM nylon guitar", false, fr3.get(), 24, {}, 40, 76, 12});
        sources.push_back({"FluidR3_GM steel guitar", false, fr3.get(), 25, {}, 40, 76, 12});
    }
    std::printf(
        "| source | MIDI | right chords | judged complete | extra claimed | missing note caught "
        "| missing claimed present | wrong key caught | wrong key named | no onset found | onset "
        "to verdict, median / p99 (ms) |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
    Tally set[2][2];  // [held out][low]
    Tally all[2];     // [low]
    for (const Source& source : sources) {
        for (bool low : {false, true}) {
            const Tally t = judgeSource(source, perFamily, low);
            row(source.name, t, low ? "< 48" : ">= 48");
            set[!source.development][low].add(t);
            all[low].add(t);
        }
    }
    for (bool heldOut : {false, true}) {
        for (bool low : {false, true}) {
            row(heldOut ? "held-out sets, all" : "development set, all", set[heldOut][low],
                low ? "< 48" : ">= 48");
        }
    }
    std::printf(
        "\nstruck chord, the sound's onset to the verdict, all sets (ms): MIDI >= 48 median %.1f, "
        "p99 %.1f (window %.0f; judging median %.2f, p99 %.2f); MIDI < 48 median %.1f, p99 %.1f "
        "(window %.0f)\n",
        percentile(all[0].verdictMs, 0.5), percentile(all[0].verdictMs, 0.99), chordWindowMs(48),
        percentile(all[0].computeMs, 0.5), percentile(all[0].computeMs, 0.99),
        percentile(all[1].verdictMs, 0.5), percentile(all[1].verdictMs, 0.99), chordWindowMs(36));
}

// The rule of a MIDI chord: the keys of a seventh chord pressed in some order, the verdict
// after the last.
void midiChords() {
    std::vector<double> micros;
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        std::vector<int> keys{55, 59, 62, 65};
        std::shuffle(keys.begin(), keys.end(), random);
        StackAnswer answer({55, 59, 62, 65});
        for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
            answer.keyDown(keys[k]);
        }
        const auto start = std::chrono::steady_clock::now();
        const StackVerdict verdict = answer.keyDown(keys.back());
        const auto end = std::chrono::steady_clock::now();
        if (verdict != StackVerdict::Right) {
            std::printf("MIDI chord: not right\n");
        }
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::printf(
        "MIDI chord, last key to verdict, the rule alone (us): median %.3f, p99 %.3f (goal: the "
        "frame within 10 ms)\n",
        percentile(micros, 0.5), percentile(micros, 0.99));
}

// Choosing the next stack, as each right answer does before its frame: seventh chords in the
// large treble range, in random accidentals (the most stacks to choose from).
void choosing() {
    SeededRandom random(9);
    std::vector<int> treble;
    for (int d = 12; d <= 28; ++d) {
        treble.push_back(d);
    }
    const StackSettings settings{StackFamily::Seventh, treble, "Tillfälliga förtecken", 36, 85};
    std::vector<double> micros;
    std::vector<Pitch> previous;
    for (int i = 0; i < 2000; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto choice = chooseStack(random, settings, previous);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        previous = choice->notes;
    }
    std::printf(
        "choosing the next stack, seventh chords, random accidentals (us): median %.1f, "
        "p99 %.1f\n",
        percentile(micros, 0.5), percentile(micros, 0.99));
}

// A four-note stack with accidentals laid out and drawn onto a display list, beside a single
// note with its sharp as the staff draws it, in turns.
class BenchList : public DisplayList {
  protected:
    Area drawingAreaInPixels() const override { return {0, 0, 790, 565}; }
};

void drawing() {
    BenchList list;
    Staff staff(list);
    const char* key = "Gb-dur  Eb-moll  (6 b)";
    const std::vector<StackHead> heads{
        {3, Sign::Sharp}, {5, Sign::Flat}, {6, Sign::Natural}, {8, Sign::Sharp}};
    std::vector<double> single, layout, stack;
    for (int i = 0; i < 20000; ++i) {
        auto a = std::chrono::steady_clock::now();
        staff.Rita_Notrader_Förtecken(key, Clef::Treble);
        staff.RitaEnNot(5, 1, LargeRangeSize);
        auto b = std::chrono::steady_clock::now();
        single.push_back(std::chrono::duration<double, std::micro>(b - a).count());
        a = std::chrono::steady_clock::now();
        staff.Rita_Notrader_Förtecken(key, Clef::Treble);
        const StackLayout placed = layoutStack(heads);
        b = std::chrono::steady_clock::now();
        drawStack(list, staff.NoteX + staff.KeySignatureCount * staff.KeySignatureSpacing, heads,
                  placed);
        const auto c = std::chrono::steady_clock::now();
        layout.push_back(std::chrono::duration<double, std::micro>(b - a).count());
        stack.push_back(std::chrono::duration<double, std::micro>(c - a).count());
    }
    std::printf(
        "staff with six flats and a note, onto the display list (us, median / p99): a single note "
        "with its sharp %.3f / %.3f; a four-note stack with four signs %.3f / %.3f, of which "
        "staff and layout %.3f / %.3f\n",
        percentile(single, 0.5), percentile(single, 0.99), percentile(stack, 0.5),
        percentile(stack, 0.99), percentile(layout, 0.5), percentile(layout, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    int perFamily = 40;
    const char* fluidr3 = nullptr;
    bool strike = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0) {
            verbose = true;
        } else if (std::strcmp(argv[i], "--chords") == 0 && i + 1 < argc) {
            perFamily = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-strikes") == 0) {
            strike = false;
        } else {
            fluidr3 = argv[i];
        }
    }
    if (strike) {
        strikes(perFamily, fluidr3);
    }
    midiChords();
    choosing();
    drawing();
    return 0;
}
