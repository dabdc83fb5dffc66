/*
 * Checks decodeGif against Qt's own GIF reader, pixel by pixel, and against damaged input.
 * fileBytes reads a whole file, and testData and programData build paths under the test and
 * program data directories. expectSameAsQt compares the decoder's width, height and pixels with
 * Qt's image of the same file. The other tests feed a foreign header, an oversized header, empty
 * input, every truncation and single-byte corruptions of a real picture, and accept only a refusal
 * or a picture whose pixel count matches its size.
 */
#include "pictures/gif.h"

#include <gtest/gtest.h>

#include <QImage>
#include <fstream>
#include <iterator>
#include <vector>

namespace melvanda {
namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads every byte through istreambuf_iterator. A missing file yields an empty vector, which
    // the callers' ASSERT_FALSE(bytes.empty()) catches.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string testData(const char* name) {
    return std::string(MELVANDA_TESTS_DIR) + "/pictures/data/" + name;
}

std::string programData(const char* name) {
    return std::string(MELVANDA_DATA_DIR) + "/" + name;
}

// Qt's own GIF reader is the reference: every pixel must agree.
void expectSameAsQt(const std::string& path) {
    SCOPED_TRACE(path);
    const auto bytes = fileBytes(path);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const auto picture = decodeGif(bytes, error);
    ASSERT_TRUE(picture) << error;
    // Converting to ARGB32 makes reference.pixel return a 0xAARRGGBB value, the form the decoder's
    // pixels are compared in.
    const QImage reference =
        QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(picture->width, reference.width());
    ASSERT_EQ(picture->height, reference.height());
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            // Pixel (x, y) sits at index y * width + x in row-major order. The bool from != adds 0
            // or 1, so every mismatch is counted instead of stopping at the first.
            differing += picture->pixels[static_cast<std::size_t>(y * picture->width + x)] !=
                         reference.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(Gif, DecodesLikeQtTheClefsAnInterlacedAndAFullPalettePicture) {
    expectSameAsQt(programData("G-Klav.gif"));
    expectSameAsQt(programData("F-Klav.gif"));
    expectSameAsQt(testData("interlaced.gif"));
    expectSameAsQt(testData("plain256.gif"));
}

TEST(Gif, RefusesWhatIsNoGifOrTooLarge) {
    std::string error;
    const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0};
    EXPECT_FALSE(decodeGif(png, error));
    EXPECT_EQ(error, "is not a GIF picture");
    // A header claiming 65535 x 65535 pixels.
    const std::vector<std::uint8_t> huge{'G',  'I',  'F',  '8', '9', 'a', 0xFF,
                                         0xFF, 0xFF, 0xFF, 0,   0,   0,   0x3B};
    EXPECT_FALSE(decodeGif(huge, error));
    EXPECT_EQ(error, "has an unusable size (65535 x 65535)");
    // Empty input is refused too. error is reused across calls and is checked only where a message
    // is expected.
    EXPECT_FALSE(decodeGif({}, error));
}

// Every truncation and many single-byte corruptions of a real picture are either refused or
// decoded to a picture of the header's size; none reads outside the input (the sanitizer build
// checks that).
TEST(Gif, DamagedFilesAreRefusedOrDecodedNeverOverrun) {
    const auto good = fileBytes(programData("G-Klav.gif"));
    ASSERT_FALSE(good.empty());
    std::string error;
    int refused = 0;
    for (std::size_t n = 0; n < good.size(); ++n) {
        // n runs from 0 to one short of the full size, so every proper prefix, the empty one
        // included, is tried.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        if (const auto p = decodeGif(cut, error)) {
            EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(p->width) * p->height);
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    // Every seventh byte is overwritten with 0x00, 0x0F and 0xFF in turn. A refusal is acceptable
    // here; only a decoded picture's size is checked.
    for (std::size_t at = 0; at < good.size(); at += 7) {
        for (std::uint8_t value : {0x00, 0x0F, 0xFF}) {
            auto bad = good;
            bad[at] = value;
            if (const auto p = decodeGif(bad, error)) {
                EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(p->width) * p->height);
            }
        }
    }
}

}  // namespace
}  // namespace melvanda
