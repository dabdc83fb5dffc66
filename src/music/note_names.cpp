#include "music/note_names.h"

#include <array>
#include <string_view>

namespace melvanda {

namespace {

constexpr std::array<std::string_view, 7> SwedishLetters{"C", "D", "E", "F", "G", "A", "H"};
constexpr std::array<std::string_view, 7> EnglishLetters{"C", "D", "E", "F", "G", "A", "B"};
constexpr std::array<std::string_view, 7> Syllables{"do", "re", "mi", "fa", "sol", "la", "si"};

// Swedish adds "iss" for a sharp and "ess" for a flat, with the vowels' own contractions (Ess,
// Ass) and H flat named B.
std::string swedish(int step, int alteration) {
    const std::string letter(SwedishLetters[static_cast<std::size_t>(step)]);
    if (alteration >= 0) {
        std::string name = letter;
        for (int i = 0; i < alteration; ++i) {
            name += "iss";
        }
        return name;
    }
    // The first flat: E and A contract to Ess and Ass, H flat is B; each further flat adds "ess".
    std::string name = step == 6 ? "B" : step == 2 || step == 5 ? letter + "ss" : letter + "ess";
    for (int i = 1; i < -alteration; ++i) {
        name += "ess";
    }
    return name;
}

std::string signs(int alteration) {
    return alteration > 0 ? std::string(static_cast<std::size_t>(alteration), '#')
                          : std::string(static_cast<std::size_t>(-alteration), 'b');
}

}  // namespace

std::string noteName(int step, int alteration, NameStyle style) {
    step = ((step % 7) + 7) % 7;
    switch (style) {
        case NameStyle::English:
            return std::string(EnglishLetters[static_cast<std::size_t>(step)]) + signs(alteration);
        case NameStyle::FixedDo:
            return std::string(Syllables[static_cast<std::size_t>(step)]) + signs(alteration);
        case NameStyle::Swedish:
            break;
    }
    return swedish(step, alteration);
}

std::string noteNameInOctave(int step, int alteration, int octave, NameStyle style) {
    return noteName(step, alteration, style) +
           std::to_string(style == NameStyle::English ? octave + 2 : octave);
}

}  // namespace melvanda
