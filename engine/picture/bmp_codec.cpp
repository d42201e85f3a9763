// SPDX-License-Identifier: MIT
// Windows and OS/2 bitmaps, read by us: palettes of 1 to 8 bits, 16, 24 and 32-bit pixels, bit
// masks and RLE4/RLE8 runs, bottom-up or top-down. A file cut short in its pixels is refused.
#include "picture/picture_codecs.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace vitrelle::picture {

namespace {

// Turns a bitmap file into rows of B, G, R, A bytes, or reports just its size. Both entry points
// parse the header into a CBmpHeader and turn away what Supported does not list; decoding then
// checks the file's length, allocates the picture and lets a CBmpReader fill it. The reader's
// calls have a fixed order: the palette, then plain rows or runs, and last the alpha correction,
// which depends on what the rows contained. Row turns file order into picture order, so the loops
// over rows count as the file does.
enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// The sizes have 64 bits so that a stored height of -2147483648 can be negated. Once ReadHeader
// has returned true, both are positive and only topDown remembers the sign.
struct CBmpHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t dataOffset = 0;
    // These stay 0 unless the compression is one of the two mask kinds, and OpaqueWhenAlphaUnused
    // relies on that.
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    std::uint32_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;
    int paletteEntrySize = 4;
};

std::uint32_t Le16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t Le32(const std::uint8_t* p)
{
    return Le16(p) | Le16(p + 2) << 16;
}

// A short read counts as failure, though the bytes that did arrive may already be in the buffer.
bool ReadAt(std::FILE* file, long offset, std::uint8_t* into, std::size_t count)
{
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
}

// Recognises the header by its size field and brings the variants to one form. Most combinations
// of depth and compression are left for Supported to judge.
bool ReadHeader(std::FILE* file, CBmpHeader& h)
{
    // Offsets in b equal offsets in the file. The zeros matter: a 52-byte header with
    // kAlphaBitFields ends at 66, where the fourth mask would start, so that mask reads as 0.
    std::uint8_t b[14 + 124 + 16] = {};
    if (!ReadAt(file, 0, b, 18) || b[0] != 'B' || b[1] != 'M')
        return false;
    h.dataOffset = Le32(b + 10);
    const std::uint32_t size = Le32(b + 14);
    if (size == 12) {  // OS/2 1.x and Windows 2 core header: 16-bit sizes, 3-byte palette entries
        if (!ReadAt(file, 18, b + 18, 8))
            return false;
        h.width = Le16(b + 18);
        h.height = Le16(b + 20);
        h.bits = int(Le16(b + 24));
        h.paletteEntrySize = 3;
    } else if (size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124) {
        if (!ReadAt(file, 18, b + 18, size - 4))
            return false;
        h.width = std::int32_t(Le32(b + 18));
        h.height = std::int32_t(Le32(b + 22));
        h.bits = int(Le16(b + 28));
        h.compression = Le32(b + 30);
        h.paletteEntries = Le32(b + 46);
        // OS/2 2.x numbers its compressions apart from Windows beyond RLE.
        if (size == 64 && h.compression > kRle4)
            return false;
    } else {
        return false;
    }
    std::uint32_t next = 14 + size;
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        const std::uint32_t count = h.compression == kAlphaBitFields ? 4 : 3;
        // A 40-byte header is followed by its masks; the later headers hold them.
        if (size == 40) {
            // The masks land at 54, just where the longer headers keep theirs, so the loop below
            // serves both layouts.
            if (!ReadAt(file, next, b + 54, count * 4))
                return false;
            next += count * 4;
        }
        // Headers of 56 bytes or more have room for an alpha mask, which is taken even under
        // kBitFields, where count is 3.
        for (std::uint32_t i = 0; i < 4; ++i)
            h.masks[i] = i < count || size >= 56 ? Le32(b + 54 + 4 * i) : 0;
    }
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    h.paletteOffset = next;
    if (h.bits <= 8) {
        const std::uint32_t full = 1u << h.bits;
        // A count of 0 means a full palette: 16 entries at 4 bits. A larger count is cut to that,
        // which bounds the palette at 256 entries; a smaller one stands.
        h.paletteEntries = h.paletteEntries == 0 || h.paletteEntries > full ? full : h.paletteEntries;
    }
    // Pixel data may not start inside the header or the masks that follow it.
    return h.width > 0 && h.height > 0 && h.dataOffset >= next;
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words or 16 bytes.
std::size_t RowBytes(const CBmpHeader& h)
{
    return (std::size_t(h.width) * std::size_t(h.bits) + 31) / 32 * 4;
}

// Whether the file holds every row its header promises (runs are checked as they are read).
bool HoldsEveryRow(std::FILE* file, const CBmpHeader& h)
{
    if (h.compression == kRle8 || h.compression == kRle4)
        return true;
    struct stat info {};
    // With a 64-bit size_t this cannot wrap: the largest supported row is just under 2^33 bytes
    // and the height at most 2^31, which leaves room for the 32-bit offset.
    return ::fstat(fileno(file), &info) == 0 &&
           std::uint64_t(info.st_size) >= std::uint64_t(h.dataOffset) + RowBytes(h) * std::uint64_t(h.height);
}

// One channel under a bit mask, scaled to 0...255.
struct CChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t top = 0;  // the largest value under the mask

    // Mask 0x07e0 gives shift 5, span 6 and top 63. A zero mask returns early, since shifting by
    // its 32 trailing zeros would be undefined.
    explicit CChannel(std::uint32_t m) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        const int span = 32 - std::countl_zero(m >> shift);
        // A span of 32 is set apart because shifting a 32-bit value by 32 is undefined.
        top = span >= 32 ? 0xffffffffu : (std::uint32_t(1) << span) - 1;
    }
    std::uint8_t Of(std::uint32_t v) const
    {
        if (mask == 0)
            return 0;  // a channel the file leaves out
        // 64 bits keep value * 255 from overflowing under a full 32-bit mask. Adding top / 2
        // rounds to nearest: 32 of 63 gives 8191 / 63 = 130.
        const std::uint64_t value = (v & mask) >> shift;
        return std::uint8_t((value * 255 + top / 2) / top);
    }
};

// Reads the pixels and writes B, G, R, A rows; the stored rows run upwards unless top-down.
class CBmpReader {
public:
    // Keeps a reference to the header and a bare pointer to the pixels, so both must outlive the
    // reader.
    CBmpReader(std::FILE* file, const CBmpHeader& header, std::uint8_t* pixels)
        : file_(file), h_(header), pixels_(pixels), stride_(std::size_t(header.width) * 4)
    {
    }

    bool ReadPalette();
    bool ReadRows();
    bool ReadRuns();
    // A 32-bit picture whose alpha bytes are all 0 stored nothing there: it is opaque.
    void OpaqueWhenAlphaUnused();

private:
    // Expects a stored row from 0 to height - 1. In a bottom-up picture of height 3, stored row 0
    // becomes picture row 2.
    std::uint8_t* Row(std::int64_t stored) const
    {
        const std::int64_t y = h_.topDown ? stored : h_.height - 1 - stored;
        return pixels_ + std::size_t(y) * stride_;
    }
    void PutIndex(std::uint8_t* out, std::uint32_t index) const
    {
        // An index past a shortened palette paints black instead of reading beyond the table.
        const std::uint8_t* c = index < palette_.size() ? palette_[index].data() : kBlack;
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        out[3] = 255;
    }
    void ConvertRow(const std::uint8_t* in, std::uint8_t* out);
    bool PutRun(std::int64_t& x, std::int64_t y, std::int64_t count, std::uint8_t value, bool absolute);
    void ClearRowsUpTo(std::int64_t stored);

    static constexpr std::uint8_t kBlack[3] = {0, 0, 0};
    std::FILE* file_;
    const CBmpHeader& h_;
    std::uint8_t* pixels_;
    std::size_t stride_;
    std::vector<std::array<std::uint8_t, 3>> palette_;
    // Set by ConvertRow as soon as one pixel has a nonzero alpha.
    bool alphaSeen_ = false;
    std::int64_t cleared_ = 0;  // stored rows cleared so far
};

// Does nothing above 8 bits, where pixels hold their own colours. The entries are already in B, G,
// R order, and a fourth byte is dropped.
bool CBmpReader::ReadPalette()
{
    if (h_.bits > 8)
        return true;
    std::vector<std::uint8_t> bytes(std::size_t(h_.paletteEntries) * std::size_t(h_.paletteEntrySize));
    if (!ReadAt(file_, long(h_.paletteOffset), bytes.data(), bytes.size()))
        return false;
    for (std::size_t i = 0; i < h_.paletteEntries; ++i) {
        const std::uint8_t* e = bytes.data() + i * std::size_t(h_.paletteEntrySize);
        palette_.push_back({e[0], e[1], e[2]});
    }
    return true;
}

void CBmpReader::ConvertRow(const std::uint8_t* in, std::uint8_t* out)
{
    const std::int64_t w = h_.width;
    if (h_.bits <= 8) {
        const int per = 8 / h_.bits;
        const std::uint32_t low = (1u << h_.bits) - 1;
        for (std::int64_t x = 0; x < w; ++x, out += 4) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int shift = 8 - h_.bits * (int(x % per) + 1);
            PutIndex(out, (in[x / per] >> shift) & low);
        }
    } else if (h_.bits == 24) {
        for (std::int64_t x = 0; x < w; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
    } else if (h_.compression == kRgb && h_.bits == 32) {
        for (std::int64_t x = 0; x < w; ++x, in += 4, out += 4) {
            std::memcpy(out, in, 4);
            alphaSeen_ = alphaSeen_ || in[3] != 0;
        }
    } else {
        // 16 bits (5-5-5 unless masked) or 32 bits under masks.
        const bool masked = h_.compression != kRgb;
        const CChannel red(masked ? h_.masks[0] : 0x7c00), green(masked ? h_.masks[1] : 0x03e0),
            blue(masked ? h_.masks[2] : 0x001f), alpha(masked ? h_.masks[3] : 0);
        const int bytes = h_.bits / 8;
        for (std::int64_t x = 0; x < w; ++x, in += bytes, out += 4) {
            const std::uint32_t v = bytes == 2 ? Le16(in) : Le32(in);
            out[0] = blue.Of(v);
            out[1] = green.Of(v);
            out[2] = red.Of(v);
            // Without an alpha mask the pixel is opaque, and such pixels do not count as alpha
            // seen.
            out[3] = alpha.mask ? alpha.Of(v) : 255;
            alphaSeen_ = alphaSeen_ || (alpha.mask && out[3] != 0);
        }
    }
}

bool CBmpReader::ReadRows()
{
    const std::size_t rowBytes = RowBytes(h_);
    if (std::fseek(file_, long(h_.dataOffset), SEEK_SET) != 0)
        return false;
    std::vector<std::uint8_t> row(rowBytes);
    for (std::int64_t stored = 0; stored < h_.height; ++stored) {
        // Rows are read one after another with their padding, so the single seek above is enough.
        if (std::fread(row.data(), 1, rowBytes, file_) != rowBytes)
            return false;
        ConvertRow(row.data(), Row(stored));
    }
    return true;
}

// Clears up to and including the given row, each row once. It has to run before pixels are put
// there, or it would wipe them out.
void CBmpReader::ClearRowsUpTo(std::int64_t stored)
{
    for (; cleared_ <= stored && cleared_ < h_.height; ++cleared_)
        std::memset(Row(cleared_), 0, stride_);
}

// Draws count pixels of one row and moves x along. Beyond the right edge x still counts and the
// data is still consumed, but nothing is drawn and the run does not wrap.
bool CBmpReader::PutRun(std::int64_t& x, std::int64_t y, std::int64_t count, std::uint8_t value, bool absolute)
{
    const bool four = h_.compression == kRle4;
    ClearRowsUpTo(y);
    std::uint8_t* row = y < h_.height ? Row(y) : nullptr;
    for (std::int64_t i = 0; i < count; ++i, ++x) {
        std::uint8_t byte = value;
        // In RLE4 one byte serves two pixels, so a new one is fetched at even i only; value keeps
        // it for the odd pixel.
        if (absolute && (!four || i % 2 == 0)) {
            const int c = std::getc(file_);
            if (c == EOF)
                return false;
            byte = value = std::uint8_t(c);
        }
        // The high half comes first: an encoded RLE4 run of 3 with value 0x5a draws indices 5, 10,
        // 5.
        const std::uint32_t index = four ? (i % 2 == 0 ? byte >> 4 : byte & 0x0f) : byte;
        if (row != nullptr && x < h_.width)
            PutIndex(row + std::size_t(x) * 4, index);
    }
    // Absolute runs are padded to whole 16-bit words.
    const std::int64_t bytes = four ? (count + 1) / 2 : count;
    // Five RLE4 pixels take 3 bytes, so a padding byte follows and must be skipped to keep the
    // next code pair aligned.
    if (absolute && bytes % 2 == 1 && std::getc(file_) == EOF)
        return false;
    return true;
}

bool CBmpReader::ReadRuns()
{
    // Pixels no run reaches are transparent. Runs only move on, so each row is cleared when they
    // reach it: a file refused for its data leaves the pages it never reached untouched.
    if (std::fseek(file_, long(h_.dataOffset), SEEK_SET) != 0)
        return false;
    std::int64_t x = 0, y = 0;
    while (y < h_.height) {
        const int count = std::getc(file_);
        const int code = std::getc(file_);
        if (count == EOF || code == EOF)
            return false;  // cut short before the end of the bitmap
        if (count > 0) {
            // The result can be ignored, because a run of one repeated value reads nothing from
            // the file and so cannot fail.
            PutRun(x, y, count, std::uint8_t(code), false);
        } else if (code == 0) {
            // End of line. After the last row this also ends the loop, so the end-of-bitmap code
            // may then be absent.
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            // A jump: two unsigned bytes move right and on by whole rows. The pixels passed over
            // stay transparent.
            const int dx = std::getc(file_);
            const int dy = std::getc(file_);
            if (dx == EOF || dy == EOF)
                return false;
            x += dx;
            // Any other code is itself the length of an absolute run, so such runs have 3 to 255
            // pixels.
            y += dy;
        } else if (!PutRun(x, y, code, 0, true)) {
            return false;
        }
    }
    // The runs may stop early, and the rows they did not reach still hold no defined picture
    // content until this clears them.
    ClearRowsUpTo(h_.height - 1);
    return true;
}

void CBmpReader::OpaqueWhenAlphaUnused()
{
    // Run-length pictures fail this test, having neither 32 bits nor an alpha mask, so the
    // transparent pixels their runs skipped are kept.
    const bool hasAlpha = (h_.compression == kRgb && h_.bits == 32) || h_.masks[3] != 0;
    if (!hasAlpha || alphaSeen_)
        return;
    const std::size_t bytes = stride_ * std::size_t(h_.height);
    for (std::size_t i = 3; i < bytes; i += 4)
        pixels_[i] = 255;
}

// Has to pass before any row is converted: a depth of 0 gets through ReadHeader, and ConvertRow
// divides by the depth.
bool Supported(const CBmpHeader& h)
{
    switch (h.compression) {
        case kRgb:
            return h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8 || h.bits == 16 || h.bits == 24 ||
                   h.bits == 32;
        case kRle8:
            return h.bits == 8;
        case kRle4:
            return h.bits == 4;
        case kBitFields:
        case kAlphaBitFields:
            return h.bits == 16 || h.bits == 32;
        default:
            return false;  // JPEG or PNG inside a bitmap, Huffman, RLE24
    }
}

}  // namespace

// Looks at the header alone, so a file with missing pixel data still reports a size and is refused
// only when decoded.
bool ReadBmpSize(std::FILE* file, CPictureSize& size)
{
    CBmpHeader h;
    if (!ReadHeader(file, h) || !Supported(h))
        return false;
    size.width = h.width;
    size.height = h.height;
    return true;
}

// The header is parsed again and must match the given size, because the buffer is allocated from
// size while the rows are placed by the header. After Damaged, pixels may hold a partly decoded
// picture.
CPictureError DecodeBmp(std::FILE* file, const CPictureSize& size, std::size_t, CPixelBuffer& pixels)
{
    CBmpHeader h;
    // A file cut short is refused before anything is allocated.
    if (!ReadHeader(file, h) || !Supported(h) || h.width != size.width || h.height != size.height ||
        !HoldsEveryRow(file, h))
        return CPictureError::Damaged;
    pixels = AllocatePixels(size);
    if (pixels.empty())
        return CPictureError::NoMemory;
    CBmpReader reader(file, h, pixels.data());
    const bool runs = h.compression == kRle8 || h.compression == kRle4;
    // The palette has to be loaded first, or indexed pixels would all come out black. Rows and
    // runs seek to their own data, so the file position it leaves does not matter.
    if (!reader.ReadPalette() || !(runs ? reader.ReadRuns() : reader.ReadRows()))
        return CPictureError::Damaged;
    reader.OpaqueWhenAlphaUnused();
    return CPictureError::None;
}

}  // namespace vitrelle::picture
