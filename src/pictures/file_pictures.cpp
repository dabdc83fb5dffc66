#include "pictures/file_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <filesystem>
#include <iostream>

#include "pictures/gif.h"
#include "system/regular_file.h"

namespace melvanda {

namespace {

std::shared_ptr<const Picture> decode(const std::vector<unsigned char>& bytes, std::string origin,
                                      std::string& error) {
    if (auto gif = decodeGif(bytes, error)) {
        gif->origin = std::move(origin);
        return std::make_shared<Picture>(std::move(*gif));
    }
    // Not a GIF after all (a teacher's picture saved in another format under the same name):
    // the toolkit's image plugins may still know it.
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (image.isNull()) {
        // Neither reader knows it: say what the GIF reader found, unless it was no GIF at all.
        if (error == "is not a GIF picture") {
            error = "is not a picture";
        }
        return nullptr;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto picture = std::make_shared<Picture>();
    picture->width = image.width();
    picture->height = image.height();
    picture->origin = std::move(origin);
    picture->pixels.resize(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(row, row + image.width(),
                  picture->pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width());
    }
    return picture;
}

// The copies compiled into the program come from the toolkit's resources, which are memory.
RegularFile readBuiltIn(std::string_view name) {
    QFile file(QStringLiteral(":/") + QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (!file.open(QIODevice::ReadOnly)) {
        return {RegularFile::Status::Missing, {}, "is not built into the program"};
    }
    const QByteArray bytes = file.readAll();
    return {RegularFile::Status::Read, {bytes.begin(), bytes.end()}, {}};
}

}  // namespace

std::vector<std::string> FilePictureLoader::defaultDataDirectories() {
    std::vector<std::string> dirs{MELVANDA_DATADIR};
    if (QCoreApplication::instance() != nullptr) {
        const QString besideBinary =
            QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/melvanda");
        const std::string clean = QDir::cleanPath(besideBinary).toStdString();
        if (clean != dirs.front()) {
            dirs.push_back(clean);
        }
    }
    return dirs;
}

FilePictureLoader::FilePictureLoader(std::vector<std::string> dataDirectories, bool builtIn,
                                     std::ostream* log)
    : dataDirectories_(std::move(dataDirectories)),
      builtIn_(builtIn),
      log_(log ? log : &std::cerr) {}

std::shared_ptr<const Picture> FilePictureLoader::load(std::string_view name) {
    namespace fs = std::filesystem;
    struct Place {
        std::string path;   // empty for the built-in copy
        std::string where;  // as the log names the place
    };
    std::vector<Place> places;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    places.push_back({(here / name).string(), "the working directory"});
    for (const std::string& dir : dataDirectories_) {
        places.push_back({(fs::path(dir) / name).string(), dir});
    }
    if (builtIn_) {
        places.push_back({{}, "the copy built into the program"});
    }
    // Files that are there but cannot be used, each reported once a later place has served, or
    // in the one line that says nothing served.
    std::vector<std::string> refused;
    std::vector<std::string> tried;
    for (const Place& place : places) {
        RegularFile file = place.path.empty() ? readBuiltIn(name)
                                              : readRegularFile(place.path, MaxPictureFileBytes);
        std::string reason = std::move(file.reason);
        if (file.status == RegularFile::Status::Missing) {
            tried.push_back(place.where + " (missing)");
            continue;
        }
        const std::string origin = place.path.empty() ? ":/" + std::string(name) : place.path;
        if (file.status == RegularFile::Status::Read) {
            if (auto picture = decode(file.bytes, origin, reason)) {
                for (const std::string& file : refused) {
                    report("melvanda: the picture file " + file + "; using " +
                           (place.path.empty() ? place.where : place.path) + " instead");
                }
                return picture;
            }
        }
        refused.push_back(origin + " " + reason);
        tried.push_back(place.where + " (" + refused.back() + ")");
    }
    std::string line = "melvanda: cannot load the picture \"" + std::string(name) + "\"; tried ";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        line += (i ? ", " : "") + tried[i];
    }
    report(line + "; going on without it");
    return nullptr;
}

void FilePictureLoader::report(const std::string& line) {
    // A picture is looked up again on every change of clef; what was said is not repeated.
    if (reported_.insert(line).second) {
        *log_ << line << '\n';
    }
}

}  // namespace melvanda
