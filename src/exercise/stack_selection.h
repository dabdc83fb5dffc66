#pragma once

// The choice of each stack of notes an exercise of intervals, triads or seventh chords asks:
// every note within the range and on the keyboard, built from the key's scale (triads and
// seventh chords also from its relative minor's raised seventh, so that the minor key's
// dominant, augmented and diminished chords come too), or with random accidentals; never the
// same stack twice in a row. The signs drawn beside the heads follow from the key signature.

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "music/chords.h"
#include "staff/stack_layout.h"

namespace melvanda {

class RandomSource;

struct StackSettings {
    StackFamily family = StackFamily::Interval;
    // The diatonic indices a head may stand on (the range's staff positions in its clef).
    std::vector<int> range;
    std::string_view keyText;
    // The answer keyboard's lowest and highest MIDI keys.
    int lowestKey = 36;
    int highestKey = 85;
};

struct StackChoice {
    Stack stack;
    std::vector<Pitch> notes;  // lowest first
    std::vector<int> keys;     // their MIDI keys, lowest first
    std::vector<Sign> signs;   // the sign beside each head, given the key signature
};

// How much more often than its share a kind, and a stack with its notes, is drawn while the
// pupil practises what is hard for them; 1 is the normal share.
struct StackWeights {
    StackWeights() { kinds.fill(1.0); }
    std::array<double, StackKindCount> kinds;
    // A note's weight; a stack's is the mean of its notes'. Empty: every note 1.
    std::function<double(const Pitch&)> note;
};

// Every stack of the family the settings allow.
std::vector<Stack> allowedStacks(const StackSettings& settings);

// A kind of the family (each that has a stack other than `previous` equally likely, times its
// weight), then a stack of that kind (each equally likely, times its weight): exactly two random
// numbers. Nothing when the range holds no stack of the family.
std::optional<StackChoice> chooseStack(RandomSource& random, const StackSettings& settings,
                                       const std::vector<Pitch>& previous,
                                       const StackWeights* weights = nullptr);

// The sign drawn beside a note in a key: none where the key signature already says it.
Sign signInKey(const Pitch& note, std::string_view keyText);

}  // namespace melvanda
