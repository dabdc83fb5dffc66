#include "qt/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QResource>

#include <fontconfig/fontconfig.h>

namespace melvanda {

namespace {

bool loadedBuiltIn = false;

QFont describe(double points, bool bold) {
    QFont font(QString::fromLatin1(ControlFontFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Asks the font system once what the family resolves to, at the size the window uses most, so
// that the answer's font is the one the first frame draws with anyway. Only when it is another
// family are the built-in files read and added.
void provideFamily() {
    const QString family = QString::fromLatin1(ControlFontFamily);
    if (QFontInfo(describe(7.5, false)).family() == family) {
        return;
    }
    for (const char* file :
         {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
        // Read once: the copies are stored compressed, and a file opened by name would be
        // uncompressed twice.
        const QByteArray data = QResource(QString::fromLatin1(file)).uncompressedData();
        if (QFontDatabase::addApplicationFontFromData(data) >= 0) {
            loadedBuiltIn = true;
        }
    }
}

}  // namespace

QFont controlFont(double points, bool bold) {
    static const bool provided = (provideFamily(), true);
    (void)provided;
    return describe(points, bold);
}

bool builtInControlFontLoaded() {
    return loadedBuiltIn;
}

FontConfigurationReader::FontConfigurationReader() : thread_([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() {
    wait();
}

void FontConfigurationReader::wait() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace melvanda
