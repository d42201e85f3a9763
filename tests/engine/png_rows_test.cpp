// SPDX-License-Identifier: MIT
// The PNG writer's row work against the plain arithmetic it stands for: conversion out of
// premultiplication against Unpremultiply for every alpha and colour value, the Up filter's
// shortcuts for pixels and rows equal to the ones above against converting both rows and
// subtracting, and the Adler-32 that skips zero runs against zlib's.
#include "gfx/bitmap.h"
#include "gfx/png_rows.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

// Every alpha with every colour value, including colours above their alpha, which a
// premultiplied pixel should not have but a wrapped picture may.
std::vector<std::uint32_t> EveryAlphaAndColour()
{
    // Red holds c, green 255 - c and blue a scrambled c, so swapped channels show up. As 37 is
    // odd, c * 37 also runs through all 256 values. Alpha 1 with c = 2 gives 0x0102fd4b.
    std::vector<std::uint32_t> row;
    for (std::uint32_t a = 0; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; ++c)
            row.push_back(a << 24 | c << 16 | (255 - c) << 8 | ((c * 37 + a) & 0xff));
    return row;
}

TEST(PngRowsTest, StraightBytesAreUnpremultiplyOfEveryPixel)
{
    const std::vector<std::uint32_t> row = EveryAlphaAndColour();
    // With three channels the alpha is dropped, but the colours must still be divided by it.
    for (const std::size_t channels : {std::size_t(4), std::size_t(3)}) {
        const CPngRowFormat format{int(row.size()), false, channels};
        std::vector<std::uint8_t> out(format.RowBytes());
        // StraightRow writes pixel bytes only; the filter type byte in front of a row comes from
        // FilterRow.
        StraightRow(row.data(), format, out.data());
        int wrong = 0;
        for (std::size_t x = 0; x < row.size(); ++x) {
            const ARGB want = Unpremultiply(row[x]);
            // The source pixel is one 32-bit value with alpha on top, while the output is separate
            // bytes in the order red, green, blue, alpha.
            const std::uint8_t* got = out.data() + x * channels;
            const bool same = got[0] == RedOf(want) && got[1] == GreenOf(want) && got[2] == BlueOf(want) &&
                              (channels == 3 || got[3] == AlphaOf(want));
            // The first five mismatches are printed and the rest only counted, so a broken
            // conversion does not flood the log with up to 65536 messages.
            if (!same && wrong++ < 5)
                ADD_FAILURE() << channels << " channels, pixel " << std::hex << row[x] << ": want " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PngRowsTest, OpaqueSourceIgnoresItsHighByte)
{
    // Read as premultiplied, the second pixel would have its 0x12 scaled up by 255 / 127 to about
    // 0x24. As an opaque source all three keep their colours and get alpha 255.
    const std::vector<std::uint32_t> row{0x00123456, 0x7f123456, 0xff000000};
    const CPngRowFormat format{3, true, 4};
    std::vector<std::uint8_t> out(format.RowBytes());
    StraightRow(row.data(), format, out.data());
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x12, 0x34, 0x56, 255, 0x12, 0x34, 0x56, 255, 0, 0, 0, 255}));
}

// One way of calling FilterRow. Without a row above, it is given a null pointer, as for the first
// row of a picture.
struct FilterCase {
    const char* name;
    int filter;
    std::size_t channels;
    bool rgb24Source;
    bool hasAbove;
    int changedPixels;  // pixels of the row that differ from the row above
    bool wholeRowSame;  // what FilterRow should report
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngFilterRowTest : public ::testing::TestWithParam<FilterCase> {};

// The filtered row equals the straightforward one: both rows converted whole, then subtracted.
TEST_P(PngFilterRowTest, MatchesConvertingBothRows)
{
    const FilterCase& c = GetParam();
    std::vector<std::uint32_t> above = EveryAlphaAndColour();
    // An odd length leaves a remainder for any loop that takes pixels in groups of 2, 4 or 8. The
    // pixels that stay have alphas from 0 to 11.
    above.resize(3001);
    std::vector<std::uint32_t> row = above;
    std::mt19937 random(7);
    // An index may be drawn twice, so changedPixels is an upper limit on the pixels that differ.
    // The fixed seed gives the same row on every run.
    for (int i = 0; i < c.changedPixels; ++i)
        row[random() % row.size()] = random();
    const CPngRowFormat format{int(row.size()), c.rgb24Source, c.channels};

    std::vector<std::uint8_t> here(format.RowBytes());
    // PNG treats the row above the first one as zeros, so without a row above the Up filter yields
    // the bytes unchanged.
    std::vector<std::uint8_t> there(format.RowBytes(), 0);
    StraightRow(row.data(), format, here.data());
    if (c.hasAbove)
        StraightRow(above.data(), format, there.data());
    // The filter type leads the row, and differences wrap modulo 256: 5 under 7 is stored as 254.
    std::vector<std::uint8_t> want{std::uint8_t(c.filter)};
    for (std::size_t i = 0; i < here.size(); ++i)
        want.push_back(c.filter == kPngFilterUp ? std::uint8_t(here[i] - there[i]) : here[i]);

    // The 0xAA filling exposes any byte FilterRow leaves unwritten. Pixels equal to those above
    // must still be written as zeros, even when the whole row is the same.
    std::vector<std::uint8_t> got(format.RowBytes() + 1, 0xAA);
    const bool same = FilterRow(row.data(), c.hasAbove ? above.data() : nullptr, format, c.filter, got.data());
    EXPECT_EQ(same, c.wholeRowSame);
    EXPECT_EQ(got, want);
}

// Only the Up filter with an identical row above reports a repeated row. The None filter reports
// false even when the rows are equal, and so does a first row.
INSTANTIATE_TEST_SUITE_P(Cases, PngFilterRowTest,
                         ::testing::Values(FilterCase{"UpSameRow", kPngFilterUp, 4, false, true, 0, true},
                                           FilterCase{"UpSameRowRgb", kPngFilterUp, 3, false, true, 0, true},
                                           FilterCase{"UpFewPixelsChanged", kPngFilterUp, 4, false, true, 5, false},
                                           FilterCase{"UpManyPixelsChanged", kPngFilterUp, 4, false, true, 2000, false},
                                           FilterCase{"UpManyPixelsChangedRgb", kPngFilterUp, 3, false, true, 2000,
                                                      false},
                                           FilterCase{"UpOpaqueSource", kPngFilterUp, 3, true, true, 300, false},
                                           FilterCase{"UpFirstRow", kPngFilterUp, 4, false, false, 0, false},
                                           FilterCase{"NoneSameRow", kPngFilterNone, 4, false, true, 0, false},
                                           FilterCase{"NoneChanged", kPngFilterNone, 3, false, true, 300, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AdlerCase {
    const char* name;
    std::size_t length;
    int zeroPercent;  // of the bytes, in runs
    // The checksum to continue from; Adler-32 starts at 1 when there is no data yet.
    std::uint32_t start;
};

void PrintTo(const AdlerCase& c, std::ostream* os)
{
    *os << c.name;
}

class PngAdlerTest : public ::testing::TestWithParam<AdlerCase> {};

TEST_P(PngAdlerTest, MatchesZlib)
{
    const AdlerCase& c = GetParam();
    std::vector<std::uint8_t> bytes(c.length);
    std::mt19937 random(11);
    // The inner loop advances i, one run of 1 to 700 bytes at a time. Each run is zero with a
    // chance of zeroPercent, and bytes of other runs have their lowest bit set so that none is
    // zero by accident.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t run = 1 + random() % 700;
        const bool zero = int(random() % 100) < c.zeroPercent;
        for (std::size_t k = 0; k < run && i < bytes.size(); ++k, ++i)
            bytes[i] = zero ? 0 : std::uint8_t(random() | 1);
    }
    // adler32_z takes the length as a size_t, where adler32 takes a narrower type.
    const auto want = std::uint32_t(adler32_z(c.start, bytes.data(), bytes.size()));
    EXPECT_EQ(Adler32(c.start, bytes.data(), bytes.size()), want);
    // In pieces of odd lengths, as rows arrive.
    std::uint32_t adler = c.start;
    // The checksum of one piece is the start of the next, and the last piece is cut to what is
    // left: 500001 bytes end with a piece of 1686. Empty input skips the loop and keeps the start
    // value.
    for (std::size_t at = 0; at < bytes.size(); at += 3585)
        adler = Adler32(adler, bytes.data() + at, std::min<std::size_t>(3585, bytes.size() - at));
    EXPECT_EQ(adler, want);
}

// Both halves of 0xfff0fff0 are 65520, the largest remainder modulo 65521, so the sums begin as
// high as they can. The lengths just over 3 << 20 leave 5 or 13 bytes after the last full
// megabyte.
INSTANTIATE_TEST_SUITE_P(Cases, PngAdlerTest,
                         ::testing::Values(AdlerCase{"Empty", 0, 0, 1}, AdlerCase{"FewBytes", 7, 0, 1},
                                           AdlerCase{"NoZeros", 100000, 0, 1},
                                           AdlerCase{"AllZerosPastABlock", (3u << 20) + 5, 100, 0x12345678},
                                           AdlerCase{"NoZerosPastABlock", (3u << 20) + 5, 0, 0xfff0fff0},
                                           AdlerCase{"MostlyZeros", (3u << 20) + 13, 95, 1},
                                           AdlerCase{"HalfZeros", 500001, 50, 0xfff0fff0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle
