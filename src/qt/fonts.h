#pragma once

// The sans font the window's controls and the answer panel's names are drawn in.

#include <QFont>
#include <thread>

namespace melvanda {

inline constexpr const char* ControlFontFamily = "Liberation Sans";

// The control font at `points`. Its narrow widths are what the layout was made for: a wider
// font clips captions. Where the system does not have it, the first call loads the copy built
// into the program, so a system that has it pays nothing for the copy.
QFont controlFont(double points, bool bold = false);

// Whether the built-in copy was loaded, because the system's font configuration gave another
// family for the control font.
bool builtInControlFontLoaded();

// Reads the system's font configuration on a thread of its own while the toolkit starts. The
// first text the window measures needs it, and reading it (a few dozen XML files, some 6 ms
// here) takes about as long as the toolkit's own start-up, beside which it can run. Make one
// before the QApplication and wait() before the first font is used; the font library is safe
// to initialise from two threads at once, so the toolkit asking early costs only the overlap.
class FontConfigurationReader {
  public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    void wait();

  private:
    std::thread thread_;
};

}  // namespace melvanda
