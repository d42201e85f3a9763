// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrelle {

// PNG filter types the writer uses for every row.
constexpr int kPngFilterNone = 0;
constexpr int kPngFilterUp = 2;

// How a row of Cairo pixels becomes PNG bytes: the source's layout and how many bytes a pixel
// takes in the file (4: R, G, B, A with straight alpha; 3: R, G, B).
struct CPngRowFormat {
    int width = 0;
    bool rgb24Source = false;  // Cairo's RGB24: the high byte is ignored and alpha is 255
    std::size_t channels = 4;

    std::size_t RowBytes() const { return std::size_t(width) * channels; }
};

// The straight bytes of one row of Cairo pixels (premultiplied 0xAARRGGBB), exactly as
// Unpremultiply gives them.
void StraightRow(const std::uint32_t* row, const CPngRowFormat& format, std::uint8_t* out);

// One filtered row as the file holds it: the filter byte, then the row's straight bytes, less
// those of the row above for the Up filter (`above` is the row above in the bitmap's memory,
// null for the first row of the image). Pixels equal to the ones above are not converted at all;
// returns true when the whole row equals the one above, which text images have in long runs.
bool FilterRow(const std::uint32_t* row, const std::uint32_t* above, const CPngRowFormat& format, int filter,
               std::uint8_t* out);

// zlib's Adler-32 of `length` more bytes after `adler`, with runs of zero bytes (most of a
// filtered text image) taken eight at a time.
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t* bytes, std::size_t length);

}  // namespace vitrelle
