// Draws the clef pictures, the grand staff's brace and the program's icon.
//
//   make_clefs <emmentaler-20.otf> <emmentaler-brace.otf> <output directory>
//
// writes G-Klav.png, F-Klav.png, Alt-Klav.png, Tenor-Klav.png, G8-Klav.png and Klammer.png there,
// the icon as melvanda.svg and as melvanda-N.png at N = 16, 32, 48, 64, 128 and 256 pixels;
// make-clefs.sh turns the clefs and the brace into GIFs.
// The clef pictures are shown unscaled at the main window's top-left corner, under a staff whose
// lines run at y 1000..2600 twips from x 4000 twips, 15 twips to a pixel, with the first
// key-signature sign at x 5700 twips (and, scaled, at the grand staff's and the note chooser's
// places). Each clef is a glyph of the Emmentaler font, scaled so that its staff space matches
// ours and placed with its origin on its own line: the G clef's on the second line from the
// bottom, the F clef's on the fourth, the C clef's on the middle line (alto) or the fourth
// (tenor). The octave-lower treble clef has the font's figure 8, small, under its tail. The
// brace is the glyph of the brace font as tall as the window's grand staff, whose treble staff's
// top line is at y 800 twips and whose bass staff's bottom line is at 2880.

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr int kPictureWidth = 368;
constexpr int kPictureHeight = 226;
constexpr double kStaffSpaceTwips = 400.0;
constexpr double kGLineTwips = 2200.0;      // fourth line from the top
constexpr double kFLineTwips = 1400.0;      // second line from the top
constexpr double kAltoLineTwips = 1800.0;   // the middle line
constexpr double kTenorLineTwips = 1400.0;  // second line from the top
// The octave-lower treble clef's picture reaches down to the answer panel, for its 8.
constexpr int kOctavePictureHeight = 244;
// The brace: its picture's top-left corner at (3600, 740) twips, as the program places it
// (staff/staff.h, BraceTopLeft), spanning the grand staff's y 800..2880 twips, its right edge
// 100 twips left of the staves' line at x 4000.
constexpr double kBraceLeftTwips = 3600.0;
constexpr double kBraceTopTwips = 740.0;
constexpr double kBraceFromTwips = 800.0;
constexpr double kBraceToTwips = 2880.0;
constexpr double kBraceRightTwips = 3900.0;
constexpr int kBraceWidth = 24;
constexpr int kBraceHeight = 148;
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

// `octave`: the small figure 8 centred under the clef, a gap below its lowest point.
bool drawClef(const QRawFont& font, char32_t codePoint, double lineTwips, const QString& file,
              bool octave = false) {
    const QPainterPath glyph = glyphPath(font, codePoint);
    const QPainterPath eight = glyphPath(font, U'8');
    if (glyph.isEmpty() || (octave && eight.isEmpty())) {
        std::fprintf(stderr, "make_clefs: the font has no glyph U+%04X\n",
                     static_cast<unsigned>(glyph.isEmpty() ? codePoint : U'8'));
        return false;
    }
    // The glyph's origin is on the clef's line; only the horizontal place is ours to choose.
    const QRectF box = glyph.boundingRect();
    const double originX = kClefCentreX - box.center().x();
    const double originY = lineTwips / kTwipsPerPixel;

    QImage picture(kPictureWidth, octave ? kOctavePictureHeight : kPictureHeight,
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        // Antialiasing would add shades of blue; the picture must have exactly two colours.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kClefColour);
        painter.save();
        painter.translate(originX, originY);
        painter.drawPath(glyph);
        painter.restore();
        if (octave) {
            // As tall as the room under the tail allows, about two thirds of a staff space.
            const QRectF figure = eight.boundingRect();
            const double top = box.bottom() + originY + 2;
            const double scale = (kOctavePictureHeight - 1 - top) / figure.height();
            painter.translate(kClefCentreX - figure.center().x() * scale,
                              top - figure.top() * scale);
            painter.scale(scale, scale);
            painter.drawPath(eight);
        }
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

// The brace of the grand staff: of the brace font's glyphs, which grow in height one to the
// next, the one nearest the grand staff's height, scaled to it exactly.
bool drawBrace(const QString& braceFont, const QString& file) {
    const double height = (kBraceToTwips - kBraceFromTwips) / kTwipsPerPixel;
    const QRawFont font(braceFont, kFontPixelSize);
    if (!font.isValid()) {
        std::fprintf(stderr, "make_clefs: %s is not a font Qt can read\n", qPrintable(braceFont));
        return false;
    }
    QPainterPath best;
    for (char32_t c = 0xE000; c < 0xE240; ++c) {
        const QPainterPath path = glyphPath(font, c);
        if (!path.isEmpty() &&
            (best.isEmpty() || std::abs(path.boundingRect().height() - height) <
                                   std::abs(best.boundingRect().height() - height))) {
            best = path;
        }
    }
    if (best.isEmpty()) {
        std::fprintf(stderr, "make_clefs: the brace font has no braces\n");
        return false;
    }
    const QRectF box = best.boundingRect();
    const double scale = height / box.height();
    QImage picture(kBraceWidth, kBraceHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kClefColour);
        painter.translate(
            (kBraceRightTwips - kBraceLeftTwips) / kTwipsPerPixel - box.right() * scale,
            (kBraceFromTwips - kBraceTopTwips) / kTwipsPerPixel - box.top() * scale);
        painter.scale(scale, scale);
        painter.drawPath(best);
    }
    std::printf("%s: brace %.1f x %.1f px\n", qPrintable(QFileInfo(file).fileName()),
                box.width() * scale, height);
    if (!picture.save(file, "PNG")) {
        std::fprintf(stderr, "make_clefs: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// The icon: a five-line staff with three black notes climbing it (F, A and C in the three lower
// spaces, a rising triad). It is designed on a 32 x 32 grid; each PNG size snaps the staff lines
// and stems to whole pixels so that they stay crisp, and the SVG is the design itself.
struct IconLayout {
    std::vector<QRectF> bars;  // staff lines and stems
    struct Head {
        QPointF centre;
        double rx, ry;
    };
    std::vector<Head> heads;
};

constexpr double kHeadAngle = -20.0;
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// size 0 gives the unsnapped design in its own 32-unit grid.
IconLayout iconLayout(int size) {
    constexpr double kDesign = 32.0;
    const bool design = size == 0;
    const double scale = design ? 1.0 : size / kDesign;
    // Staff space and line width in whole pixels; the design has a space of 5 and a line of 1.
    const double space = design ? 5.0 : std::max(3L, std::lround(5.0 * scale));
    const double line = design ? 1.0 : std::max(1L, std::lround(scale));
    const double top = design ? 6.0 : std::lround(6.0 * scale);
    const double left = design ? 1.0 : std::lround(scale);
    const double right = (design ? kDesign : size) - left;

    IconLayout layout;
    for (int i = 0; i < 5; ++i) {
        layout.bars.emplace_back(left, top + space * i, right - left, line);
    }
    // Heads in the spaces below the fourth, third and second lines; a space's middle lies half
    // way between the line above's lower edge and the line below's upper edge.
    const int spaceBelowLine[] = {3, 2, 1};
    const double headX[] = {7.0, 16.0, 25.0};
    const double stemLength = design ? 13.0 : std::lround(13.0 * space / 5.0);
    // Where a space is only two pixels high a round head in it is a grey smudge that joins the
    // lines around it: there the heads sit on the lines above instead (a rising triad all the
    // same), each a slanted three-pixel blob, evenly apart, its stem on its right column.
    const bool blobHeads = !design && space - line < 3;
    for (int i = 0; i < 3; ++i) {
        const double spaceTop = top + space * spaceBelowLine[i] + line;
        if (blobHeads) {
            const double blobLeft = std::floor(headX[0] * scale - 1.5) + i * std::lround(9 * scale);
            const double row = spaceTop - line;  // the line above the space
            layout.bars.emplace_back(blobLeft + 1, row - 1, 2, 1);
            layout.bars.emplace_back(blobLeft, row, 3, 1);
            layout.bars.emplace_back(blobLeft, row + 1, 2, 1);
            layout.bars.emplace_back(blobLeft + 2, row - 5, 1, 5);
            continue;
        }
        const double middle = spaceTop + (space - line) / 2.0;
        const double x = headX[i] * scale;
        layout.heads.push_back({QPointF(x, middle), 3.8 * space / 5.0, 2.7 * space / 5.0});
        // The stem rises from the head's right side, two and a half spaces and a little more.
        const double stemX = std::floor(x + 3.0 * space / 5.0 + (design ? 0.0 : 0.5));
        const double stemBottom = std::floor(middle);
        layout.bars.emplace_back(stemX, stemBottom - stemLength, line, stemLength);
    }
    return layout;
}

bool drawIcon(int size, const QString& file) {
    const IconLayout layout = iconLayout(size);
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        for (const QRectF& bar : layout.bars) {
            painter.fillRect(bar.toRect(), Qt::black);
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (const IconLayout::Head& head : layout.heads) {
            painter.save();
            painter.translate(head.centre);
            painter.rotate(kHeadAngle);
            painter.drawEllipse(QPointF(0, 0), head.rx, head.ry);
            painter.restore();
        }
    }
    if (!icon.save(file, "PNG")) {
        std::fprintf(stderr, "make_clefs: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

bool writeSvgIcon(const QString& file) {
    const IconLayout layout = iconLayout(0);
    QString svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
        "viewBox=\"0 0 32 32\">\n";
    for (const QRectF& bar : layout.bars) {
        svg += QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>\n")
                   .arg(bar.x())
                   .arg(bar.y())
                   .arg(bar.width())
                   .arg(bar.height());
    }
    for (const IconLayout::Head& head : layout.heads) {
        svg +=
            QString("  <ellipse rx=\"%1\" ry=\"%2\" transform=\"translate(%3 %4) rotate(%5)\"/>\n")
                .arg(head.rx)
                .arg(head.ry)
                .arg(head.centre.x())
                .arg(head.centre.y())
                .arg(kHeadAngle);
    }
    svg += "</svg>\n";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(svg.toUtf8()) < 0) {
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
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: make_clefs <emmentaler-20.otf> <emmentaler-brace.otf> <output "
                     "directory>\n");
        return 2;
    }
    const QString fontFile = QString::fromLocal8Bit(argv[1]);
    const QString braceFile = QString::fromLocal8Bit(argv[2]);
    const QString outDir = QString::fromLocal8Bit(argv[3]);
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
                    drawClef(font, 0xE07F, kAltoLineTwips, outDir + "/Alt-Klav.png") &&
                    drawClef(font, 0xE07F, kTenorLineTwips, outDir + "/Tenor-Klav.png") &&
                    drawClef(font, 0xE085, kGLineTwips, outDir + "/G8-Klav.png", true) &&
                    drawBrace(braceFile, outDir + "/Klammer.png") &&
                    writeSvgIcon(outDir + "/melvanda.svg");
    if (!ok) {
        return 1;
    }
    for (const int size : kIconSizes) {
        if (!drawIcon(size, QString("%1/melvanda-%2.png").arg(outDir).arg(size))) {
            return 1;
        }
    }
    return 0;
}
