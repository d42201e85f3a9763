// SPDX-License-Identifier: MIT
// PNG encoding of rendered text images: the engine's encoder at the settings we ship and a few
// others (one filter for every row: zlib in strips on several threads; adaptive filtering:
// libspng), against libpng at its usual settings. Each case reports its time and, in the
// "bytes" counter, the size of the file it makes, so encoder settings can be chosen on figures.
//
// Every case starts from the same rendered bitmap and includes the conversion from Cairo's
// premultiplied pixels to straight RGBA or RGB rows, since EncodePng does that work too; the
// "convert_only" cases time that conversion alone so the pure encoding cost can be read off.
//
// Before timing anything, every setting's output is decoded again and compared pixel for pixel
// with the bitmap; the program stops with a message if one differs.
#include "gfx/png_writer.h"
#include "render.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vitrelle;

namespace {

// ---------------------------------------------------------------------------------------------
// The images

struct Image {
    std::string name;
    CVLPngColor color;
    std::shared_ptr<CVLBitmap> bitmap;
};

std::u16string TwentyLines()
{
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"Line " + std::u16string(1, char16_t(u'A' + i)) + u" 行 テキストの例 text\n";
    return text;
}

const std::u16string kThreeLines = u"Hello, 世界\n縁取り Outline 影\nThird line テキスト";

std::shared_ptr<CVLBitmap> RenderOrDie(CVLRenderContext& context, const std::u16string& text, CVLParams& p,
                                       const char* what)
{
    auto bitmap = Render(context, text, p);
    if (!bitmap || !bitmap->IsValid()) {
        std::fprintf(stderr, "png bench: rendering %s failed\n", what);
        std::exit(1);
    }
    return bitmap;
}

std::vector<Image> RenderImages()
{
    CVLRenderContext context;
    std::vector<Image> images;
    {
        // Black-on-transparent text, the most common picture: mostly fully transparent pixels.
        CVLParams p;
        p.fontName = u"IPAGothic";
        p.fontSize = 48;
        p.SetStyle(CVLParams::kPlain);
        images.push_back({"twenty_lines_48pt_rgba", CVLPngColor::Rgba32,
                          RenderOrDie(context, TwentyLines(), p, "twenty lines, transparent")});
    }
    {
        // The same text on an opaque white canvas, written without alpha.
        CVLParams p;
        p.fontName = u"IPAGothic";
        p.fontSize = 48;
        p.SetStyle(CVLParams::kPlain);
        p.canvasFill.color = 0xFFFFFFFF;
        images.push_back({"twenty_lines_48pt_white_rgb", CVLPngColor::Rgb24,
                          RenderOrDie(context, TwentyLines(), p, "twenty lines, white")});
    }
    {
        // Large glyphs with two outlines: long runs inside the strokes, wide anti-aliased edges.
        CVLParams p;
        p.fontName = u"IPAGothic";
        p.fontSize = 200;
        p.SetStyle(CVLParams::kOutline2);
        p.outlineWidth = p.outline2Width = 2.5f;
        images.push_back({"three_lines_200pt_outline2_rgba", CVLPngColor::Rgba32,
                          RenderOrDie(context, kThreeLines, p, "three lines, outlines")});
    }
    return images;
}

// ---------------------------------------------------------------------------------------------
// The encoders and their settings. Names read level, filters, zlib strategy; a row with the
// same name in both tables uses the same settings, so the two libraries can be compared on it.

struct OurSetting {
    const char* name;
    CVLPngOptions options;
};

CVLPngOptions FastOnOneThread()
{
    CVLPngOptions options = CVLPngOptions::Fast();
    options.threads = 1;
    return options;
}

const std::vector<OurSetting>& OurSettings()
{
    static const std::vector<OurSetting> settings = {
        // The settings the program ships: fast is l1_up_rle; small is l6_all_filtered, which is
        // also what libspng and libpng do when no option is set (level 6, every filter,
        // Z_FILTERED).
        {"fast", CVLPngOptions::Fast()},
        {"small", CVLPngOptions::Small()},
        // The shipped fast setting on one thread: the work itself, without the strips' spread
        // over the helpers (which a loaded machine may not give).
        {"fast_one_thread", FastOnOneThread()},
        // Candidates.
        {"l6_all_z0", CVLPngOptions{6, SPNG_FILTER_CHOICE_ALL, Z_DEFAULT_STRATEGY}},
        {"l1_up_z0", CVLPngOptions{1, SPNG_FILTER_CHOICE_UP, Z_DEFAULT_STRATEGY}},
        {"l6_up_z0", CVLPngOptions{6, SPNG_FILTER_CHOICE_UP, Z_DEFAULT_STRATEGY}},
        {"l9_all_z0", CVLPngOptions{9, SPNG_FILTER_CHOICE_ALL, Z_DEFAULT_STRATEGY}},
        {"l9_all_filtered", CVLPngOptions{9, SPNG_FILTER_CHOICE_ALL, Z_FILTERED}},
        {"l9_all_rle", CVLPngOptions{9, SPNG_FILTER_CHOICE_ALL, Z_RLE}},
    };
    return settings;
}

constexpr int kLibpngChoosesStrategy = -1;

struct LibpngSetting {
    const char* name;
    int level;
    int filters;   // PNG_FILTER_* bits
    int strategy;  // a zlib strategy, or kLibpngChoosesStrategy (Z_FILTERED when filtering)
};

const std::vector<LibpngSetting>& LibpngSettings()
{
    static const std::vector<LibpngSetting> settings = {
        {"l1_up_rle", 1, PNG_FILTER_UP, Z_RLE},
        {"l1_sub_filtered", 1, PNG_FILTER_SUB, kLibpngChoosesStrategy},
        {"l3_paeth_filtered", 3, PNG_FILTER_PAETH, kLibpngChoosesStrategy},
        // What libpng does when no option is set, for 8-bit RGB and RGBA.
        {"l6_all_filtered", 6, PNG_ALL_FILTERS, kLibpngChoosesStrategy},
        {"l9_all_filtered", 9, PNG_ALL_FILTERS, kLibpngChoosesStrategy},
        {"l9_all_rle", 9, PNG_ALL_FILTERS, Z_RLE},
    };
    return settings;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Writes straight rows as a PNG into `out` with libpng. Kept free of objects with destructors
// between setjmp and the end, since a libpng error returns through longjmp.
bool EncodeWithLibpng(const std::uint8_t* rows, int width, int height, CVLPngColor color, const LibpngSetting& setting,
                      std::vector<std::uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const bool alpha = color == CVLPngColor::Rgba32;
    const std::size_t rowBytes = std::size_t(width) * (alpha ? 4 : 3);
    png_set_write_fn(png, out, AppendToVector, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, setting.level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, setting.filters);
    if (setting.strategy != kLibpngChoosesStrategy)
        png_set_compression_strategy(png, setting.strategy);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows + std::size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<std::uint8_t> LibpngPng(const Image& image, const LibpngSetting& setting)
{
    const std::vector<std::uint8_t> rows = StraightRows(*image.bitmap, image.color);
    std::vector<std::uint8_t> png;
    if (!EncodeWithLibpng(rows.data(), image.bitmap->Width(), image.bitmap->Height(), image.color, setting, &png))
        png.clear();
    return png;
}

// ---------------------------------------------------------------------------------------------
// The check made once before timing

// Decodes `png` with libspng and compares it with the bitmap's straight rows; empty when they
// match, otherwise what went wrong.
std::string Mismatch(const std::vector<std::uint8_t>& png, const Image& image)
{
    if (png.empty())
        return "the encoder failed";
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size()) != 0)
        return "the decoder could not start";
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0)
        return "no readable header";
    const bool alpha = image.color == CVLPngColor::Rgba32;
    const std::uint8_t wantedType = alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    if (ihdr.width != std::uint32_t(image.bitmap->Width()) || ihdr.height != std::uint32_t(image.bitmap->Height()) ||
        ihdr.bit_depth != 8 || ihdr.color_type != wantedType || ihdr.interlace_method != 0)
        return "unexpected header";
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size) != 0)
        return "no decoded size";
    std::vector<std::uint8_t> decoded(size);
    if (spng_decode_image(ctx.get(), decoded.data(), decoded.size(), SPNG_FMT_PNG, 0) != 0)
        return "the image data does not decode";
    const std::vector<std::uint8_t> expected = StraightRows(*image.bitmap, image.color);
    if (decoded.size() != expected.size())
        return "decoded size " + std::to_string(decoded.size()) + ", expected " + std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (decoded[i] != expected[i]) {
            const std::size_t pixel = i / (alpha ? 4 : 3);
            return "first different pixel at x " + std::to_string(pixel % ihdr.width) + ", y " +
                   std::to_string(pixel / ihdr.width);
        }
    }
    return {};
}

void CheckOrDie(const std::vector<std::uint8_t>& png, const Image& image, const std::string& what)
{
    const std::string problem = Mismatch(png, image);
    if (problem.empty())
        return;
    std::fprintf(stderr, "png bench: %s on %s does not give back the bitmap: %s\n", what.c_str(), image.name.c_str(),
                 problem.c_str());
    std::exit(1);
}

void CheckEverySetting(const std::vector<Image>& images)
{
    for (const Image& image : images) {
        for (const OurSetting& s : OurSettings()) {
            auto png = EncodePng(*image.bitmap, image.color, s.options);
            CheckOrDie(png.value_or(std::vector<std::uint8_t>{}), image, std::string("ours ") + s.name);
        }
        for (const LibpngSetting& s : LibpngSettings())
            CheckOrDie(LibpngPng(image, s), image, std::string("libpng ") + s.name);
    }
}

// ---------------------------------------------------------------------------------------------
// The cases

std::size_t RawSize(const Image& image)
{
    const std::size_t channels = image.color == CVLPngColor::Rgba32 ? 4 : 3;
    return std::size_t(image.bitmap->Width()) * std::size_t(image.bitmap->Height()) * channels;
}

void BM_ConvertOnly(benchmark::State& state, const Image* image)
{
    for (auto _ : state) {
        auto rows = StraightRows(*image->bitmap, image->color);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(RawSize(*image)));
}

void BM_Ours(benchmark::State& state, const Image* image, CVLPngOptions options)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = EncodePng(*image->bitmap, image->color, options);
        if (!png) {
            state.SkipWithError("EncodePng failed");
            return;
        }
        bytes = png->size();
        benchmark::DoNotOptimize(png->data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(RawSize(*image)));
}

void BM_Libpng(benchmark::State& state, const Image* image, LibpngSetting setting)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = LibpngPng(*image, setting);
        if (png.empty()) {
            state.SkipWithError("libpng failed");
            return;
        }
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(RawSize(*image)));
}

void RegisterCases(const std::vector<Image>& images)
{
    for (const Image& image : images) {
        const Image* im = &image;
        benchmark::RegisterBenchmark((image.name + "/convert_only").c_str(), BM_ConvertOnly, im)
            ->Unit(benchmark::kMillisecond);
        for (const OurSetting& s : OurSettings())
            benchmark::RegisterBenchmark((image.name + "/ours/" + s.name).c_str(), BM_Ours, im, s.options)
                ->Unit(benchmark::kMillisecond);
        for (const LibpngSetting& s : LibpngSettings())
            benchmark::RegisterBenchmark((image.name + "/libpng/" + s.name).c_str(), BM_Libpng, im, s)
                ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const std::vector<Image> images = RenderImages();
    for (const Image& image : images)
        std::fprintf(stderr, "png bench: %s is %d x %d%s\n", image.name.c_str(), image.bitmap->Width(),
                     image.bitmap->Height(), image.bitmap->IsFullyOpaque() ? ", opaque" : "");
    CheckEverySetting(images);
    std::fprintf(stderr, "png bench: every setting decodes back to the same pixels (libpng %s)\n",
                 png_get_libpng_ver(nullptr));

    RegisterCases(images);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
