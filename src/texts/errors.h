#pragma once

// The operating system's reasons for a file that cannot be read or written, in the program's
// language: the toolkit and the C library give them in English, and the pupil is told them
// beside a Swedish sentence.

#include <string>

namespace melvanda {

// "disken är full" for ENOSPC, and so on; an error the program does not expect is named by its
// number.
std::string systemErrorText(int error);

}  // namespace melvanda
