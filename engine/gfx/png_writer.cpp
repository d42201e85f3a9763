#include "gfx/png_writer.h"

#include "gfx/parallel.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vitrelle {

CVLPngOptions CVLPngOptions::Fast()
{
    // Text images are long runs of equal pixels: the Up filter with zlib's run-length strategy
    // at level 1 is the quickest setting measured and still small (twenty 48 pt lines,
    // 864 x 1280, on one thread: 35-44 ms and 193 KB, against 160-180 ms and 176 KB for adaptive
    // filtering at level 6; in strips on eight threads 7 ms).
    return CVLPngOptions{1, SPNG_FILTER_CHOICE_UP, 3};
}

// Adaptive filtering with zlib's filtered strategy at level 6: 5-27 % smaller than Fast and than
// level 9 with the run-length strategy, in 1.3-1.6 times the latter's time. Level 9 saves 3-6 %
// more for 3-6 times the time, up to a second on large images.
CVLPngOptions CVLPngOptions::Small()
{
    return CVLPngOptions{6, SPNG_FILTER_CHOICE_ALL, 1};
}

namespace {

// The straight bytes (RGBA or RGB) of one row of the bitmap's memory.
void StraightRow(const std::uint32_t* src, int width, bool rgb24Source, std::size_t channels, std::uint8_t* dst)
{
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

// Rows y0 .. y1 - 1 of an image as one piece of a zlib stream: straight bytes, each row behind
// its filter byte, deflated on their own. Every piece but the last ends on a byte boundary
// without closing the stream, so the pieces laid end to end are one stream.
struct CDeflatedStrip {
    int y0 = 0;
    int y1 = 0;
    std::vector<std::uint8_t> bytes;
    uLong adler = 1;            // of the filtered rows
    std::size_t rawLength = 0;  // of the filtered rows
    bool ok = false;
};

constexpr int kFilterNone = 0;
constexpr int kFilterUp = 2;

void DeflateStrip(CDeflatedStrip& strip, const CVLBitmap& bitmap, std::size_t channels, int filter,
                  const CVLPngOptions& options, bool last)
{
    const int width = bitmap.Width();
    const std::size_t rowBytes = std::size_t(width) * channels;
    cairo_surface_t* surface = bitmap.Surface();
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool rgb24Source = bitmap.PixelFormat() == CVLBitmap::Format::Rgb24;
    const auto row = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    };

    std::vector<std::uint8_t> raw((rowBytes + 1) * std::size_t(strip.y1 - strip.y0));
    std::vector<std::uint8_t> above(rowBytes, 0);  // the row above the strip, straight
    std::vector<std::uint8_t> current(rowBytes);
    if (filter == kFilterUp && strip.y0 > 0)
        StraightRow(row(strip.y0 - 1), width, rgb24Source, channels, above.data());
    std::uint8_t* out = raw.data();
    for (int y = strip.y0; y < strip.y1; ++y) {
        StraightRow(row(y), width, rgb24Source, channels, current.data());
        *out++ = std::uint8_t(filter);
        if (filter == kFilterUp)
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = std::uint8_t(current[i] - above[i]);
        else
            std::copy(current.begin(), current.end(), out);
        out += rowBytes;
        std::swap(above, current);
    }
    strip.rawLength = raw.size();
    strip.adler = adler32(1, raw.data(), uInt(raw.size()));

    z_stream zs{};
    if (deflateInit2(&zs, options.compressionLevel, Z_DEFLATED, -15, 8, options.compressionStrategy) != Z_OK)
        return;
    strip.bytes.resize(deflateBound(&zs, uLong(raw.size())) + 16);
    zs.next_in = raw.data();
    zs.avail_in = uInt(raw.size());
    zs.next_out = strip.bytes.data();
    zs.avail_out = uInt(strip.bytes.size());
    const int result = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    strip.ok = (last ? result == Z_STREAM_END : result == Z_OK) && zs.avail_in == 0;
    strip.bytes.resize(zs.total_out);
    deflateEnd(&zs);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t length)
{
    PutBigEndian(out, std::uint32_t(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    PutBigEndian(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A PNG with one filter for every row, deflated in strips on several threads at once: most of
// the time of writing a large image is deflating it, and the strips' streams join into one.
std::optional<std::vector<std::uint8_t>> EncodeInStrips(const CVLBitmap& bitmap, std::size_t channels, int filter,
                                                        const CVLPngOptions& options)
{
    const int height = bitmap.Height();
    const std::size_t rowBytes = std::size_t(bitmap.Width()) * channels;
    // Strips of at least 256 KB of pixels, so that each thread has work worth starting it for
    // and a strip's fresh dictionary costs little.
    constexpr std::size_t kStripBytes = 256 * 1024;
    const int rowsPerStrip = int(std::max<std::size_t>(1, kStripBytes / (rowBytes + 1)));
    const unsigned threads = options.threads > 0 ? unsigned(options.threads) : unsigned(ParallelThreads());
    const int strips = std::clamp((height + rowsPerStrip - 1) / rowsPerStrip, 1, int(std::min(threads, 16u)));
    std::vector<CDeflatedStrip> pieces(static_cast<std::size_t>(strips));
    for (int i = 0; i < strips; ++i) {
        pieces[std::size_t(i)].y0 = int(std::int64_t(height) * i / strips);
        pieces[std::size_t(i)].y1 = int(std::int64_t(height) * (i + 1) / strips);
    }
    cairo_surface_flush(bitmap.Surface());
    ParallelFor(strips, [&](int i) {
        DeflateStrip(pieces[std::size_t(i)], bitmap, channels, filter, options, i == strips - 1);
    });
    uLong adler = pieces[0].adler;
    std::size_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].ok)
            return std::nullopt;
        if (i > 0)
            adler = adler32_combine(adler, pieces[i].adler, z_off_t(pieces[i].rawLength));
        total += pieces[i].bytes.size();
    }

    // The zlib stream: header (deflate, 32 KB window), the pieces, the checksum.
    std::vector<std::uint8_t> stream;
    stream.reserve(total + 6);
    stream.push_back(0x78);
    stream.push_back(0x01);
    for (const CDeflatedStrip& piece : pieces)
        stream.insert(stream.end(), piece.bytes.begin(), piece.bytes.end());
    PutBigEndian(stream, std::uint32_t(adler));

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(stream.size() + 64 + stream.size() / (1u << 30) * 12);
    std::vector<std::uint8_t> header;
    PutBigEndian(header, std::uint32_t(bitmap.Width()));
    PutBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header.data(), header.size());
    constexpr std::size_t kMaxChunk = std::size_t(1) << 30;
    for (std::size_t at = 0; at < stream.size(); at += kMaxChunk)
        PutChunk(png, "IDAT", stream.data() + at, std::min(kMaxChunk, stream.size() - at));
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace

std::vector<std::uint8_t> StraightRows(const CVLBitmap& bitmap, CVLPngColor color)
{
    if (!bitmap.IsValid())
        return {};
    const std::size_t channels = color == CVLPngColor::Rgba32 ? 4 : 3;
    const std::size_t rowBytes = std::size_t(bitmap.Width()) * channels;
    std::vector<std::uint8_t> raw(rowBytes * std::size_t(bitmap.Height()));
    cairo_surface_t* surface = bitmap.Surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.Height(); ++y)
        StraightRow(reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride)), bitmap.Width(),
                    bitmap.PixelFormat() == CVLBitmap::Format::Rgb24, channels, raw.data() + std::size_t(y) * rowBytes);
    return raw;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const CVLBitmap& bitmap, CVLPngColor color,
                                                   const CVLPngOptions& options)
{
    if (!bitmap.IsValid())
        return std::nullopt;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t channels = color == CVLPngColor::Rgba32 ? 4 : 3;
    // One filter for every row: strips deflated at once. Adaptive filtering goes through libspng.
    if (options.filterChoice == SPNG_FILTER_CHOICE_UP || options.filterChoice == SPNG_FILTER_CHOICE_NONE)
        return EncodeInStrips(bitmap, channels, options.filterChoice == SPNG_FILTER_CHOICE_UP ? kFilterUp : kFilterNone,
                              options);

    const std::vector<std::uint8_t> raw = StraightRows(bitmap, color);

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
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &length, &error), std::free);
    if (!png || error != 0)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

}  // namespace vitrelle
