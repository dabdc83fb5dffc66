#pragma once

// Loading of the clef pictures by bare file name, from files or the program's own copies.

#include <iosfwd>
#include <string>
#include <vector>

#include "services/pictures.h"

namespace melvanda {

// Looks a name up in the working directory first, then in each data directory, then among the
// pictures compiled into the program. A name found nowhere (or only in unreadable files) costs
// one line on the log naming the file and every place tried; it never stops the program.
class FilePictureLoader : public PictureLoader {
  public:
    // The installed data directory and share/melvanda beside the executable's bin directory.
    static std::vector<std::string> defaultDataDirectories();

    explicit FilePictureLoader(std::vector<std::string> dataDirectories = defaultDataDirectories(),
                               bool builtIn = true, std::ostream* log = nullptr);
    std::shared_ptr<const Picture> load(std::string_view name) override;

  private:
    std::vector<std::string> dataDirectories_;
    bool builtIn_;
    std::ostream* log_;
};

}  // namespace melvanda
