// SPDX-License-Identifier: MIT
#include "gfx/png_writer.h"

#include "gfx/parallel.h"
#include "gfx/png_rows.h"
#include "gfx/zeroed_pages.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>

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

CPngRowFormat RowFormat(const CVLBitmap& bitmap, std::size_t channels)
{
    return {bitmap.Width(), bitmap.PixelFormat() == CVLBitmap::Format::Rgb24, channels};
}

// The rows of the bitmap's memory, top to bottom.
class CSourceRows {
public:
    explicit CSourceRows(const CVLBitmap& bitmap)
        : data_(cairo_image_surface_get_data(bitmap.Surface())),
          stride_(std::size_t(cairo_image_surface_get_stride(bitmap.Surface())))
    {
    }

    const std::uint32_t* Row(int y) const
    {
        return reinterpret_cast<const std::uint32_t*>(data_ + std::size_t(y) * stride_);
    }

private:
    const unsigned char* data_;
    std::size_t stride_;
};

// Room for one deflate stream's state (zlib takes about 262 KB at a 32 KB window and memory
// level 8); a stream that needs more gets it from malloc.
constexpr std::size_t kStreamScratch = 288 * 1024;

// The part of the caller's block that one strip's deflate stream allocates from.
struct CScratch {
    std::uint8_t* begin = nullptr;
    std::uint8_t* next = nullptr;
    std::uint8_t* end = nullptr;
};

voidpf ScratchAlloc(voidpf opaque, uInt items, uInt size)
{
    auto* scratch = static_cast<CScratch*>(opaque);
    const std::size_t bytes = (std::size_t(items) * size + 63) & ~std::size_t(63);
    if (bytes > std::size_t(scratch->end - scratch->next))
        return std::calloc(items, size);
    void* p = scratch->next;
    scratch->next += bytes;
    return p;
}

void ScratchFree(voidpf opaque, voidpf address)
{
    const auto* scratch = static_cast<const CScratch*>(opaque);
    auto* p = static_cast<std::uint8_t*>(address);
    if (p < scratch->begin || p >= scratch->end)
        std::free(address);
}

// Rows y0 .. y1 - 1 of an image as one piece of a zlib stream: straight bytes, each row behind
// its filter byte, deflated on their own. Every piece but the last ends on a byte boundary
// without closing the stream, so the pieces laid end to end are one stream. The output lies in
// the block the caller took for all strips.
struct CDeflatedStrip {
    int y0 = 0;
    int y1 = 0;
    std::uint8_t* out = nullptr;
    std::size_t room = 0;
    std::size_t length = 0;     // of the output
    uLong adler = 1;            // of the filtered rows
    std::size_t rawLength = 0;  // of the filtered rows
    bool ok = false;
};

// Feeds `length` bytes (none for the final flush) to the deflate stream; false when it fails or
// the output has no room left, which the room given (deflateBound and more) rules out.
bool Deflate(z_stream& zs, const std::uint8_t* input, std::size_t length, int flush)
{
    zs.next_in = const_cast<std::uint8_t*>(input);
    zs.avail_in = uInt(length);
    const int result = deflate(&zs, flush);
    if (flush == Z_FINISH)
        return result == Z_STREAM_END;
    return (result == Z_OK || result == Z_BUF_ERROR) && zs.avail_in == 0 && zs.avail_out != 0;
}

// The room of the deflate streams running at once, in the block the caller took: a strip takes
// the free one used last, so that streams that never ran at the same time share their memory
// (the helpers often join one after another) and the rest is never touched.
class CScratchSlots {
public:
    CScratchSlots(std::uint8_t* first, std::size_t slotSize, int slots) : slotSize_(slotSize)
    {
        for (int i = slots - 1; i >= 0; --i)
            free_.push_back(first + std::size_t(i) * slotSize);
    }

    CScratch Take()
    {
        std::lock_guard lock(mutex_);
        std::uint8_t* slot = free_.back();
        free_.pop_back();
        return {slot, slot, slot + slotSize_};
    }

    void Give(const CScratch& scratch)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(scratch.begin);
    }

private:
    std::size_t slotSize_;
    std::mutex mutex_;
    std::vector<std::uint8_t*> free_;
};

// Each row is converted, filtered and deflated on its own: a strip never holds more than one
// row of raw bytes, so writing an image costs little memory beyond the image itself.
void DeflateStrip(CDeflatedStrip& strip, CScratch scratch, const CSourceRows& rows, const CPngRowFormat& format,
                  int filter, const CVLPngOptions& options, bool last)
{
    std::uint8_t* filtered = scratch.next;
    const std::size_t rowLength = format.RowBytes() + 1;
    scratch.next += (rowLength + 63) & ~std::size_t(63);
    if (scratch.next > scratch.end)
        return;
    z_stream zs{};
    zs.zalloc = ScratchAlloc;
    zs.zfree = ScratchFree;
    zs.opaque = &scratch;
    if (deflateInit2(&zs, options.compressionLevel, Z_DEFLATED, -15, 8, options.compressionStrategy) != Z_OK)
        return;
    std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, deflateEnd);
    zs.next_out = strip.out;
    zs.avail_out = uInt(strip.room);
    for (int y = strip.y0; y < strip.y1; ++y) {
        FilterRow(rows.Row(y), y > 0 ? rows.Row(y - 1) : nullptr, format, filter, filtered);
        strip.adler = Adler32(std::uint32_t(strip.adler), filtered, rowLength);
        strip.rawLength += rowLength;
        if (!Deflate(zs, filtered, rowLength, Z_NO_FLUSH))
            return;
    }
    strip.ok = Deflate(zs, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    strip.length = strip.room - zs.avail_out;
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

struct CBytes {
    const std::uint8_t* data;
    std::size_t size;
};

// Lays the zlib stream made of `parts` into IDAT chunks of at most 1 GiB at the end of `png`.
void PutStream(std::vector<std::uint8_t>& png, const std::vector<CBytes>& parts)
{
    std::size_t total = 0;
    for (const CBytes& part : parts)
        total += part.size;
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
            const CBytes& bytes = parts[part];
            const std::size_t n = std::min(need, bytes.size - at);
            png.insert(png.end(), bytes.data + at, bytes.data + at + n);
            crc = crc32_z(crc, bytes.data + at, n);
            at += n;
            need -= n;
            if (at == bytes.size) {
                ++part;
                at = 0;
            }
        }
        PutBigEndian(png, std::uint32_t(crc));
        left -= length;
    }
}

thread_local CPngStripEncode lastStripEncode;

// A PNG with one filter for every row, deflated in strips on several threads at once: most of
// the time of writing a large image is deflating it, and the strips' streams join into one.
std::optional<std::vector<std::uint8_t>> EncodeInStrips(const CVLBitmap& bitmap, std::size_t channels, int filter,
                                                        const CVLPngOptions& options)
{
    const int height = bitmap.Height();
    cairo_surface_flush(bitmap.Surface());
    const CSourceRows rows(bitmap);
    const CPngRowFormat format = RowFormat(bitmap, channels);
    const std::size_t rowLength = format.RowBytes() + 1;
    // Strips of at least 256 KB of pixels, so that each thread has work worth starting it for
    // and a strip's fresh dictionary costs little. An image of one strip leaves the helper
    // threads alone (the first question about them starts them). How many strips there are
    // does not depend on the machine's threads: every machine writes the same bytes.
    constexpr std::size_t kStripBytes = 256 * 1024;
    constexpr int kMostStrips = 16;
    const int rowsPerStrip = int(std::max<std::size_t>(1, kStripBytes / rowLength));
    int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    if (strips > 1)
        strips = std::clamp(strips, 1, options.threads > 0 ? std::min(options.threads, kMostStrips) : kMostStrips);
    // One block for the streams' state and rows and every strip's output, taken here: a helper
    // thread that called malloc would make a heap of its own, and each mapping, trimming and
    // protection change of it stops every thread of the process. The deflate streams' state is
    // written nearly whole by every stream: it lies on huge pages (a fresh small page costs a
    // fault each, and a stream writes some sixty). The output rooms after it are written only as
    // far as each strip's deflated bytes reach: small pages, but for those that fit in the
    // state's last huge page.
    std::vector<CDeflatedStrip> pieces(static_cast<std::size_t>(strips));
    // As few streams at once as take the strips in the fewest rounds: nine strips on eight
    // threads take two rounds either way, and five streams need three threads and three streams'
    // state fewer. Each stream takes strips until none is left.
    const int threads = std::min(strips, ParallelThreads());
    const int rounds = (strips + threads - 1) / threads;
    const int slotCount = (strips + rounds - 1) / rounds;
    const std::size_t slotSize = kStreamScratch + ((rowLength + 63) & ~std::size_t(63));
    const std::size_t stateBytes = slotSize * std::size_t(slotCount);
    std::size_t blockSize = stateBytes;
    for (int i = 0; i < strips; ++i) {
        CDeflatedStrip& piece = pieces[std::size_t(i)];
        piece.y0 = int(std::int64_t(height) * i / strips);
        piece.y1 = int(std::int64_t(height) * (i + 1) / strips);
        piece.room = deflateBound(nullptr, uLong(rowLength * std::size_t(piece.y1 - piece.y0))) + 1024;
        blockSize += (piece.room + 63) & ~std::size_t(63);
    }
    const std::unique_ptr<CZeroedPages> block = CZeroedPages::AllocateDenseHead(blockSize, stateBytes);
    if (!block)
        return std::nullopt;
    lastStripEncode = {strips, slotCount, stateBytes, block->HugeAdvised()};
    CScratchSlots slots(block->data(), slotSize, slotCount);
    std::uint8_t* at = block->data() + stateBytes;
    for (CDeflatedStrip& piece : pieces) {
        piece.out = at;
        at += (piece.room + 63) & ~std::size_t(63);
    }
    std::atomic<int> nextStrip{0};
    ParallelFor(slotCount, [&](int) {
        const CScratch scratch = slots.Take();
        for (int i = nextStrip.fetch_add(1); i < strips; i = nextStrip.fetch_add(1))
            DeflateStrip(pieces[std::size_t(i)], scratch, rows, format, filter, options, i == strips - 1);
        slots.Give(scratch);
    });
    uLong adler = pieces[0].adler;
    std::size_t total = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].ok)
            return std::nullopt;
        if (i > 0)
            adler = adler32_combine(adler, pieces[i].adler, z_off_t(pieces[i].rawLength));
        total += pieces[i].length;
    }

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.reserve(total + 64 + total / (1u << 30) * 12);
    std::vector<std::uint8_t> header;
    PutBigEndian(header, std::uint32_t(bitmap.Width()));
    PutBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, std::uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header.data(), header.size());
    // The zlib stream: header (deflate, 32 KB window), the pieces, the checksum.
    static constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};
    std::vector<std::uint8_t> checksum;
    PutBigEndian(checksum, std::uint32_t(adler));
    std::vector<CBytes> parts{{kZlibHeader, sizeof kZlibHeader}};
    for (const CDeflatedStrip& piece : pieces)
        parts.push_back({piece.out, piece.length});
    parts.push_back({checksum.data(), checksum.size()});
    PutStream(png, parts);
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
    const CSourceRows rows(bitmap);
    const CPngRowFormat format = RowFormat(bitmap, channels);
    std::vector<std::uint8_t> row(format.RowBytes());
    for (int y = 0; y < bitmap.Height(); ++y) {
        StraightRow(rows.Row(y), format, row.data());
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

CPngStripEncode LastStripEncode()
{
    return lastStripEncode;
}

std::vector<std::uint8_t> StraightRows(const CVLBitmap& bitmap, CVLPngColor color)
{
    if (!bitmap.IsValid())
        return {};
    cairo_surface_flush(bitmap.Surface());
    const CSourceRows rows(bitmap);
    const CPngRowFormat format = RowFormat(bitmap, color == CVLPngColor::Rgba32 ? 4 : 3);
    std::vector<std::uint8_t> raw(format.RowBytes() * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        StraightRow(rows.Row(y), format, raw.data() + std::size_t(y) * format.RowBytes());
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
        return EncodeInStrips(bitmap, channels,
                              options.filterChoice == SPNG_FILTER_CHOICE_UP ? kPngFilterUp : kPngFilterNone, options);
    return EncodeAdaptive(bitmap, channels, options);
}

}  // namespace vitrelle
