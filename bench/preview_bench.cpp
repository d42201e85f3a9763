// SPDX-License-Identifier: MIT
// The preview's cost is the visible area's, not the image's: one repaint of a full-HD view over
// a large image, at zoom 1 and 8, and one scroll step.
#include "gfx/bitmap.h"
#include "gfx/graphics.h"
#include "preview_background.h"
#include "vl_ctrl.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace vitrelle;

namespace {

std::shared_ptr<CVLBitmap> LargeImage(int side)
{
    auto image = CVLBitmap::Create(side, side);
    CVLGraphics g(image);
    g.FillRectangle(CVLBrush::Solid(0x80FF0000), CVLRectF{0, 0, float(side), float(side)});
    g.FillRectangle(CVLBrush::Solid(0xFF0040FF),
                    CVLRectF{float(side) / 4, float(side) / 4, float(side) / 2, float(side) / 2});
    return image;
}

struct CPreviewRig {
    CPreviewBackground background;
    CVLCtrl ctrl{&background};
    explicit CPreviewRig(int side, int zoom)
    {
        background.SetMode(1);
        ctrl.resize(1920, 1080);
        ctrl.show();
        ctrl.SetImage(LargeImage(side));
        ctrl.SetZoom(zoom);
        QApplication::processEvents();
    }
};

void BM_PreviewRepaint(benchmark::State& state)
{
    CPreviewRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        rig.ctrl.viewport()->repaint();
}
BENCHMARK(BM_PreviewRepaint)->Args({8000, 1})->Args({8000, 8})->Args({400, 1})->Unit(benchmark::kMillisecond);

// A text-like image: blocks of ink, some translucent, on a mostly clear canvas; `shift` moves
// the ink a little, as a key moves the text of its line.
std::shared_ptr<CVLBitmap> TextLikeImage(int width, int height, int shift)
{
    auto image = CVLBitmap::Create(width, height);
    CVLGraphics g(image);
    for (int y = 8; y + 40 < height; y += 64)
        for (int x = 8 + shift; x + 22 < width; x += 30)
            g.FillRectangle(CVLBrush::Solid((x / 30) % 3 == 0 ? 0x80203040 : 0xFF102030),
                            CVLRectF{float(x), float(y), 22, 40});
    return image;
}

// What a keystroke costs the preview: a new image of the same size, then the repaint of the
// whole view.
void BM_PreviewNewImage(benchmark::State& state)
{
    CPreviewRig rig(400, 1);
    rig.ctrl.resize(1070, 820);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::shared_ptr<CVLBitmap> images[2] = {TextLikeImage(width, height, 0), TextLikeImage(width, height, 3)};
    int next = 0;
    for (auto _ : state) {
        rig.ctrl.SetImage(images[next]);
        next = 1 - next;
        rig.ctrl.viewport()->repaint();
    }
}
BENCHMARK(BM_PreviewNewImage)->Args({1056, 1280})->Args({7000, 300})->Unit(benchmark::kMillisecond);

void BM_PreviewScrollStep(benchmark::State& state)
{
    CPreviewRig rig(8000, static_cast<int>(state.range(0)));
    QScrollBar* bar = rig.ctrl.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue((++step % 2) ? bar->value() + 24 : bar->value() - 24);
        rig.ctrl.viewport()->repaint();
    }
}
BENCHMARK(BM_PreviewScrollStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
