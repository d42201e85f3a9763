#include "gfx/png_writer.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace vitrelle {

CVLPngOptions CVLPngOptions::Fast()
{
    // Text images are long runs of equal pixels: the Up filter with zlib's run-length strategy
    // at level 1 is the quickest setting measured and still small (twenty 48 pt lines,
    // 864 x 1280: 35-44 ms and 193 KB, against 160-180 ms and 176 KB for adaptive filtering at
    // level 6).
    return CVLPngOptions{1, SPNG_FILTER_CHOICE_UP, 3};
}

// Adaptive filtering with zlib's filtered strategy at level 6: 5-27 % smaller than Fast and than
// level 9 with the run-length strategy, in 1.3-1.6 times the latter's time. Level 9 saves 3-6 %
// more for 3-6 times the time, up to a second on large images.
CVLPngOptions CVLPngOptions::Small() { return CVLPngOptions{6, SPNG_FILTER_CHOICE_ALL, 1}; }

std::optional<std::vector<std::uint8_t>> EncodePng(const CVLBitmap& bitmap, CVLPngColor color,
                                                   const CVLPngOptions& options)
{
    if (!bitmap.IsValid())
        return std::nullopt;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t channels = color == CVLPngColor::Rgba32 ? 4 : 3;
    const std::size_t rowBytes = std::size_t(width) * channels;

    std::vector<std::uint8_t> raw(rowBytes * std::size_t(height));
    cairo_surface_t* surface = bitmap.Surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool rgb24Source = bitmap.PixelFormat() == CVLBitmap::Format::Rgb24;
    for (int y = 0; y < height; ++y) {
        auto* src = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        std::uint8_t* dst = raw.data() + std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = src[x];
            const ARGB c = rgb24Source ? (p | 0xff000000u) : Unpremultiply(p);
            *dst++ = RedOf(c);
            *dst++ = GreenOf(c);
            *dst++ = BlueOf(c);
            if (channels == 4)
                *dst++ = AlphaOf(c);
        }
    }

    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx)
        return std::nullopt;
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, options.compressionLevel);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, options.compressionStrategy);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, options.filterChoice);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0)
        return std::nullopt;
    if (spng_encode_image(ctx.get(), raw.data(), raw.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0)
        return std::nullopt;
    std::size_t length = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &length, &error),
                                                    std::free);
    if (!png || error != 0)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

}  // namespace vitrelle
