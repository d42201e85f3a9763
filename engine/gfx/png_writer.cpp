// SPDX-License-Identifier: MIT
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

// The bitmap's rows as straight bytes, converted one row at a time as the encoder asks for them.
class CStraightRowReader {
public:
    CStraightRowReader(const CVLBitmap& bitmap, std::size_t channels)
        : data_(cairo_image_surface_get_data(bitmap.Surface())),
          stride_(std::size_t(cairo_image_surface_get_stride(bitmap.Surface()))),
          width_(bitmap.Width()),
          rgb24Source_(bitmap.PixelFormat() == CVLBitmap::Format::Rgb24),
          channels_(channels)
    {
    }

    std::size_t RowBytes() const { return std::size_t(width_) * channels_; }

    void Read(int y, std::uint8_t* dst) const
    {
        StraightRow(reinterpret_cast<const std::uint32_t*>(data_ + std::size_t(y) * stride_), width_, rgb24Source_,
                    channels_, dst);
    }

private:
    const unsigned char* data_;
    std::size_t stride_;
    int width_;
    bool rgb24Source_;
    std::size_t channels_;
};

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

// Feeds `length` bytes (none for the final flush) to the deflate stream, appending what comes out
// to `out` directly.
bool DeflateInto(z_stream& zs, const std::uint8_t* input, std::size_t length, int flush, std::vector<std::uint8_t>& out)
{
    zs.next_in = const_cast<std::uint8_t*>(input);
    zs.avail_in = uInt(length);
    while (true) {
        const std::size_t used = out.size();
        out.resize(used + std::max<std::size_t>(4096, deflateBound(&zs, zs.avail_in) / 4));
        zs.next_out = out.data() + used;
        zs.avail_out = uInt(out.size() - used);
        const int result = deflate(&zs, flush);
        out.resize(out.size() - zs.avail_out);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return false;
        // Done once the input is taken and deflate had room to spare, or the stream is closed.
        if (result == Z_STREAM_END || (zs.avail_in == 0 && zs.avail_out != 0))
            return flush != Z_FINISH || result == Z_STREAM_END;
    }
}

// Each row is converted, filtered and deflated on its own: a strip never holds more than two
// rows of raw bytes, so writing an image costs little memory beyond the image itself.
void DeflateStrip(CDeflatedStrip& strip, const CStraightRowReader& reader, int filter, const CVLPngOptions& options,
                  bool last)
{
    const std::size_t rowBytes = reader.RowBytes();
    std::vector<std::uint8_t> above(rowBytes, 0);  // the row above, straight
    std::vector<std::uint8_t> current(rowBytes);
    std::vector<std::uint8_t> filtered(rowBytes + 1);
    if (filter == kFilterUp && strip.y0 > 0)
        reader.Read(strip.y0 - 1, above.data());

    z_stream zs{};
    if (deflateInit2(&zs, options.compressionLevel, Z_DEFLATED, -15, 8, options.compressionStrategy) != Z_OK)
        return;
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, deflateEnd);
    filtered[0] = std::uint8_t(filter);
    for (int y = strip.y0; y < strip.y1; ++y) {
        if (filter == kFilterUp) {
            reader.Read(y, current.data());
            for (std::size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = std::uint8_t(current[i] - above[i]);
            std::swap(above, current);
        } else {
            reader.Read(y, filtered.data() + 1);
        }
        strip.adler = adler32(strip.adler, filtered.data(), uInt(filtered.size()));
        strip.rawLength += filtered.size();
        if (!DeflateInto(zs, filtered.data(), filtered.size(), Z_NO_FLUSH, strip.bytes))
            return;
    }
    strip.ok = DeflateInto(zs, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH, strip.bytes);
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

// Lays the zlib stream made of `pieces` into IDAT chunks of at most 1 GiB at the end of `png`,
// releasing each piece once it is copied, so that the file is never held twice.
void PutStream(std::vector<std::uint8_t>& png, std::vector<std::uint8_t> head, std::vector<CDeflatedStrip>& pieces,
               std::vector<std::uint8_t> tail)
{
    std::vector<std::vector<std::uint8_t>*> parts{&head};
    std::size_t total = head.size() + tail.size();
    for (CDeflatedStrip& piece : pieces) {
        parts.push_back(&piece.bytes);
        total += piece.bytes.size();
    }
    parts.push_back(&tail);
    constexpr std::size_t kMaxChunk = std::size_t(1) << 30;
    std::size_t part = 0;
    std::size_t at = 0;  // in parts[part]
    for (std::size_t left = total; left > 0;) {
        const std::size_t length = std::min(kMaxChunk, left);
        PutBigEndian(png, std::uint32_t(length));
        const std::size_t start = png.size();
        png.insert(png.end(), {'I', 'D', 'A', 'T'});
        uLong crc = crc32(0, png.data() + start, 4);
        for (std::size_t need = length; need > 0;) {
            std::vector<std::uint8_t>& bytes = *parts[part];
            const std::size_t n = std::min(need, bytes.size() - at);
            png.insert(png.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
            crc = crc32(crc, bytes.data() + at, uInt(n));
            at += n;
            need -= n;
            if (at == bytes.size()) {
                std::vector<std::uint8_t>().swap(bytes);
                ++part;
                at = 0;
            }
        }
        PutBigEndian(png, std::uint32_t(crc));
        left -= length;
    }
}

// A PNG with one filter for every row, deflated in strips on several threads at once: most of
// the time of writing a large image is deflating it, and the strips' streams join into one.
std::optional<std::vector<std::uint8_t>> EncodeInStrips(const CVLBitmap& bitmap, std::size_t channels, int filter,
                                                        const CVLPngOptions& options)
{
    const int height = bitmap.Height();
    cairo_surface_flush(bitmap.Surface());
    const CStraightRowReader reader(bitmap, channels);
    const std::size_t rowBytes = reader.RowBytes();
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
    ParallelFor(strips, [&](int i) { DeflateStrip(pieces[std::size_t(i)], reader, filter, options, i == strips - 1); });
    uLong adler = pieces[0].adler;
    std::size_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].ok)
            return std::nullopt;
        if (i > 0)
            adler = adler32_combine(adler, pieces[i].adler, z_off_t(pieces[i].rawLength));
        total += pieces[i].bytes.size();
    }

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(total + 64 + total / (1u << 30) * 12);
    std::vector<std::uint8_t> header;
    PutBigEndian(header, std::uint32_t(bitmap.Width()));
    PutBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header.data(), header.size());
    // The zlib stream: header (deflate, 32 KB window), the pieces, the checksum.
    std::vector<std::uint8_t> checksum;
    PutBigEndian(checksum, std::uint32_t(adler));
    PutStream(png, {0x78, 0x01}, pieces, std::move(checksum));
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

// A PNG with adaptive filtering through libspng, fed one straight row at a time.
std::optional<std::vector<std::uint8_t>> EncodeAdaptive(const CVLBitmap& bitmap, std::size_t channels,
                                                        const CVLPngOptions& options)
{
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx)
        return std::nullopt;
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, options.compressionLevel);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_STRATEGY, options.compressionStrategy);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, options.filterChoice);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(bitmap.Width());
    ihdr.height = static_cast<std::uint32_t>(bitmap.Height());
    ihdr.bit_depth = 8;
    ihdr.color_type = channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (spng_set_ihdr(ctx.get(), &ihdr) != 0)
        return std::nullopt;
    if (spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0)
        return std::nullopt;
    cairo_surface_flush(bitmap.Surface());
    const CStraightRowReader reader(bitmap, channels);
    std::vector<std::uint8_t> row(reader.RowBytes());
    for (int y = 0; y < bitmap.Height(); ++y) {
        reader.Read(y, row.data());
        const int result = spng_encode_row(ctx.get(), row.data(), row.size());
        if (result != 0 && !(result == SPNG_EOI && y == bitmap.Height() - 1))
            return std::nullopt;
    }
    std::size_t length = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &length, &error), std::free);
    if (!png || error != 0)
        return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

}  // namespace

std::vector<std::uint8_t> StraightRows(const CVLBitmap& bitmap, CVLPngColor color)
{
    if (!bitmap.IsValid())
        return {};
    cairo_surface_flush(bitmap.Surface());
    const CStraightRowReader reader(bitmap, color == CVLPngColor::Rgba32 ? 4 : 3);
    std::vector<std::uint8_t> raw(reader.RowBytes() * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        reader.Read(y, raw.data() + std::size_t(y) * reader.RowBytes());
    return raw;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const CVLBitmap& bitmap, CVLPngColor color,
                                                   const CVLPngOptions& options)
{
    if (!bitmap.IsValid())
        return std::nullopt;
    const std::size_t channels = color == CVLPngColor::Rgba32 ? 4 : 3;
    // One filter for every row: strips deflated at once. Adaptive filtering goes through libspng.
    if (options.filterChoice == SPNG_FILTER_CHOICE_UP || options.filterChoice == SPNG_FILTER_CHOICE_NONE)
        return EncodeInStrips(bitmap, channels, options.filterChoice == SPNG_FILTER_CHOICE_UP ? kFilterUp : kFilterNone,
                              options);
    return EncodeAdaptive(bitmap, channels, options);
}

}  // namespace vitrelle
