/*
 * Decodes the first image of a GIF into a screen-sized array of opaque 32-bit colours, with red in
 * bits 16 to 23. A bounds-checked Reader walks the bytes and latches a failure flag instead of
 * reading past the end, so callers can read freely and check the flag once. decodeGif reads the
 * header and the optional global palette, skips extension blocks, and gathers the first image's
 * data sub-blocks. decompress turns that data into palette indices, which are then mapped onto a
 * canvas filled with the background colour, with interlaced rows put back in order.
 */
#include "pictures/gif.h"

#include <array>
#include <vector>

namespace melvanda {

namespace {

// Each read past the end sets failed_ and yields zero or an empty span. at_ never passes the end,
// so the subtraction in has() cannot underflow.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::uint8_t byte() { return has(1) ? bytes_[at_++] : (failed_ = true, 0); }
    unsigned word() {
        const unsigned low = byte();
        // Little-endian: the bytes 0x34 0x12 give 0x1234. The low byte is read into its own
        // variable first because the order in which two byte() calls inside one expression run is
        // unspecified.
        return low | (unsigned{byte()} << 8);
    }
    // On failure it jumps to the end, so every later read fails as well.
    void skip(std::size_t n) { has(n) ? at_ += n : (failed_ = true, at_ = bytes_.size()); }
    // Sub-blocks: a length byte, that many bytes, ..., a zero length.
    void skipBlocks() {
        for (std::uint8_t n = byte(); n != 0 && !failed_; n = byte()) {
            skip(n);
        }
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (!has(n)) {
            failed_ = true;
            return {};
        }
        auto part = bytes_.subspan(at_, n);
        at_ += n;
        return part;
    }
    bool failed() const { return failed_; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

using Palette = std::vector<std::uint32_t>;

Palette readPalette(Reader& in, unsigned sizeBits) {
    // A size field of 2 gives 1 << 3 = 8 entries, read from 24 bytes. Bytes missing at the end
    // give opaque black and set the reader's failure flag.
    Palette palette(std::size_t{1} << (sizeBits + 1));
    for (std::uint32_t& colour : palette) {
        const std::uint32_t r = in.byte(), g = in.byte(), b = in.byte();
        colour = 0xFF000000U | (r << 16) | (g << 8) | b;
    }
    return palette;
}

// LZW-decodes the image data into colour indices; false when the stream is malformed.
bool decompress(std::span<const std::uint8_t> data, unsigned minimumCodeSize,
                std::vector<std::uint8_t>& indices, std::size_t wanted) {
    if (minimumCodeSize < 2 || minimumCodeSize > 8) {
        return false;
    }
    // With a minimum size of 2, clear is 4, end is 5, the first free code is 6, and codes start 3
    // bits wide.
    const unsigned clear = 1U << minimumCodeSize;
    const unsigned end = clear + 1;
    // Each code's entry: its prefix code and last index; lengths let a string be written back
    // to front.
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{};
    std::array<std::uint16_t, 4096> length{};
    for (unsigned i = 0; i < clear; ++i) {
        suffix[i] = static_cast<std::uint8_t>(i);
        length[i] = 1;
    }
    unsigned codeSize = minimumCodeSize + 1;
    unsigned next = end + 1;
    int previous = -1;
    std::uint32_t bits = 0;
    unsigned bitCount = 0;
    std::size_t at = 0;
    while (indices.size() < wanted) {
        // Codes are packed least significant bit first. Whole bytes are added above the bits still
        // held until a code fits, so at most 19 bits are ever held.
        while (bitCount < codeSize) {
            if (at >= data.size()) {
                return false;
            }
            bits |= std::uint32_t{data[at++]} << bitCount;
            bitCount += 8;
        }
        const unsigned code = bits & ((1U << codeSize) - 1);
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minimumCodeSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end) {
            break;
        }
        // At the start, or right after a clear, the code must be a literal index. It begins the
        // chain of strings but adds no table entry.
        if (previous < 0) {
            if (code >= clear) {
                return false;
            }
            indices.push_back(static_cast<std::uint8_t>(code));
            previous = static_cast<int>(code);
            continue;
        }
        // A code may be at most the next free one; anything larger has no entry yet.
        if (code > next) {
            return false;
        }
        // A code not yet in the table must be the one about to be added (the KwKwK case).
        const unsigned known = code < next ? code : static_cast<unsigned>(previous);
        const std::size_t start = indices.size();
        indices.resize(start + length[known]);
        unsigned c = known;
        // The string is written back to front by following prefix links from its last index,
        // length[known] steps in all.
        for (std::size_t i = length[known]; i-- > 0;) {
            indices[start + i] = suffix[c];
            c = prefix[c];
        }
        std::uint8_t first = indices[start];
        if (code == next) {
            indices.push_back(first);
        }
        // The table stops growing at 4096 entries. Later codes are decoded with it frozen until a
        // clear code comes.
        if (next < 4096) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first;
            length[next] = static_cast<std::uint16_t>(length[static_cast<unsigned>(previous)] + 1);
            ++next;
            // The width grows when the next free code no longer fits, for example at 8 for 3-bit
            // codes, up to 12 bits.
            if (next == (1U << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        }
        previous = static_cast<int>(code);
    }
    // An end code that comes before enough indices counts as damage. The last string may run past
    // wanted; the caller reads only the first wanted indices.
    return indices.size() >= wanted;
}

}  // namespace

std::optional<Picture> decodeGif(std::span<const std::uint8_t> bytes, std::string& error) {
    Reader in(bytes);
    // Only the three letters are compared; the three bytes after them are taken but not checked.
    const auto signature = in.take(6);
    if (signature.size() != 6 || signature[0] != 'G' || signature[1] != 'I' ||
        signature[2] != 'F') {
        error = "is not a GIF picture";
        return std::nullopt;
    }
    const unsigned screenWidth = in.word();
    const unsigned screenHeight = in.word();
    // Far beyond any picture this program shows, and small enough that a damaged header
    // cannot make it ask for gigabytes.
    constexpr unsigned largest = 4096;
    if (screenWidth == 0 || screenHeight == 0 || screenWidth > largest || screenHeight > largest) {
        error = "has an unusable size (" + std::to_string(screenWidth) + " x " +
                std::to_string(screenHeight) + ")";
        return std::nullopt;
    }
    const std::uint8_t flags = in.byte();
    const std::uint8_t background = in.byte();
    in.skip(1);
    Palette global;
    // When the top bit of the flags is set, a global palette follows, and the low three bits give
    // its size.
    if (flags & 0x80) {
        global = readPalette(in, flags & 7);
    }
    while (!in.failed()) {
        const std::uint8_t block = in.byte();
        if (block == 0x21) {  // extension
            // Skips the extension's label byte, then its sub-blocks.
            in.skip(1);
            in.skipBlocks();
            continue;
        }
        if (block != 0x2C) {  // anything but an image descriptor ends the picture
            break;
        }
        const unsigned left = in.word(), top = in.word();
        const unsigned width = in.word(), height = in.word();
        const std::uint8_t imageFlags = in.byte();
        const Palette local = (imageFlags & 0x80) ? readPalette(in, imageFlags & 7) : Palette{};
        // A local palette, when present, replaces the global one for this image.
        const Palette& palette = local.empty() ? global : local;
        const unsigned minimumCodeSize = in.byte();
        std::vector<std::uint8_t> data;
        for (std::uint8_t n = in.byte(); n != 0 && !in.failed(); n = in.byte()) {
            const auto part = in.take(n);
            data.insert(data.end(), part.begin(), part.end());
        }
        // A truncated image, a missing palette, an empty image, or one that reaches outside the
        // screen ends the search. The function then reports "has no picture in it".
        if (in.failed() || palette.empty() || width == 0 || height == 0 ||
            left + width > screenWidth || top + height > screenHeight) {
            break;
        }
        std::vector<std::uint8_t> indices;
        const std::size_t count = std::size_t{width} * height;
        if (!decompress(data, minimumCodeSize, indices, count)) {
            error = "has damaged image data";
            return std::nullopt;
        }
        Picture picture;
        picture.width = static_cast<int>(screenWidth);
        picture.height = static_cast<int>(screenHeight);
        // Pixels the image does not cover get the background colour from the global palette. They
        // get opaque white when that index falls outside the palette or there is no global
        // palette.
        const std::uint32_t fill = background < global.size() ? global[background] : 0xFFFFFFFFU;
        picture.pixels.assign(std::size_t{screenWidth} * screenHeight, fill);
        // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
        // from 2, every 2nd from 1.
        std::vector<unsigned> rows;
        rows.reserve(height);
        // rows[r] is the picture row for the r-th decoded row. For an interlaced image of height
        // 10, the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        if (imageFlags & 0x40) {
            for (auto [first, step] : {std::pair{0U, 8U}, {4U, 8U}, {2U, 4U}, {1U, 2U}}) {
                for (unsigned y = first; y < height; y += step) {
                    rows.push_back(y);
                }
            }
        } else {
            for (unsigned y = 0; y < height; ++y) {
                rows.push_back(y);
            }
        }
        for (unsigned r = 0; r < height; ++r) {
            for (unsigned x = 0; x < width; ++x) {
                const std::uint8_t index = indices[std::size_t{r} * width + x];
                // An index outside the palette leaves the fill colour in place.
                if (index < palette.size()) {
                    picture.pixels[std::size_t{top + rows[r]} * screenWidth + left + x] =
                        palette[index];
                }
            }
        }
        // Only the first image is returned; any later frames are never read.
        return picture;
    }
    error = "has no picture in it";
    return std::nullopt;
}

}  // namespace melvanda
