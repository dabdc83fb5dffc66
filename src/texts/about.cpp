#include "texts/about.h"

namespace melvanda {

std::string aboutText(int major, int minor, int revision, std::string_view releaseDate) {
    // The major number is written as "#" (nothing for 0); minor and revision always show a digit.
    const std::string majorText = major == 0 ? "" : std::to_string(major);
    std::string text;
    text += "PROGRAM FÖR TRÄNING AV MELVANDA\n";
    text += "Version: " + majorText + "." + std::to_string(minor) + "." + std::to_string(revision) +
            "\n";
    text += "Datum:     " + std::string(releaseDate) + "\n\n";
    text += "Detta program är utvecklat av:\n\r\n";
    text += "SOLLVARDA\n\n";
    text += "Vid frågor eller synpunkter angående detta program,\n";
    text += "kontakta Harrskog\n\n";
    text += "E-post:       melvanda@example.com\n";
    text += "Telefon:     08-465 004 00\n\n";
    return text;
}

}  // namespace melvanda
