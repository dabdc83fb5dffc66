// A note's MIDI pitch and the names of the clefs, for the general form of music/pitch.h.

#include "music/pitch.h"

#include <array>

namespace melvanda {

int Pitch::midi() const {
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    return 36 + 12 * octave() + semitones[static_cast<std::size_t>(step())] + alteration;
}

std::string_view clefName(Clef clef) {
    return clefChoiceName(static_cast<ClefChoice>(clef));
}

std::string_view clefNoun(Clef clef) {
    static constexpr std::array<std::string_view, 5> nouns{
        "diskantklav", "basklav", "altklav", "tenorklav", "diskantklav en oktav lägre"};
    return nouns[static_cast<std::size_t>(clef)];
}

std::string_view clefChoiceName(ClefChoice choice) {
    static constexpr std::array<std::string_view, ClefChoices> names{
        "Diskant", "Bas", "Alt", "Tenor", "Diskant en oktav lägre", "Ackolad"};
    return names[static_cast<std::size_t>(choice)];
}

}  // namespace melvanda
