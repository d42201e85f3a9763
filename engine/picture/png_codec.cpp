// SPDX-License-Identifier: MIT
// PNG through libspng, decoded straight into the picture's buffer. Gamma and colour profiles are
// not applied: the stored values are the picture, as browsers show it by default.
#include "picture/picture_codecs.h"

#include <spng.h>

#include <memory>
#include <utility>

namespace vitrelle::picture {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

bool ReadPngSize(std::FILE* file, CPictureSize& size)
{
    // Signature, then the first chunk, which must be a 13-byte IHDR: width and height lead it.
    std::uint8_t head[24];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || BigEndian32(head + 8) != 13 ||
        BigEndian32(head + 12) != 0x49484452u)  // "IHDR"
        return false;
    size.width = BigEndian32(head + 16);
    size.height = BigEndian32(head + 20);
    return true;
}

CPictureError DecodePng(std::FILE* file, const CPictureSize& size, std::size_t scratch, CPixelBuffer& pixels)
{
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx)
        return CPictureError::NoMemory;
    spng_ihdr ihdr{};
    // Text, profiles and other chunks kept aside count against the scratch memory.
    if (spng_set_png_file(ctx.get(), file) != 0 || spng_set_chunk_limits(ctx.get(), scratch, scratch) != 0 ||
        spng_get_ihdr(ctx.get(), &ihdr) != 0)
        return CPictureError::Damaged;
    if (std::int64_t(ihdr.width) != size.width || std::int64_t(ihdr.height) != size.height)
        return CPictureError::Damaged;
    std::size_t bytes = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes) != 0 ||
        bytes != std::size_t(size.width) * std::size_t(size.height) * 4)
        return CPictureError::Damaged;
    pixels = AllocatePixels(size);
    if (pixels.empty())
        return CPictureError::NoMemory;
    const int status = spng_decode_image(ctx.get(), pixels.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (status != 0)
        return status == SPNG_EMEM || status == SPNG_ECHUNK_LIMITS ? CPictureError::NoMemory : CPictureError::Damaged;
    // R, G, B, A to B, G, R, A.
    std::uint8_t* p = pixels.data();
    for (std::size_t i = 0; i < bytes; i += 4)
        std::swap(p[i], p[i + 2]);
    return CPictureError::None;
}

}  // namespace vitrelle::picture
