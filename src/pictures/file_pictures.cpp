#include "pictures/file_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <iostream>

#include "pictures/gif.h"
#include "qt/strings.h"

namespace melvanda {

namespace {

std::shared_ptr<const Picture> decode(const QString& path, std::string origin) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    std::string error;
    if (auto gif = decodeGif({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size())},
                             error)) {
        gif->origin = std::move(origin);
        return std::make_shared<Picture>(std::move(*gif));
    }
    // Not a GIF after all (a teacher's picture saved in another format under the same name):
    // the toolkit's image plugins may still know it.
    QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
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
    const QString file = qs(name);
    std::vector<std::string> tried;
    std::vector<std::pair<QString, std::string>> places;
    places.emplace_back(QDir::current().absoluteFilePath(file), "the working directory");
    for (const std::string& dir : dataDirectories_) {
        places.emplace_back(QDir(QString::fromStdString(dir)).absoluteFilePath(file), dir);
    }
    if (builtIn_) {
        places.emplace_back(QStringLiteral(":/") + file, "the copy built into the program");
    }
    for (const auto& [path, where] : places) {
        if (!QFileInfo::exists(path)) {
            tried.push_back(where + " (missing)");
            continue;
        }
        if (auto picture = decode(path, path.toStdString())) {
            return picture;
        }
        tried.push_back(where + " (unreadable)");
    }
    std::string line = "melvanda: cannot load the picture \"" + std::string(name) + "\"; tried ";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        line += (i ? ", " : "") + tried[i];
    }
    *log_ << line << "; going on without it\n";
    return nullptr;
}

}  // namespace melvanda
