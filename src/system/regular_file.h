#pragma once

// Reading a whole file that the program looks up by name in places a user controls, the working
// directory above all, where anything can stand under the expected name: a FIFO (opening it
// would wait for a writer, reading it for data), a device (/dev/zero never ends) or a file far
// larger than any the program wants.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace melvanda {

struct RegularFile {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::vector<unsigned char> bytes;  // the whole file, when read
    // Otherwise why not, in a few words fit to follow the file's name ("is not a regular file (a
    // FIFO)").
    std::string reason;
};

// The file's bytes, when `path` (or what a link leads to) is a regular file of at most `maxBytes`.
// Anything else is refused without reading it, and nothing opened here can block: no call waits
// for another process, and at most `maxBytes` + 1 bytes are read.
RegularFile readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace melvanda
