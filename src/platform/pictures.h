#pragma once

// Loading of the clef pictures by bare file name.

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace melvanda {

class PictureLoader {
  public:
    virtual ~PictureLoader() = default;
    // The decoded picture, or null when it cannot be had from anywhere.
    virtual std::shared_ptr<const Picture> load(std::string_view name) = 0;
};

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

// Test double: hands out the pictures it was given and remembers what was asked for.
class FakePictureLoader : public PictureLoader {
  public:
    std::map<std::string, std::shared_ptr<const Picture>, std::less<>> pictures;
    std::vector<std::string> requests;
    std::shared_ptr<const Picture> load(std::string_view name) override;
};

}  // namespace melvanda
