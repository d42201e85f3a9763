// SPDX-License-Identifier: MIT
// Rendering and PNG encoding costs of the engine, in process.
#include "gfx/png_writer.h"
#include "gfx/graphics.h"
#include "gfx/parallel.h"
#include "render.h"
#include "text/utf.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace vitrelle;

namespace {

const std::u16string kThreeLines = u"Hello, 世界\n縁取り Outline 影\nThird line テキスト";
// The same lines with colour glyphs (emoji), which shadows and outlines draw through a mask.
const std::u16string kThreeLinesEmoji = u"Hello, 世界 🎉\n縁取り Outline 🌈 影\nThird line 🍎 テキスト";

std::u16string TwentyLines()
{
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"Line " + std::u16string(1, char16_t(u'A' + i)) + u" 行 テキストの例 text\n";
    return text;
}

// The twenty lines with a coloured span and a bold run in each.
std::u16string TwentyMarkedLines()
{
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"<span color=\"#C03030\">Line " + std::u16string(1, char16_t(u'A' + i)) +
                u"</span> 行 <b>テキスト</b>の例 text\n";
    return text;
}

struct Case {
    std::u16string text;
    float size;
    int style;
    float rotation;
    int direction = 0;
    bool tiled = false;
    float scale = 1.0f;  // the design drawn this many times larger
    int shadowBlur = 0;  // the shadow style's blur radius
    // A round outline of this width (0: the outline above), and margins on every side (to give a
    // plain rendering the canvas the outline grows).
    float roundOutline = 0;
    int margin = 0;
    std::int32_t wrapWidth = 0;
    bool markup = false;
};

// A 16 x 16 two-colour tile, written once for the texture case.
std::string TilePicture()
{
    static const std::string path = [] {
        auto bitmap = CVLBitmap::Create(16, 16);
        CVLGraphics g(bitmap);
        g.FillRectangle(CVLBrush::Solid(0xffd04020), {0, 0, 16, 16});
        g.FillRectangle(CVLBrush::Solid(0xff2040d0), {0, 0, 8, 8});
        g.FillRectangle(CVLBrush::Solid(0xff2040d0), {8, 8, 8, 8});
        const std::string file = "/tmp/vitrelle-bench-tile-" + std::to_string(::getpid()) + ".png";
        if (auto png = EncodePng(*bitmap, CVLPngColor::Rgba32)) {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            if (f) {
                std::fwrite(png->data(), 1, png->size(), f);
                std::fclose(f);
            }
        }
        return file;
    }();
    return path;
}

void Setup(CVLParams& p, const Case& c)
{
    p.fontName = u"IPAGothic";
    p.fontSize = c.size;
    p.SetStyle(c.style);
    p.rotation = c.rotation;
    p.outlineWidth = 2.5f;
    p.outline2Width = 2.5f;
    p.shadowOffsetX = p.shadowOffsetY = 3;
    p.shadow2OffsetX = p.shadow2OffsetY = 6;
    p.shadowFill.color = 0x80808080;
    p.direction = c.direction;
    p.extra.shadowBlur = c.shadowBlur;
    if (c.roundOutline > 0) {
        p.extra.outlineJoin = CVLExtraParams::kJoinRound;
        p.outlineWidth = c.roundOutline;
    }
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = c.margin;
    p.extra.wrapWidth = c.wrapWidth;
    p.extra.markup = c.markup ? 1 : 0;
    if (c.tiled) {
        p.textFill.SetTexture(FromUtf8(TilePicture()).value_or(u""));
        p.textFill.textureMode = CVLBrushInfo::kTile;
    }
}

void BM_Render(benchmark::State& state, Case c)
{
    CVLRenderContext context;
    CVLParams p;
    Setup(p, c);
    for (auto _ : state) {
        auto image = Render(context, c.text, p);
        benchmark::DoNotOptimize(image);
    }
}

// Every line new at every rendering (a different number ends each line), so that nothing laid
// out before can be used again: the cost when all lines were just typed or pasted.
void BM_RenderNewLines(benchmark::State& state, Case c)
{
    CVLRenderContext context;
    CVLParams p;
    Setup(p, c);
    int round = 0;
    for (auto _ : state) {
        const std::u16string number = FromUtf8(std::to_string(++round)).value_or(u"");
        std::u16string text;
        for (char16_t ch : c.text)
            text += ch == u'\n' ? number + u"\n" : std::u16string(1, ch);
        if (!c.text.ends_with(u'\n'))
            text += number;
        auto image = RenderScaled(context, text, p, c.scale);
        benchmark::DoNotOptimize(image);
    }
}

// Typing at the end of the text: a letter, then its deletion on the next round, with the lines
// laid out before kept; the cost of a keystroke in the editor's preview.
void BM_Keystroke(benchmark::State& state, Case c)
{
    CVLRenderContext context;
    CVLParams p;
    Setup(p, c);
    while (c.text.ends_with(u'\n'))
        c.text.pop_back();
    const std::u16string typed = c.text + u"a";
    bool type = true;
    for (auto _ : state) {
        auto image = Render(context, type ? typed : c.text, p);
        type = !type;
        benchmark::DoNotOptimize(image);
    }
}

// A case with every line new, on one thread or on all of them (0): a pair shows what the helper
// threads gain, or lose when the machine is busy (bench/load-run runs it beside busy processes).
void BM_RenderThreads(benchmark::State& state, Case c, int threads)
{
    LimitParallelThreads(threads == 0 ? INT_MAX : threads);
    const CParallelStats before = ParallelStats();
    BM_RenderNewLines(state, std::move(c));
    // Runs handed to the helpers per rendering: a case without any gains or loses nothing by
    // them, whatever its pair's times say.
    state.counters["helper_runs"] =
        benchmark::Counter(double(ParallelStats().runs - before.runs), benchmark::Counter::kAvgIterations);
    LimitParallelThreads(INT_MAX);
}

// The physical floor of a case: a canvas of the size its rendering makes, cleared, and (with
// `encode`) written as a fast PNG; what is left above it is the drawing.
void BM_CanvasFloor(benchmark::State& state, Case c, bool encode)
{
    CVLRenderContext context;
    CVLParams p;
    Setup(p, c);
    const auto size = Render(context, c.text, p);
    for (auto _ : state) {
        auto canvas = CVLBitmap::Create(size->Width(), size->Height());
        CVLGraphics g(canvas);
        g.FillRectangle(CVLBrush::Solid(p.canvasFill.color), {0, 0, float(size->Width()), float(size->Height())});
        if (encode)
            benchmark::DoNotOptimize(EncodePng(*canvas, CVLPngColor::Rgba32));
        benchmark::DoNotOptimize(canvas);
    }
}

// The outline copies drawn one by one: the reference the combined copies are measured against.
void BM_RenderOneByOne(benchmark::State& state, Case c)
{
    CVLRenderContext context;
    context.drawCopiesOneByOne = true;
    CVLParams p;
    Setup(p, c);
    for (auto _ : state) {
        auto image = Render(context, c.text, p);
        benchmark::DoNotOptimize(image);
    }
}

void BM_RenderAndEncode(benchmark::State& state, Case c, bool small)
{
    CVLRenderContext context;
    CVLParams p;
    Setup(p, c);
    const CVLPngOptions options = small ? CVLPngOptions::Small() : CVLPngOptions::Fast();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto image = Render(context, c.text, p);
        auto png = EncodePng(*image, CVLPngColor::Rgba32, options);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.counters["png_bytes"] = double(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Render, one_line_32pt, Case{u"Hello, 世界", 32, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_plain, Case{kThreeLines, 64, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_outline2, Case{kThreeLines, 64, 2, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderOneByOne, three_lines_64pt_outline2, Case{kThreeLines, 64, 2, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, twenty_lines_48pt_outline2, Case{TwentyLines(), 48, 2, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderOneByOne, twenty_lines_48pt_outline2, Case{TwentyLines(), 48, 2, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_shadow2, Case{kThreeLines, 64, 4, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_emoji_plain, Case{kThreeLinesEmoji, 64, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_emoji_outline2, Case{kThreeLinesEmoji, 64, 2, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderOneByOne, three_lines_64pt_emoji_outline2, Case{kThreeLinesEmoji, 64, 2, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_emoji_shadow2, Case{kThreeLinesEmoji, 64, 4, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, twenty_lines_48pt, Case{TwentyLines(), 48, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_rotated_30, Case{kThreeLines, 64, 0, 30})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, vertical_two_columns_48pt, Case{u"縦書きの例、テキスト。\nLatin と 漢字", 48, 0, 0, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_tiled_texture, Case{kThreeLines, 64, 0, 0, 0, true})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderNewLines, three_lines_64pt_plain, Case{kThreeLines, 64, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderNewLines, three_lines_64pt_outline2, Case{kThreeLines, 64, 2, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderNewLines, three_lines_64pt_shadow2, Case{kThreeLines, 64, 4, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderNewLines, twenty_lines_48pt, Case{TwentyLines(), 48, 0, 0})->Unit(benchmark::kMillisecond);
// Scale 2 beside scale 1 (the style 2 cases above): four times the pixels.
BENCHMARK_CAPTURE(BM_RenderNewLines, three_lines_64pt_outline2_scale2, Case{kThreeLines, 64, 2, 0, 0, false, 2.0f})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderNewLines, twenty_lines_48pt_outline2_scale2, Case{TwentyLines(), 48, 2, 0, 0, false, 2.0f})
    ->Unit(benchmark::kMillisecond);
// Soft shadows beside the hard one: the blur's cost should not grow with its radius.
#define SHADOW_BLUR_CASES(name, text, size)                                                                     \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_shadow, Case{text, size, 3, 0})->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_shadow_blur2, Case{text, size, 3, 0, 0, false, 1.0f, 2})        \
        ->Unit(benchmark::kMillisecond);                                                                        \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_shadow_blur20, Case{text, size, 3, 0, 0, false, 1.0f, 20})      \
        ->Unit(benchmark::kMillisecond);                                                                        \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_shadow_blur80, Case{text, size, 3, 0, 0, false, 1.0f, 80})      \
        ->Unit(benchmark::kMillisecond)
SHADOW_BLUR_CASES(three_lines_64pt, kThreeLines, 64);
SHADOW_BLUR_CASES(twenty_lines_48pt, TwentyLines(), 48);
BENCHMARK_CAPTURE(BM_RenderNewLines, twenty_lines_48pt_outline2, Case{TwentyLines(), 48, 2, 0})
    ->Unit(benchmark::kMillisecond);  // Round outlines of three widths, each beside the plain rendering on the canvas
                                      // it grows to.
#define VITRELLE_ROUND_PAIR(name, text, size, width)                                                              \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_round_w##width, Case{text, size, 1, 0, 0, false, 1.0f, 0, width}) \
        ->Unit(benchmark::kMillisecond);                                                                          \
    BENCHMARK_CAPTURE(BM_RenderNewLines, name##_plain_grown_w##width,                                             \
                      Case{text, size, 0, 0, 0, false, 1.0f, 0, 0, width})                                        \
        ->Unit(benchmark::kMillisecond)
VITRELLE_ROUND_PAIR(three_lines_64pt, kThreeLines, 64, 2);
VITRELLE_ROUND_PAIR(three_lines_64pt, kThreeLines, 64, 20);
VITRELLE_ROUND_PAIR(three_lines_64pt, kThreeLines, 64, 80);
VITRELLE_ROUND_PAIR(twenty_lines_48pt, TwentyLines(), 48, 2);
VITRELLE_ROUND_PAIR(twenty_lines_48pt, TwentyLines(), 48, 20);
VITRELLE_ROUND_PAIR(twenty_lines_48pt, TwentyLines(), 48, 80);

// A keystroke in wrapped and in marked-up text against today's unwrapped plain text (at 400 px
// every line wraps once).
BENCHMARK_CAPTURE(BM_Keystroke, twenty_lines_48pt, Case{TwentyLines(), 48, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, twenty_lines_48pt_wrapped, Case{TwentyLines(), 48, 0, 0, 0, false, 1.0f, 0, 0, 0, 400})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, twenty_lines_48pt_markup,
                  Case{TwentyMarkedLines(), 48, 0, 0, 0, false, 1.0f, 0, 0, 0, 0, true})
    ->Unit(benchmark::kMillisecond);
#define VITRELLE_THREAD_PAIR(name, ...)                                                                           \
    BENCHMARK_CAPTURE(BM_RenderThreads, name##_all_threads, Case{__VA_ARGS__}, 0)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_RenderThreads, name##_one_thread, Case{__VA_ARGS__}, 1)->Unit(benchmark::kMillisecond)
VITRELLE_THREAD_PAIR(three_lines_64pt_plain, kThreeLines, 64, 0, 0);
VITRELLE_THREAD_PAIR(three_lines_64pt_outline2, kThreeLines, 64, 2, 0);
VITRELLE_THREAD_PAIR(three_lines_64pt_shadow2, kThreeLines, 64, 4, 0);
VITRELLE_THREAD_PAIR(twenty_lines_48pt, TwentyLines(), 48, 0, 0);
VITRELLE_THREAD_PAIR(twenty_lines_48pt_outline2, TwentyLines(), 48, 2, 0);
VITRELLE_THREAD_PAIR(three_lines_rotated_30, kThreeLines, 64, 0, 30);
VITRELLE_THREAD_PAIR(vertical_two_columns_48pt, u"縦書きの例、テキスト。\nLatin と 漢字", 48, 0, 0, 1);
VITRELLE_THREAD_PAIR(three_lines_64pt_round_w20, kThreeLines, 64, 1, 0, 0, false, 1.0f, 0, 20);
VITRELLE_THREAD_PAIR(twenty_lines_48pt_round_w2, TwentyLines(), 48, 1, 0, 0, false, 1.0f, 0, 2);
#undef VITRELLE_THREAD_PAIR
BENCHMARK_CAPTURE(BM_CanvasFloor, three_lines_64pt_plain, Case{kThreeLines, 64, 0, 0}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CanvasFloor, three_lines_64pt_outline2, Case{kThreeLines, 64, 2, 0}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CanvasFloor, twenty_lines_48pt, Case{TwentyLines(), 48, 0, 0}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CanvasFloor, twenty_lines_48pt_fast_png, Case{TwentyLines(), 48, 0, 0}, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndEncode, twenty_lines_fast_png, Case{TwentyLines(), 48, 0, 0}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndEncode, twenty_lines_small_png, Case{TwentyLines(), 48, 0, 0}, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
