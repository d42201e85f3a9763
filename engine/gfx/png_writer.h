// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vitrelle {

// What a PNG file holds: 32-bit RGBA with straight alpha, or 24-bit RGB with alpha dropped.
enum class CVLPngColor { Rgba32, Rgb24 };

// Encoder settings. Fast suits files written often and read soon (the clipboard copy, scripts);
// Small suits files that are kept.
struct CVLPngOptions {
    int compressionLevel = 6;     // zlib 0 to 9
    int filterChoice = 0xF8;      // libspng filter set: bit 3 none, 4 sub, 5 up, 6 average, 7 Paeth
    int compressionStrategy = 0;  // zlib strategy (0 default, 1 filtered, 2 huffman only, 3 RLE)
    // With one filter for every row (none or up), the rows are deflated in up to this many
    // strips on the engine's threads; 0 takes up to 16, on any machine alike.
    int threads = 0;

    static CVLPngOptions Fast();
    static CVLPngOptions Small();
};

// The straight rows a PNG of `color` holds for a valid bitmap: R, G, B (and A) bytes per pixel, rows
// top to bottom without padding, colours taken out of premultiplication.
std::vector<std::uint8_t> StraightRows(const CVLBitmap& bitmap, CVLPngColor color);

// The PNG bytes of a valid bitmap; empty when the bitmap is invalid or encoding failed. One
// filter for every row is written with zlib in strips of at least 256 KB deflated at once, whose
// streams join into one; adaptive filtering is written with libspng.
std::optional<std::vector<std::uint8_t>> EncodePng(const CVLBitmap& bitmap, CVLPngColor color,
                                                   const CVLPngOptions& options = CVLPngOptions::Fast());

// How the last PNG written in strips on this thread laid out its memory: how many strips, the
// deflate streams' state for how many of them at once, its size in bytes, and how many bytes
// from its start were advised for huge pages (0 where the system has none).
struct CPngStripEncode {
    int strips = 0;
    int streams = 0;
    std::size_t stateBytes = 0;
    std::size_t hugeAdvised = 0;
};
CPngStripEncode LastStripEncode();

}  // namespace vitrelle
