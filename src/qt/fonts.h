#pragma once

// The sans font the window's controls and the answer panel's names are drawn in.

#include <QFont>

namespace melvanda {

inline constexpr const char* ControlFontFamily = "Liberation Sans";

// The control font at `points`. Its narrow widths are what the layout was made for: a wider
// font clips captions. Where the system does not have it, the first call loads the copy built
// into the program, so a system that has it pays nothing for the copy.
QFont controlFont(double points, bool bold = false);

// Whether the built-in copy was loaded, because the system's font configuration gave another
// family for the control font.
bool builtInControlFontLoaded();

}  // namespace melvanda
