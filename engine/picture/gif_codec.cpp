// SPDX-License-Identifier: MIT
// GIF, read by us: the first frame, with its own or the global colour table and the transparent
// colour of the graphic control block before it, on a transparent canvas as large as the logical
// screen or the frame, whichever reaches further. Its LZW codes go straight into the picture's
// buffer. A frame whose data ends before its last pixel is refused. Later frames are not read.
#include "picture/picture_codecs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vitrelle::picture {

namespace {

std::int64_t Le16(const std::uint8_t* p)
{
    return std::int64_t(p[0]) | std::int64_t(p[1]) << 8;
}

// Skips data sub-blocks up to and including their zero-length end.
bool SkipSubBlocks(std::FILE* file)
{
    for (;;) {
        const int length = std::getc(file);
        if (length == EOF)
            return false;
        if (length == 0)
            return true;
        if (std::fseek(file, length, SEEK_CUR) != 0)
            return false;
    }
}

using CColourTable = std::array<std::array<std::uint8_t, 3>, 256>;

// Reads the table a flags byte announces (bit 7, 2^(n+1) entries); false when it is cut short.
bool ReadColourTable(std::FILE* file, std::uint8_t flags, CColourTable& table, int& entries)
{
    if ((flags & 0x80) == 0)
        return true;
    entries = 2 << (flags & 7);
    for (int i = 0; i < entries; ++i)
        if (std::fread(table[std::size_t(i)].data(), 1, 3, file) != 3)
            return false;
    return true;
}

// Everything before the first frame's data, and the frame's place.
struct CGifFrame {
    std::int64_t screenWidth = 0, screenHeight = 0;
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    CColourTable colours{};
    int entries = 0;
    int transparent = -1;
};

bool ReadUpToFirstFrame(std::FILE* file, CGifFrame& f)
{
    std::uint8_t screen[13];
    if (std::fread(screen, 1, sizeof screen, file) != sizeof screen ||
        !ReadColourTable(file, screen[10], f.colours, f.entries))
        return false;
    f.screenWidth = Le16(screen + 6);
    f.screenHeight = Le16(screen + 8);
    for (;;) {
        const int block = std::getc(file);
        if (block == 0x21) {
            const int label = std::getc(file);
            if (label == 0xf9) {  // graphic control: the last one before the frame applies
                std::uint8_t control[5];
                if (std::fread(control, 1, sizeof control, file) != sizeof control || control[0] < 4)
                    return false;
                f.transparent = (control[1] & 1) != 0 ? control[4] : -1;
                if (std::fseek(file, control[0] - 4, SEEK_CUR) != 0)
                    return false;
            } else if (label == EOF) {
                return false;
            }
            if (!SkipSubBlocks(file))
                return false;
        } else if (block == 0x2c) {
            std::uint8_t d[9];
            if (std::fread(d, 1, sizeof d, file) != sizeof d || !ReadColourTable(file, d[8], f.colours, f.entries))
                return false;
            f.left = Le16(d);
            f.top = Le16(d + 2);
            f.width = Le16(d + 4);
            f.height = Le16(d + 6);
            f.interlaced = (d[8] & 0x40) != 0;
            return f.width > 0 && f.height > 0;
        } else {
            return false;  // the trailer or anything else before a frame
        }
    }
}

// The LZW codes of one frame, low bit first, from its data sub-blocks.
class CCodeReader {
public:
    explicit CCodeReader(std::FILE* file) : file_(file) {}

    // The next code of `size` bits; false when the data has ended.
    bool Next(int size, int& code)
    {
        while (count_ < size) {
            if (left_ == 0) {
                const int length = ended_ ? EOF : std::getc(file_);
                if (length == EOF || length == 0) {
                    ended_ = true;
                    return false;
                }
                left_ = length;
            }
            const int byte = std::getc(file_);
            if (byte == EOF) {
                ended_ = true;
                return false;
            }
            --left_;
            bits_ |= std::uint32_t(byte) << count_;
            count_ += 8;
        }
        code = int(bits_ & ((1u << size) - 1));
        bits_ >>= size;
        count_ -= size;
        return true;
    }

private:
    std::FILE* file_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    int left_ = 0;
    bool ended_ = false;
};

// Writes the frame's colour indices into the canvas in the order they come, interlaced or not.
class CFrameWriter {
public:
    CFrameWriter(const CGifFrame& f, std::uint8_t* canvas, std::int64_t canvasWidth)
        : f_(f), canvas_(canvas), stride_(std::size_t(canvasWidth) * 4)
    {
    }

    bool Done() const { return y_ >= f_.height; }
    void Put(int index)
    {
        if (Done())
            return;  // more pixels than the frame holds are ignored
        std::uint8_t* p = canvas_ + std::size_t(f_.top + y_) * stride_ + std::size_t(f_.left + x_) * 4;
        if (index == f_.transparent) {
            std::memset(p, 0, 4);
        } else {
            static constexpr std::array<std::uint8_t, 3> kBlack{};
            const auto& c = index < f_.entries ? f_.colours[std::size_t(index)] : kBlack;
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = 255;
        }
        if (++x_ < f_.width)
            return;
        x_ = 0;
        if (!f_.interlaced) {
            ++y_;
            return;
        }
        // Passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
        static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        y_ += kStep[pass_];
        while (y_ >= f_.height && pass_ < 3)
            y_ = kStart[++pass_];
    }

private:
    const CGifFrame& f_;
    std::uint8_t* canvas_;
    std::size_t stride_;
    std::int64_t x_ = 0, y_ = 0;
    int pass_ = 0;
};

// Decodes the frame's LZW data (the minimum code size byte first); false when it is damaged or
// ends before the frame is full.
bool DecodeFrame(std::FILE* file, CFrameWriter& out)
{
    const int minSize = std::getc(file);
    if (minSize < 1 || minSize > 8)
        return false;
    const int clear = 1 << minSize, end = clear + 1;
    std::array<std::uint16_t, 4096> prefix{};
    std::array<std::uint8_t, 4096> suffix{}, first{};
    std::array<std::uint8_t, 4096> string{};
    for (int i = 0; i < clear; ++i)
        suffix[std::size_t(i)] = first[std::size_t(i)] = std::uint8_t(i);
    CCodeReader codes(file);
    int size = minSize + 1, next = end + 1, previous = -1, code = 0;
    while (!out.Done() && codes.Next(size, code)) {
        if (code == clear) {
            size = minSize + 1;
            next = end + 1;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (previous < 0) {
            if (code >= clear)
                return false;
            out.Put(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= 4096))
            return false;
        // The new entry: the previous string and the first index of this one (of itself when new).
        const std::uint8_t head = first[std::size_t(code == next ? previous : code)];
        if (next < 4096) {
            prefix[std::size_t(next)] = std::uint16_t(previous);
            suffix[std::size_t(next)] = head;
            first[std::size_t(next)] = first[std::size_t(previous)];
            if (++next == 1 << size && size < 12)
                ++size;
        }
        int length = 0;
        for (int c = code; c >= 0; c = c >= clear ? prefix[std::size_t(c)] : -1)
            string[std::size_t(length++)] = suffix[std::size_t(c)];
        while (length > 0)
            out.Put(string[std::size_t(--length)]);
        previous = code;
    }
    return out.Done();
}

// Makes what the frame leaves of the canvas transparent. Only then: the pages of a picture
// refused for its data are never touched beyond where its data ended.
void ClearAround(const CGifFrame& f, const CPictureSize& size, std::uint8_t* canvas)
{
    const std::size_t stride = std::size_t(size.width) * 4;
    for (std::int64_t y = 0; y < size.height; ++y) {
        std::uint8_t* row = canvas + std::size_t(y) * stride;
        if (y < f.top || y >= f.top + f.height) {
            std::memset(row, 0, stride);
            continue;
        }
        std::memset(row, 0, std::size_t(f.left) * 4);
        std::memset(row + std::size_t(f.left + f.width) * 4, 0, std::size_t(size.width - f.left - f.width) * 4);
    }
}

}  // namespace

bool ReadGifSize(std::FILE* file, CPictureSize& size)
{
    CGifFrame f;
    if (!ReadUpToFirstFrame(file, f))
        return false;
    size.width = std::max(f.screenWidth, f.left + f.width);
    size.height = std::max(f.screenHeight, f.top + f.height);
    return true;
}

CPictureError DecodeGif(std::FILE* file, const CPictureSize& size, std::size_t, CPixelBuffer& pixels)
{
    CGifFrame f;
    if (!ReadUpToFirstFrame(file, f) || f.entries == 0 || std::max(f.screenWidth, f.left + f.width) != size.width ||
        std::max(f.screenHeight, f.top + f.height) != size.height)
        return CPictureError::Damaged;
    pixels = AllocatePixels(size);
    if (pixels.empty())
        return CPictureError::NoMemory;
    CFrameWriter out(f, pixels.data(), size.width);
    if (!DecodeFrame(file, out))
        return CPictureError::Damaged;
    ClearAround(f, size, pixels.data());
    return CPictureError::None;
}

}  // namespace vitrelle::picture
