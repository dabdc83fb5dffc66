#pragma once

// Loading of the clef pictures by bare file name, from files or the program's own copies.

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "services/pictures.h"

namespace melvanda {

// Pictures larger than this are refused unread. A clef picture is about a kilobyte; 8 MiB holds
// even an uncompressed 2048 x 1024 picture in 32 bits, far more than the clef's place on the
// staff shows, while reading it still costs only milliseconds at start-up.
inline constexpr std::uintmax_t MaxPictureFileBytes = 8u << 20;

// Looks a name up in the working directory first, then in each data directory, then among the
// pictures compiled into the program. Only regular files are read (a FIFO or a device under the
// name is refused unread). A file that is there but cannot be used costs one line naming it and
// why, and the place used instead; a name found nowhere costs one line naming every place tried
// and what was wrong in each. Each line is said once, and none ever stops the program.
class FilePictureLoader : public PictureLoader {
  public:
    // The installed data directory and share/melvanda beside the executable's bin directory.
    static std::vector<std::string> defaultDataDirectories();

    explicit FilePictureLoader(std::vector<std::string> dataDirectories = defaultDataDirectories(),
                               bool builtIn = true, std::ostream* log = nullptr);
    std::shared_ptr<const Picture> load(std::string_view name) override;

  private:
    void report(const std::string& line);

    std::vector<std::string> dataDirectories_;
    std::set<std::string> reported_;
    bool builtIn_;
    std::ostream* log_;
};

}  // namespace melvanda
