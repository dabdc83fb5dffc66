// Draws the two clef pictures and the window icon as PNG files.
//
//   make_clefs <emmentaler-20.otf> <output directory>
//
// writes G-Klav.png, F-Klav.png and melvanda.png there; make-clefs.sh turns the clefs into GIFs.
// The clef pictures are shown unscaled at the main window's top-left corner, under a staff whose
// lines run at y 1000..2600 twips from x 4000 twips, 15 twips to a pixel, with the first
// key-signature sign at x 5700 twips. Each clef is a glyph of the Emmentaler font, scaled so that
// its staff space matches ours and placed with its origin on its own line.

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <cstdio>

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr int kPictureWidth = 368;
constexpr int kPictureHeight = 226;
constexpr double kStaffSpaceTwips = 400.0;
constexpr double kGLineTwips = 2200.0;  // fourth line from the top
constexpr double kFLineTwips = 1400.0;  // second line from the top
// Halfway between the staff's left end (266.7 px) and the first key-signature sign (380 px),
// nudged a little left so the widest clef keeps clear of the sign.
constexpr double kClefCentreX = 316.0;

// Emmentaler: 1000 units per em and four staff spaces to the em (a staff space is 250 units).
constexpr double kFontPixelSize = 4.0 * kStaffSpaceTwips / kTwipsPerPixel;

const QColor kClefColour(0, 0, 255);

QPainterPath glyphPath(const QRawFont& font, char32_t codePoint) {
    const QString text = QString::fromUcs4(&codePoint, 1);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    if (glyphs.size() != 1 || glyphs.front() == 0) {
        return {};
    }
    return font.pathForGlyph(glyphs.front());
}

bool drawClef(const QRawFont& font, char32_t codePoint, double lineTwips, const QString& file) {
    const QPainterPath glyph = glyphPath(font, codePoint);
    if (glyph.isEmpty()) {
        std::fprintf(stderr, "make_clefs: the font has no glyph U+%04X\n",
                     static_cast<unsigned>(codePoint));
        return false;
    }
    // The glyph's origin is on the clef's line; only the horizontal place is ours to choose.
    const QRectF box = glyph.boundingRect();
    const double originX = kClefCentreX - box.center().x();
    const double originY = lineTwips / kTwipsPerPixel;

    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // Antialiasing would add shades of blue; the picture must have exactly two colours.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kClefColour);
        painter.translate(originX, originY);
        painter.drawPath(glyph);
    }
    const QRectF placed = box.translated(originX, originY);
    std::printf("%s: clef spans x %.1f..%.1f, y %.1f..%.1f px; origin (%.2f, %.2f)\n",
                qPrintable(QFileInfo(file).fileName()), placed.left(), placed.right(), placed.top(),
                placed.bottom(), originX, originY);
    if (!picture.save(file, "PNG")) {
        std::fprintf(stderr, "make_clefs: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// A 32 x 32 icon: a five-line staff with three black notes climbing it.
bool drawIcon(const QString& file) {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1));
        constexpr int kTopLine = 6;
        constexpr int kSpace = 5;
        for (int line = 0; line < 5; ++line) {
            const int y = kTopLine + kSpace * line;
            painter.drawLine(1, y, 30, y);
        }
        // F, A and C in the three lower spaces, a rising triad. A space's middle lies half a
        // pixel below the middle of the rows between its two lines.
        const double spaceMiddle[] = {kTopLine + 3 * kSpace + 3.0, kTopLine + 2 * kSpace + 3.0,
                                      kTopLine + kSpace + 3.0};
        const double headX[] = {7.0, 16.0, 25.0};
        for (int i = 0; i < 3; ++i) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.translate(headX[i], spaceMiddle[i]);
            painter.rotate(-20.0);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPointF(0, 0), 3.8, 2.7);
            painter.restore();
            // Stem up from the head's right side, a crisp column of two and a half spaces.
            const int stemX = static_cast<int>(headX[i]) + 3;
            const int stemBottom = static_cast<int>(spaceMiddle[i]);
            painter.fillRect(QRect(stemX, stemBottom - 13, 1, 13), Qt::black);
        }
    }
    if (!icon.save(file, "PNG")) {
        std::fprintf(stderr, "make_clefs: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // QRawFont needs a GUI application, but no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_clefs <emmentaler-20.otf> <output directory>\n");
        return 2;
    }
    const QString fontFile = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    if (!QFile::exists(fontFile)) {
        std::fprintf(stderr, "make_clefs: no font file %s\n", argv[1]);
        return 1;
    }
    const QRawFont font(fontFile, kFontPixelSize);
    if (!font.isValid()) {
        std::fprintf(stderr, "make_clefs: %s is not a font Qt can read\n", argv[1]);
        return 1;
    }
    if (font.unitsPerEm() != 1000) {
        std::fprintf(stderr, "make_clefs: expected 1000 units per em, the font has %g\n",
                     font.unitsPerEm());
        return 1;
    }
    const bool ok = drawClef(font, 0xE085, kGLineTwips, outDir + "/G-Klav.png") &&
                    drawClef(font, 0xE083, kFLineTwips, outDir + "/F-Klav.png") &&
                    drawIcon(outDir + "/melvanda.png");
    return ok ? 0 : 1;
}
