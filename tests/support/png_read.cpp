// SPDX-License-Identifier: MIT
#include "support/png_read.h"

#include <spng.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace vitrelle::test {

// Converts between PNG data and straight ARGB pixels through libspng. Reading from a path loads
// the whole file and hands it to the decoder that takes bytes, while writing packs the pixels as
// RGBA and encodes them into an open file. A failure ends in an empty optional or false, with no
// reason given.
std::optional<CDecodedPng> DecodePng(const std::vector<std::uint8_t>& bytes)
{
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0)
        return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0)
        return std::nullopt;
    std::size_t size = 0;
    // RGBA8 output has four bytes a pixel whatever colour type the file uses, so the original type
    // survives only in the header value kept as colorType.
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0)
        return std::nullopt;
    std::vector<std::uint8_t> rgba(size);
    if (spng_decode_image(ctx.get(), rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
        return std::nullopt;
    CDecodedPng png;
    png.width = int(ihdr.width);
    png.height = int(ihdr.height);
    png.colorType = ihdr.color_type;
    png.pixels.resize(std::size_t(png.width) * std::size_t(png.height));
    // Pixel 2, say, takes red, green and blue from bytes 8, 9 and 10 and alpha from byte 11.
    for (std::size_t i = 0; i < png.pixels.size(); ++i)
        png.pixels[i] = MakeARGB(rgba[i * 4 + 3], rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
    return png;
}

std::optional<CDecodedPng> ReadPngFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<ARGB>& pixels)
{
    std::vector<std::uint8_t> rgba;
    for (ARGB c : pixels)
        rgba.insert(rgba.end(), {RedOf(c), GreenOf(c), BlueOf(c), AlphaOf(c)});
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "wb"), fclose);
    if (!ctx || !file || spng_set_png_file(ctx.get(), file.get()) != 0)
        return false;
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(width);
    ihdr.height = std::uint32_t(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // SPNG_FMT_PNG means the buffer already has the header's layout, so bit depth and colour type
    // must match the four bytes packed above.
    return spng_set_ihdr(ctx.get(), &ihdr) == 0 &&
           spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
}

}  // namespace vitrelle::test
