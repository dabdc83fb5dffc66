// Choosing a stack of notes: the stacks a range, key and keyboard allow, drawn by kind and then
// by stack.

#include "exercise/stack_selection.h"

#include <algorithm>

#include "music/tables.h"
#include "services/random.h"

namespace melvanda {

namespace {

// The alteration the key signature gives a letter step (0 = C .. 6 = H).
int signatureAlteration(const Key& key, int step) {
    const char letter = NoteLetters[static_cast<std::size_t>(step)];
    return key.letters.find(letter) != std::string_view::npos ? key.accidental() : 0;
}

// The step of the major key's tonic: each sharp moves it a fifth up, each flat a fifth down.
int tonicStep(const Key& key) {
    if (key.kind == KeyKind::Sharps) {
        return (4 * key.signs) % 7;
    }
    if (key.kind == KeyKind::Flats) {
        return (3 * key.signs) % 7;
    }
    return 0;
}

// Whether a note belongs to the key: its scale's, or for a chord the relative minor's raised
// seventh (the major key's fifth degree raised). Any note with at most one sign in the random
// mode. Double sharps and flats never come: the staff has no sign for them.
bool inKey(const Key& key, const Pitch& note, bool chord) {
    if (note.alteration < -1 || note.alteration > 1) {
        return false;
    }
    if (key.kind == KeyKind::RandomAccidentals) {
        return true;
    }
    const int step = stepOf(note);
    const int scale = signatureAlteration(key, step);
    const int raisedSeventh = (tonicStep(key) + 4) % 7;
    return note.alteration == scale ||
           (chord && step == raisedSeventh && note.alteration == scale + 1);
}

std::vector<int> keysOf(const std::vector<Pitch>& notes) {
    std::vector<int> keys;
    for (const Pitch& p : notes) {
        keys.push_back(midiOf(p));
    }
    return keys;
}

// Int(n * r): uniform over 0..n-1, or by weights.
std::size_t pick(RandomSource& random, const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) {
        total += w;
    }
    double r = random.next() * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0 && r < weights[i]) {
            return i;
        }
        r -= weights[i];
    }
    // Rounding at the very top: the last with any weight.
    std::size_t last = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] > 0) {
            last = i;
        }
    }
    return last;
}

}  // namespace

Sign signInKey(const Pitch& note, std::string_view keyText) {
    const Key key = keyFromText(keyText);
    const int signature =
        key.kind == KeyKind::RandomAccidentals ? 0 : signatureAlteration(key, stepOf(note));
    if (note.alteration == signature) {
        return Sign::None;
    }
    return note.alteration == 0 ? Sign::Natural : note.alteration > 0 ? Sign::Sharp : Sign::Flat;
}

namespace {

// Calls `take(stack, notes, count)` for every stack the settings allow.
template <typename Take>
void forEachAllowed(const StackSettings& settings, Take take) {
    std::vector<int> range = settings.range;
    std::sort(range.begin(), range.end());
    if (range.empty()) {
        return;
    }
    const Key key = keyFromText(settings.keyText);
    const bool chord = settings.family != StackFamily::Interval;
    std::array<Pitch, 4> notes;
    for (StackKind kind : kindsOf(settings.family)) {
        for (int inversion = 0; inversion <= inversionsOf(kind); ++inversion) {
            // The root lies at most an octave below the lowest head.
            for (int root = range.front() - 7; root <= range.back(); ++root) {
                for (int alteration = -1; alteration <= 1; ++alteration) {
                    const Stack stack{kind, {root, alteration}, inversion};
                    const std::size_t count = notesOf(stack, notes);
                    const bool fits = std::all_of(
                        notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(count),
                        [&](const Pitch& p) {
                            const int midi = midiOf(p);
                            return midi >= settings.lowestKey && midi <= settings.highestKey &&
                                   inKey(key, p, chord) &&
                                   std::binary_search(range.begin(), range.end(), p.diatonic);
                        });
                    if (fits) {
                        take(stack, notes, count);
                    }
                }
            }
        }
    }
}

}  // namespace

std::vector<Stack> allowedStacks(const StackSettings& settings) {
    std::vector<Stack> stacks;
    forEachAllowed(settings, [&](const Stack& stack, const std::array<Pitch, 4>&, std::size_t) {
        stacks.push_back(stack);
    });
    return stacks;
}

std::optional<StackChoice> chooseStack(RandomSource& random, const StackSettings& settings,
                                       const std::vector<Pitch>& previous,
                                       const StackWeights* weights) {
    const std::span<const StackKind> kinds = kindsOf(settings.family);
    std::vector<std::vector<Stack>> byKind(kinds.size());
    forEachAllowed(
        settings, [&](const Stack& stack, const std::array<Pitch, 4>& notes, std::size_t count) {
            if (count == previous.size() &&
                std::equal(previous.begin(), previous.end(), notes.begin())) {
                return;
            }
            const auto at = std::find(kinds.begin(), kinds.end(), stack.kind) - kinds.begin();
            byKind[static_cast<std::size_t>(at)].push_back(stack);
        });
    std::vector<double> kindWeights;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const double weight =
            weights != nullptr ? weights->kinds[static_cast<std::size_t>(kinds[k])] : 1.0;
        kindWeights.push_back(byKind[k].empty() ? 0.0 : std::max(weight, 0.0));
    }
    if (std::none_of(kindWeights.begin(), kindWeights.end(), [](double w) { return w > 0; })) {
        // Weights of nothing but zeros leave every kind its share.
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            kindWeights[k] = byKind[k].empty() ? 0.0 : 1.0;
        }
        if (std::none_of(kindWeights.begin(), kindWeights.end(), [](double w) { return w > 0; })) {
            return std::nullopt;
        }
    }
    const std::vector<Stack>& stacks = byKind[pick(random, kindWeights)];
    std::vector<double> stackWeights;
    for (const Stack& stack : stacks) {
        double weight = 1.0;
        if (weights != nullptr && weights->note) {
            const std::vector<Pitch> notes = notesOf(stack);
            weight = 0;
            for (const Pitch& p : notes) {
                weight += weights->note(p) / static_cast<double>(notes.size());
            }
        }
        stackWeights.push_back(std::max(weight, 0.0));
    }
    if (std::none_of(stackWeights.begin(), stackWeights.end(), [](double w) { return w > 0; })) {
        std::fill(stackWeights.begin(), stackWeights.end(), 1.0);
    }
    StackChoice choice;
    choice.stack = stacks[pick(random, stackWeights)];
    choice.notes = notesOf(choice.stack);
    choice.keys = keysOf(choice.notes);
    for (const Pitch& p : choice.notes) {
        choice.signs.push_back(signInKey(p, settings.keyText));
    }
    return choice;
}

}  // namespace melvanda
