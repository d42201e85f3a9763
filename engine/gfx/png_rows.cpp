// SPDX-License-Identifier: MIT
#include "gfx/png_rows.h"

#include <array>
#include <cstring>

namespace vitrelle {

namespace {

// Division by alpha as a multiplication: (c * 255 + a / 2) / a is below 2^16 and times a below
// 2^24, so the product with ceil(2^24 / a) shifted down by 24 is the exact quotient.
constexpr std::array<std::uint32_t, 256> kReciprocal = [] {
    std::array<std::uint32_t, 256> table{};
    // Entry 0 stays zero because there is no quotient for it; StraightPixel deals with alpha 0
    // before it would reach the table.
    for (std::uint32_t a = 1; a < 256; ++a)
        table[a] = ((1u << 24) + a - 1) / a;
    return table;
}();

inline std::uint8_t Straight(std::uint32_t c, std::uint32_t a)
{
    // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives 16384 * 131072 >> 24 = 128, where
    // the plain quotient is 127.5.
    const std::uint64_t v = (std::uint64_t(c * 255 + a / 2) * kReciprocal[a]) >> 24;
    // A premultiplied colour above its alpha would pass 255 (c = 200, a = 100 gives 510), so it is
    // held at 255 rather than wrapping in the cast.
    return std::uint8_t(v > 255 ? 255 : v);
}

// The straight bytes of one pixel.
inline void StraightPixel(std::uint32_t p, bool rgb24Source, std::size_t channels, std::uint8_t* out)
{
    const std::uint32_t a = rgb24Source ? 255 : p >> 24;
    if (a == 255) {
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
    } else if (a == 0) {
        // With no alpha there is nothing to divide by, so whatever colour the pixel held becomes
        // black.
        out[0] = out[1] = out[2] = 0;
    } else {
        out[0] = Straight((p >> 16) & 0xff, a);
        out[1] = Straight((p >> 8) & 0xff, a);
        out[2] = Straight(p & 0xff, a);
    }
    if (channels == 4)
        out[3] = std::uint8_t(a);
}

constexpr std::uint32_t kAdlerBase = 65521;

}  // namespace

void StraightRow(const std::uint32_t* row, const CPngRowFormat& format, std::uint8_t* out)
{
    for (int x = 0; x < format.width; ++x, out += format.channels)
        StraightPixel(row[x], format.rgb24Source, format.channels, out);
}

bool FilterRow(const std::uint32_t* row, const std::uint32_t* above, const CPngRowFormat& format, int filter,
               std::uint8_t* out)
{
    out[0] = std::uint8_t(filter);
    std::uint8_t* dst = out + 1;
    const std::size_t channels = format.channels;
    // PNG takes the row above the first as zeros, so for that row the straight bytes already are
    // the Up differences, and the filter byte can stay as asked.
    if (filter != kPngFilterUp || above == nullptr) {
        StraightRow(row, format, dst);
        return false;
    }
    // Equal pixels convert to equal bytes, so the differences are zero without converting. RGB24
    // rows that differ just in the ignored high byte miss this shortcut but still come out as
    // zeros below.
    if (std::memcmp(row, above, std::size_t(format.width) * 4) == 0) {
        std::memset(dst, 0, format.RowBytes());
        return true;
    }
    std::uint8_t here[4];
    std::uint8_t there[4];
    for (int x = 0; x < format.width; ++x, dst += channels) {
        if (row[x] == above[x]) {
            std::memset(dst, 0, channels);
            continue;
        }
        StraightPixel(row[x], format.rgb24Source, channels, here);
        StraightPixel(above[x], format.rgb24Source, channels, there);
        // The difference wraps modulo 256 as PNG expects: 3 less 5 is stored as 254.
        for (std::size_t i = 0; i < channels; ++i)
            dst[i] = std::uint8_t(here[i] - there[i]);
    }
    return false;
}

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t length)
{
    // Sums in 64 bits reduced once per block: within a block of 2^20 bytes b grows by at most
    // 2^20 times a, and a by 255 a byte, far below 2^64.
    constexpr std::size_t kBlock = std::size_t(1) << 20;
    // The low half of the checksum is the sum of the bytes, the high half the sum of those sums; a
    // fresh checksum of 1 starts with a = 1 and b = 0.
    std::uint64_t a = adler & 0xffff;
    std::uint64_t b = adler >> 16;
    while (length > 0) {
        const std::size_t n = length < kBlock ? length : kBlock;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word == 0) {
                // Eight zero bytes leave a alone and add it to b eight times over.
                b += 8 * a;
                continue;
            }
            for (std::size_t k = 0; k < 8; ++k) {
                a += bytes[i + k];
                b += a;
            }
        }
        for (; i < n; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= kAdlerBase;
        b %= kAdlerBase;
        bytes += n;
        length -= n;
    }
    return std::uint32_t(b << 16 | a);
}

}  // namespace vitrelle
