// SPDX-License-Identifier: MIT
#include "support/picture_files.h"

#include <cstdio>
#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace vitrelle::test {

namespace {

namespace fs = std::filesystem;

// Encodes a CTestPicture into PNG, JPEG, GIF, TIFF or BMP files in chosen layouts, to give picture
// readers known input. WriteTestPicture opens the file and picks a writer by layout; the writer
// builds its headers with the byte-order helpers and fetches pixels as it goes. GIF and the BMP
// layouts with a colour limit first run Palette, which both checks that limit and builds the index
// their pixel loops look up. Uncompressed TIFF and BMP files need no pixel loop when the picture
// has no `at` function: the file is extended with zeros. TestPictureBytes goes through a temporary
// file and returns its content.
struct CFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

void Le16(std::string& b, std::uint32_t v)
{
    b.push_back(char(v & 0xff));
    b.push_back(char((v >> 8) & 0xff));
}

void Le32(std::string& b, std::uint32_t v)
{
    // The low half goes first, so 0x12345678 becomes the bytes 78 56 34 12.
    Le16(b, v & 0xffff);
    Le16(b, v >> 16);
}

void Be32(std::string& b, std::uint32_t v)
{
    // PNG stores its numbers with the high byte first, unlike the other formats that use the
    // helpers above.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(char((v >> shift) & 0xff));
}

bool Put(std::FILE* f, const std::string& bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

// Leaves the rest of the file, up to `size` bytes, as a hole of zeros.
bool ExtendTo(std::FILE* f, long size)
{
    // The header may still sit in stdio's buffer while ftruncate works on the descriptor, so it is
    // flushed first and a failed write is noticed here.
    return std::fflush(f) == 0 && ::ftruncate(fileno(f), size) == 0;
}

// The picture's opaque colours in order of appearance; false when there are more than `most` or
// a pixel is neither opaque nor fully transparent.
bool Palette(const CTestPicture& p, std::size_t most, std::vector<ARGB>& colours, std::map<ARGB, int>& index)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const ARGB c = p.At(x, y);
            // Transparent pixels take no entry. Comparing with the newest colour saves a map
            // lookup in long runs.
            if (AlphaOf(c) == 0 || (!colours.empty() && c == colours.back()))
                continue;
            if (AlphaOf(c) != 255)
                return false;
            if (index.find(c) == index.end()) {
                index.emplace(c, int(colours.size()));
                colours.push_back(c);
            }
        }
    // The limit is checked only at the end, so `colours` may hold more than `most` entries when
    // this returns false.
    return colours.size() <= most;
}

// PNG, RGB or RGBA, one IDAT chunk per megabyte of compressed rows.
bool WritePng(std::FILE* f, const CTestPicture& p, bool alpha)
{
    auto chunk = [f](const char* type, const std::string& data) {
        std::string b;
        Be32(b, std::uint32_t(data.size()));
        b += std::string(type, 4) + data;
        // The length field counts the data alone, but the checksum covers the type and the data,
        // hence the four bytes skipped at the front.
        Be32(b, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data() + 4), uInt(b.size() - 4))));
        return Put(f, b);
    };
    std::string ihdr;
    Be32(ihdr, std::uint32_t(p.width));
    Be32(ihdr, std::uint32_t(p.height));
    // Eight bits per channel, colour type 6 for RGBA or 2 for RGB, then the standard compression
    // and filter methods and no interlacing. A brace list keeps the zero bytes that would end a
    // string literal.
    ihdr += std::string{8, char(alpha ? 6 : 2), 0, 0, 0};
    if (!Put(f, "\x89PNG\r\n\x1a\n") || !chunk("IHDR", ihdr))
        return false;
    z_stream z{};
    if (deflateInit(&z, 6) != Z_OK)
        return false;
    std::string row, idat, out(1 << 16, '\0');
    bool ok = true;
    // Runs deflate until it leaves room in `out`, which means it has taken the whole input and has
    // no more output waiting. Compressed bytes gather in `idat` and go out as a chunk at one
    // megabyte, or at the end whatever their size.
    auto pump = [&](int flush) {
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(out.data(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (idat.size() >= (1u << 20) || (flush == Z_FINISH && !idat.empty())) {
            ok = ok && chunk("IDAT", idat);
            idat.clear();
        }
    };
    for (int y = 0; y < p.height && ok; ++y) {
        row.assign(1, '\0');  // filter None
        for (int x = 0; x < p.width; ++x) {
            const ARGB c = p.At(x, y);
            row += {char(RedOf(c)), char(GreenOf(c)), char(BlueOf(c))};
            if (alpha)
                row.push_back(char(AlphaOf(c)));
        }
        // zlib reads straight from `row`, which may be reused for the next line only because pump
        // returns with the input consumed.
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = uInt(row.size());
        pump(Z_NO_FLUSH);
    }
    // Also runs after a failed write; `ok` then keeps further chunks from being written, and
    // deflateEnd still releases zlib's state.
    pump(Z_FINISH);
    deflateEnd(&z);
    return ok && chunk("IEND", "");
}

bool WriteJpeg(std::FILE* f, const CTestPicture& p, bool progressive)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created, since creation can
    // already report errors. The standard handler ends the process on a fatal one.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Derives its settings from the input colour space, so that must be set before; quality and
    // progression adjust these defaults and come after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // One row of packed R, G, B samples. The alpha value is not stored, so a transparent pixel
    // keeps whatever colour it carries.
    std::vector<JSAMPLE> row(std::size_t(p.width) * 3);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const ARGB colour = p.At(x, y);
            row[std::size_t(x) * 3] = RedOf(colour);
            row[std::size_t(x) * 3 + 1] = GreenOf(colour);
            row[std::size_t(x) * 3 + 2] = BlueOf(colour);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::ferror(f) == 0;
}

// GIF's variable-width LZW, codes packed from the low bit, in sub-blocks of up to 255 bytes.
class CLzwWriter {
public:
    CLzwWriter(std::FILE* f, int minSize) : f_(f), minSize_(minSize), next_(4096 * 256) { Reset(); }

    // Extends the pending string by `k` while the table knows the result. Otherwise it emits the
    // pending code, enters the longer string and starts again from `k` alone. `k` must be below
    // the clear code, 1 << minSize_.
    void Add(std::uint8_t k)
    {
        if (prefix_ < 0) {
            prefix_ = k;
            return;
        }
        // Zero can mean "no entry" because the codes entered here start above the clear and end
        // codes.
        if (const std::uint16_t code = next_[std::size_t(prefix_) * 256 + k]; code != 0) {
            prefix_ = code;
            return;
        }
        Emit(std::uint32_t(prefix_));
        if (nextCode_ < 4096) {
            next_[std::size_t(prefix_) * 256 + k] = std::uint16_t(nextCode_++);
            // A decoder enters each string one code later than this side, so the width grows one
            // entry late. With three-bit codes it changes after code 8 is entered, when nextCode_
            // becomes 9.
            if (nextCode_ == (1 << size_) + 1 && size_ < 12)
                ++size_;
        } else {
            // Codes can't exceed 12 bits, so a full table is dropped on both sides: the clear code
            // goes out at the old width and only then is the width reset.
            Emit(Clear());
            Reset();
        }
        prefix_ = k;
    }
    bool Finish()
    {
        if (prefix_ >= 0)
            Emit(std::uint32_t(prefix_));
        // The end code follows the clear code. Leftover bits then go out as one byte padded with
        // zeros, and an empty sub-block closes the data.
        Emit(Clear() + 1);
        if (bitCount_ > 0)
            block_.push_back(char(bits_ & 0xff));
        Flush();
        return Put(f_, std::string(1, '\0'));
    }

private:
    std::uint32_t Clear() const { return 1u << minSize_; }
    void Reset()
    {
        std::fill(next_.begin(), next_.end(), 0);
        size_ = minSize_ + 1;
        // With minSize_ 2, the colours are 0 to 3, clear is 4, end is 5 and the first free code is
        // 6.
        nextCode_ = int(Clear()) + 2;
    }
    void Emit(std::uint32_t code)
    {
        // New bits go above the waiting ones, of which there are fewer than eight. At three bits
        // each, codes 4, 1 and 2 add up to 4 + 8 + 128 = 140, giving one byte 0x8c and leaving one
        // bit.
        bits_ |= std::uint64_t(code) << bitCount_;
        bitCount_ += size_;
        while (bitCount_ >= 8) {
            block_.push_back(char(bits_ & 0xff));
            bits_ >>= 8;
            bitCount_ -= 8;
            if (block_.size() == 255)
                Flush();
        }
    }
    void Flush()
    {
        // An empty block must not be written, because its zero length would mark the end of the
        // image data.
        if (!block_.empty())
            Put(f_, char(block_.size()) + block_);
        block_.clear();
    }

    std::FILE* f_;
    int minSize_;
    // A tree of known strings: entry prefix * 256 + k holds the code of the string `prefix`
    // followed by `k`, or 0.
    std::vector<std::uint16_t> next_;
    int size_ = 0;
    int nextCode_ = 0;
    // The code of the string matched so far but not yet emitted; -1 before the first pixel.
    int prefix_ = -1;
    std::uint64_t bits_ = 0;
    int bitCount_ = 0;
    std::string block_;
};

bool WriteGif(std::FILE* f, const CTestPicture& p)
{
    std::vector<ARGB> colours;
    std::map<ARGB, int> index;
    // At most 255 colours, because one of the 256 possible indexes is kept for transparency.
    if (!Palette(p, 255, colours, index))
        return false;
    const int transparent = int(colours.size());
    int bits = 1;
    // The table size is a power of two that also holds the transparent entry: five colours need
    // six entries, so `bits` becomes 3 and the table has eight.
    while ((1 << bits) < transparent + 1)
        ++bits;
    std::string head = "GIF89a";
    Le16(head, std::uint32_t(p.width));
    Le16(head, std::uint32_t(p.height));
    // The flags announce a global colour table with 2^bits entries, stored as bits - 1.
    head += {char(0xf0 | (bits - 1)), 0, 0};
    for (int i = 0; i < (1 << bits); ++i) {
        const ARGB c = i < transparent ? colours[std::size_t(i)] : 0;
        head += {char(RedOf(c)), char(GreenOf(c)), char(BlueOf(c))};
    }
    head += {'\x21', '\xf9', 4, 1, 0, 0, char(transparent), 0};  // transparency
    head += ',';
    // The frame's left and top positions, two 16-bit zeros written at once.
    Le32(head, 0);
    Le16(head, std::uint32_t(p.width));
    Le16(head, std::uint32_t(p.height));
    // GIF requires a minimum code size of at least 2, even when the colour table has only two
    // entries.
    const int minSize = std::max(2, bits);
    head += {0, char(minSize)};
    if (!Put(f, head))
        return false;
    CLzwWriter lzw(f, minSize);
    // The cached pair starts out consistent, since the value 0 is fully transparent.
    ARGB last = 0;
    int lastIndex = transparent;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const ARGB c = p.At(x, y);
            if (c != last) {  // large pictures repeat their colours: look each run up once
                last = c;
                // The lookup can't add an entry, because Palette has already indexed each opaque
                // colour of the picture.
                lastIndex = AlphaOf(c) == 0 ? transparent : index[c];
            }
            lzw.Add(std::uint8_t(lastIndex));
        }
    return lzw.Finish() && Put(f, ";");
}

// Uncompressed little-endian TIFF, strips of 64 rows; alpha unassociated.
bool WriteTiff(std::FILE* f, const CTestPicture& p, bool alpha)
{
    const std::uint32_t channels = alpha ? 4 : 3, rowsPerStrip = 64;
    // Rounded up: 130 rows give three strips, of 64, 64 and 2 rows.
    const std::uint32_t strips = (std::uint32_t(p.height) + rowsPerStrip - 1) / rowsPerStrip;
    const std::uint32_t stripBytes = std::uint32_t(p.width) * channels * rowsPerStrip;
    const std::uint32_t entries = alpha ? 11 : 10;
    // The extra arrays follow the 8-byte file header, the entry count, the 12-byte entries and the
    // 4-byte link to the next directory: 134 for RGB, 146 with alpha.
    const std::uint32_t arrays = 8 + 2 + 12 * entries + 4;
    // The first 8 bytes of the arrays are the bits-per-sample values, so the strip offsets start
    // after them, then the byte counts, then the pixels. The space is laid out even for a single
    // strip, whose arrays go unused.
    const std::uint32_t offsetsAt = arrays + 8, countsAt = offsetsAt + 4 * strips, data = countsAt + 4 * strips;
    std::string b = "II*";
    b.push_back('\0');
    Le32(b, 8);
    Le16(b, entries);
    // A value too long for the four-byte field is replaced by its file offset. A single short sits
    // in the first two bytes, which little-endian order gives without shifting. TIFF wants entries
    // in ascending tag order, so a new one has to go in its place and be counted in `entries`.
    auto entry = [&b](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        Le16(b, tag);
        Le16(b, type);
        Le32(b, count);
        Le32(b, value);
    };
    enum : std::uint32_t { kShort = 3, kLong = 4 };
    entry(256, kLong, 1, std::uint32_t(p.width));
    entry(257, kLong, 1, std::uint32_t(p.height));
    // Three or four shorts don't fit in the entry, so this points to the array written after the
    // directory.
    entry(258, kShort, channels, arrays);
    entry(259, kShort, 1, 1);  // no compression
    entry(262, kShort, 1, 2);  // RGB
    // One strip's offset and size are stored in the entries themselves.
    entry(273, kLong, strips, strips == 1 ? data : offsetsAt);
    entry(277, kShort, 1, channels);
    entry(278, kLong, 1, rowsPerStrip);
    entry(279, kLong, strips, strips == 1 ? std::uint32_t(p.width) * channels * std::uint32_t(p.height) : countsAt);
    entry(284, kShort, 1, 1);  // contiguous
    if (alpha)
        entry(338, kShort, 1, 2);  // unassociated alpha
    Le32(b, 0);
    // Four values are written even for RGB, because the offsets above reserve 8 bytes; the entry's
    // count says how many are read.
    for (int i = 0; i < 4; ++i)
        Le16(b, 8);
    for (std::uint32_t s = 0; s < strips; ++s)
        Le32(b, data + s * stripBytes);
    // The last strip may be shorter, and its byte count has to say so.
    for (std::uint32_t s = 0; s < strips; ++s)
        Le32(b, std::uint32_t(p.width) * channels * std::min(rowsPerStrip, std::uint32_t(p.height) - s * rowsPerStrip));
    if (!Put(f, b))
        return false;
    const long end = long(data) + long(p.width) * long(channels) * long(p.height);
    if (!p.at)
        return ExtendTo(f, end);
    std::string row;
    for (int y = 0; y < p.height; ++y) {
        row.clear();
        for (int x = 0; x < p.width; ++x) {
            const ARGB c = p.at(x, y);
            row += {char(RedOf(c)), char(GreenOf(c)), char(BlueOf(c))};
            if (alpha)
                row.push_back(char(AlphaOf(c)));
        }
        if (!Put(f, row))
            return false;
    }
    return true;
}

// The runs of one row of palette indices (-1 for a transparent pixel) in RLE8 or RLE4.
std::string RleRow(const std::vector<int>& row, bool four, bool last)
{
    std::string out;
    const std::size_t n = row.size();
    // An RLE4 byte carries two pixels that alternate over the run, so index 5 is written as 0x55.
    auto value = [four](int i) { return char(four ? (i << 4 | i) : i); };
    for (std::size_t x = 0; x < n;) {
        if (row[x] < 0) {
            std::size_t end = x;
            while (end < n && row[end] < 0)
                ++end;
            if (end == n)
                break;  // the end of the line skips the rest
            // The escape 0, 2 moves right by dx and down by 0, leaving those pixels unset. A move
            // fits one byte, so a gap of 300 becomes 255 and 45.
            const std::size_t dx = std::min<std::size_t>(end - x, 255);
            out += {0, 2, char(dx), 0};
            x += dx;
            continue;
        }
        std::size_t run = 1;
        while (x + run < n && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 2) {
            out += {char(run), value(row[x])};
            x += run;
            continue;
        }
        // Distinct opaque pixels in a row: a literal run when there are three or more.
        std::size_t lit = 1;
        // Stops before a pixel that equals its right neighbour, since the pair is better written
        // as a run: 1 2 3 4 4 gives a literal of 1 2 3, then a run of two 4s.
        while (x + lit < n && lit < 254 && row[x + lit] >= 0 && (x + lit + 1 >= n || row[x + lit + 1] != row[x + lit]))
            ++lit;
        // A zero followed by 0, 1 or 2 is an escape, so a literal can't be shorter than three
        // pixels; one pixel goes out as a run of length 1.
        if (lit < 3) {
            out += {1, value(row[x])};
            ++x;
            continue;
        }
        out += {0, char(lit)};
        std::string bytes;
        // RLE4 packs two pixels per byte with the left one in the high half, so an odd count
        // leaves the last low half zero.
        for (std::size_t i = 0; i < lit; ++i) {
            if (!four)
                bytes.push_back(char(row[x + i]));
            else if (i % 2 == 0)
                bytes.push_back(char(row[x + i] << 4));
            else
                bytes.back() = char(bytes.back() | row[x + i]);
        }
        // Literal data must end on a 16-bit boundary; the count byte still gives the true number
        // of pixels.
        if (bytes.size() % 2 == 1)
            bytes.push_back('\0');
        out += bytes;
        x += lit;
    }
    // 0, 0 ends the line and 0, 1 ends the bitmap; the last row needs both.
    out += last ? std::string{0, 0, 0, 1} : std::string{0, 0};
    return out;
}

// What sets one BMP layout apart from another. BmpFormat fills it by position, so reordering the
// members would silently change the layouts.
struct CBmpFormat {
    int bits = 24;
    // The value stored in the header: 0 is uncompressed, 1 RLE8, 2 RLE4 and 3 explicit channel
    // masks.
    std::uint32_t compression = 0;
    std::uint32_t headerSize = 40;
    bool topDown = false;
    bool alphaInFourthByte = false;
    std::size_t paletteMost = 0;  // the colours a palette may hold; 0 for none
};

CBmpFormat BmpFormat(CTestLayout layout)
{
    switch (layout) {
        case CTestLayout::Bmp24TopDown:
            return {24, 0, 40, true};
        case CTestLayout::Bmp24Core:
            return {24, 0, 12};
        case CTestLayout::Bmp32:
            return {32, 0, 40};
        case CTestLayout::Bmp32Alpha:
            return {32, 0, 40, false, true};
        case CTestLayout::Bmp32AlphaMasks:
            return {32, 3, 124, false, true};
        case CTestLayout::Bmp16:
            return {16, 0, 40};
        case CTestLayout::Bmp16MasksPalette:
            return {16, 3, 40};
        case CTestLayout::Bmp8:
            return {8, 0, 40, false, false, 256};
        case CTestLayout::Bmp1:
            return {1, 0, 40, false, false, 2};
        case CTestLayout::Bmp8Rle:
            return {8, 1, 40, false, false, 256};
        case CTestLayout::Bmp4Rle:
            return {4, 2, 40, false, false, 16};
        // Other layouts get the member defaults: 24 bits, bottom-up, with a 40-byte header.
        default:
            return {};
    }
}

std::uint32_t Scaled(std::uint8_t v, int bits)
{
    // Adding 127 rounds to the nearest step: at 5 bits, 128 gives 4095 / 255 = 16 and 255 gives
    // the full 31.
    return (std::uint32_t(v) * ((1u << bits) - 1) + 127) / 255;
}

// One stored row (rows padded to four bytes) of an uncompressed bitmap.
std::string BmpRow(const CTestPicture& p, int y, const CBmpFormat& format, std::map<ARGB, int>& index)
{
    std::string row;
    for (int x = 0; x < p.width; ++x) {
        const ARGB c = p.At(x, y);
        if (format.paletteMost > 0) {
            // These layouts have no transparent entry, so a transparent pixel takes the first
            // colour.
            const int i = AlphaOf(c) == 0 ? 0 : index[c];
            // With 8 bits each index is a byte. Otherwise the index is a single bit with the
            // leftmost pixel highest: x = 10 lands in bit 5 of the second byte.
            if (format.bits == 8)
                row.push_back(char(i));
            else if (x % 8 == 0)
                row.push_back(char(i << 7));
            else
                row.back() = char(row.back() | i << (7 - x % 8));
        } else if (format.bits == 16) {
            // With masks the channels take 5, 6 and 5 bits, matching the masks WriteBmp stores;
            // without them the format's default is 5 bits each.
            const bool six = format.compression == 3;
            const std::uint32_t v = six ? Scaled(RedOf(c), 5) << 11 | Scaled(GreenOf(c), 6) << 5 | Scaled(BlueOf(c), 5)
                                        : Scaled(RedOf(c), 5) << 10 | Scaled(GreenOf(c), 5) << 5 | Scaled(BlueOf(c), 5);
            Le16(row, v);
        } else {
            row += {char(BlueOf(c)), char(GreenOf(c)), char(RedOf(c))};
            if (format.bits == 32)
                row.push_back(format.alphaInFourthByte ? char(AlphaOf(c)) : '\0');
        }
    }
    // Three 24-bit pixels take 9 bytes and are padded to 12.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    return row;
}

bool WriteBmp(std::FILE* f, const CTestPicture& p, CTestLayout layout)
{
    const CBmpFormat format = BmpFormat(layout);
    std::vector<ARGB> colours;
    std::map<ARGB, int> index;
    if (format.paletteMost > 0 && !Palette(p, format.paletteMost, colours, index))
        return false;
    // The 5-6-5 layout carries a palette its pixels never use: readers must skip it by the offset.
    const std::size_t paletteEntries = format.paletteMost > 0                         ? format.paletteMost
                                       : format.bits == 16 && format.compression == 3 ? 16
                                                                                      : 0;
    std::string header;
    // A 40-byte header has no room for the masks, so they follow it as 12 separate bytes; the
    // 124-byte header contains them.
    const std::uint32_t masks = format.headerSize == 40 && format.compression == 3 ? 12 : 0;
    // For an 8-bit palette this is 14 + 40 + 256 * 4 = 1078; for the 5-6-5 layout, 14 + 40 + 12 +
    // 16 * 4 = 130.
    const std::uint32_t dataOffset = 14 + format.headerSize + masks + std::uint32_t(paletteEntries) * 4;
    // The 12-byte header stores width and height as 16-bit numbers and has no compression or
    // palette fields.
    if (format.headerSize == 12) {
        Le32(header, 12);
        Le16(header, std::uint32_t(p.width));
        Le16(header, std::uint32_t(p.height));
        Le16(header, 1);
        Le16(header, 24);
    } else {
        Le32(header, format.headerSize);
        Le32(header, std::uint32_t(p.width));
        // A negative height marks rows stored from the top down.
        Le32(header, std::uint32_t(format.topDown ? -p.height : p.height));
        Le16(header, 1);
        Le16(header, std::uint32_t(format.bits));
        Le32(header, format.compression);
        Le32(header, 0);
        Le32(header, 2835);
        Le32(header, 2835);
        Le32(header, std::uint32_t(paletteEntries));
        Le32(header, 0);
        if (format.compression == 3) {
            const bool six = format.bits == 16;
            Le32(header, six ? 0xf800 : 0x00ff0000);
            Le32(header, six ? 0x07e0 : 0x0000ff00);
            Le32(header, six ? 0x001f : 0x000000ff);
            if (format.headerSize > 40)
                Le32(header, six ? 0 : 0xff000000);
        }
        // Fills the longer header with zeros up to its declared size; the shorter one already has
        // its full length here.
        header.resize(14 + format.headerSize + masks - 14, '\0');
        if (format.headerSize == 124)
            header.replace(56, 4, "BGRs");  // LCS_sRGB, stored little-endian
    }
    for (std::size_t i = 0; i < paletteEntries; ++i) {
        // Entries beyond the picture's own colours get distinct filler values.
        const ARGB c = i < colours.size() ? colours[i] : MakeARGB(0, 0x12, 0x34, std::uint8_t(i));
        header += {char(BlueOf(c)), char(GreenOf(c)), char(RedOf(c)), 0};
    }
    std::string file = "BM";
    Le32(file, 0);  // the file size, which readers do not need
    Le32(file, 0);
    Le32(file, dataOffset);
    if (!Put(f, file + header))
        return false;
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words
    // or 12 bytes.
    const int rowBytes = (p.width * format.bits + 31) / 32 * 4;
    // Only uncompressed data has a size known beforehand and can be left as zeros; the run-length
    // layouts must be encoded row by row.
    if (!p.at && format.compression == 0)
        return ExtendTo(f, long(dataOffset) + long(rowBytes) * p.height);
    for (int stored = 0; stored < p.height; ++stored) {
        // Rows are stored from the bottom up unless the height is negative, so the first one
        // written is y = height - 1.
        const int y = format.topDown ? stored : p.height - 1 - stored;
        std::string row;
        if (format.compression == 1 || format.compression == 2) {
            std::vector<int> indices;
            for (int x = 0; x < p.width; ++x) {
                const ARGB c = p.At(x, y);
                // -1 makes RleRow skip the pixel with a move instead of giving it a colour.
                indices.push_back(AlphaOf(c) == 0 ? -1 : index[c]);
            }
            row = RleRow(indices, format.compression == 2, stored == p.height - 1);
        } else {
            row = BmpRow(p, y, format, index);
        }
        if (!Put(f, row))
            return false;
    }
    return true;
}

}  // namespace

bool WriteTestPicture(const fs::path& path, const CTestPicture& picture, CTestLayout layout)
{
    CFile f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    bool written = false;
    switch (layout) {
        case CTestLayout::Png24:
        case CTestLayout::Png32:
            written = WritePng(f.get(), picture, layout == CTestLayout::Png32);
            break;
        case CTestLayout::JpegBaseline:
        case CTestLayout::JpegProgressive:
            written = WriteJpeg(f.get(), picture, layout == CTestLayout::JpegProgressive);
            break;
        case CTestLayout::Gif:
            written = WriteGif(f.get(), picture);
            break;
        case CTestLayout::Tiff24:
        case CTestLayout::Tiff32:
            written = WriteTiff(f.get(), picture, layout == CTestLayout::Tiff32);
            break;
        // Any layout not named above is taken for a BMP, so a new layout of another format needs
        // its own case.
        default:
            written = WriteBmp(f.get(), picture, layout);
            break;
    }
    // Closing can fail while writing out the last bytes, so its result counts too. It comes first
    // in the expression so the file is closed even when writing failed, and release() keeps the
    // pointer from closing it again.
    return std::fclose(f.release()) == 0 && written;
}

std::string TestPictureBytes(const CTestPicture& picture, CTestLayout layout)
{
    std::string name = (fs::temp_directory_path() / "vitrelle-picture-XXXXXX").string();
    // mkstemp replaces the Xs in `name` and creates the file, which reserves a unique path that
    // WriteTestPicture then opens again by name.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    std::string bytes;
    if (WriteTestPicture(name, picture, layout)) {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reached whether or not writing succeeded, so no temporary file stays behind; a failure gives
    // an empty string.
    std::remove(name.c_str());
    return bytes;
}

}  // namespace vitrelle::test
