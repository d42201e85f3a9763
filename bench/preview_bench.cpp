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
