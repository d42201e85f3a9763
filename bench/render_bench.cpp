// Rendering and PNG encoding costs of the engine, in process.
#include "gfx/png_writer.h"
#include "render.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vitrelle;

namespace {

const std::u16string kThreeLines = u"Hello, 世界\n縁取り Outline 影\nThird line テキスト";

std::u16string TwentyLines()
{
    std::u16string text;
    for (int i = 0; i < 20; ++i)
        text += u"Line " + std::u16string(1, char16_t(u'A' + i)) + u" 行 テキストの例 text\n";
    return text;
}

struct Case {
    std::u16string text;
    float size;
    int style;
    float rotation;
};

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
BENCHMARK_CAPTURE(BM_Render, three_lines_64pt_shadow2, Case{kThreeLines, 64, 4, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, twenty_lines_48pt, Case{TwentyLines(), 48, 0, 0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Render, three_lines_rotated_30, Case{kThreeLines, 64, 0, 30})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndEncode, twenty_lines_fast_png, Case{TwentyLines(), 48, 0, 0}, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndEncode, twenty_lines_small_png, Case{TwentyLines(), 48, 0, 0}, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
