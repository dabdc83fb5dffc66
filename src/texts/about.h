/*
 * Fixed texts of the program in Swedish: the window's title, the About box's title, the
 * instructions shown to the pupil, and the function that writes the About box's body.
 */
#pragma once

#include <string>
#include <string_view>

namespace melvanda {

inline constexpr std::string_view ProgramTitle = "MELVANDA";
inline constexpr std::string_view AboutTitle = "Om MELVANDA";

inline constexpr std::string_view InstructionText =
    "Klicka på Start-knappen. Därefter visas slumpmässigt det antal noter som förinställts. "
    "Svara efter varje visad not genom att klicka med musen på rätt tangent (eller notnamn). "
    "När övningen är klar, visas en meny med antal felaktiga svar, samt den tid som förbrukats "
    "under övningen.";

// The About box's text for a version and release date.
std::string aboutText(int major, int minor, int revision, std::string_view releaseDate);

}  // namespace melvanda
