// SPDX-License-Identifier: MIT
// From a keystroke in the text box to the repainted preview, against the engine's render alone;
// and typing into a wide image: how long the interface thread is ever kept from its events, and
// how soon after the last key its image shows.
#include "paint_helpers.h"
#include "preview_background.h"
#include "render.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vitrelle;

namespace {

const QString kThreeLines = QStringLiteral("縁取りテキスト\nOutline text 123\n三行目の文字列");

QString TwentyLines()
{
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("%1行目 The quick brown fox jumps\n").arg(i);
    return text.trimmed();
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct CEditorRig {
    CPreviewBackground background;
    std::unique_ptr<CVitrelleFrameDialog> dialog;
    QPlainTextEdit* text = nullptr;

    CEditorRig(const QString& content, int style, const QString& points)
    {
        background.SetMode(1);
        dialog = std::make_unique<CVitrelleFrameDialog>(CEditorContext{nullptr, nullptr, &background});
        dialog->InitDialog();
        dialog->resize(1280, 900);
        dialog->show();
        const auto choose = [this](int id, int index) {
            auto* combo = qobject_cast<QComboBox*>(dialog->Control(id));
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        };
        choose(1013, style);
        choose(1094, 8);  // 2.5
        choose(1097, 8);
        qobject_cast<QLineEdit*>(dialog->Control(1075))->setText(points);
        text = qobject_cast<QPlainTextEdit*>(dialog->Control(1040));
        text->setPlainText(content);
        text->moveCursor(QTextCursor::End);
        WaitForPreview();
    }

    // Runs the event loop until the preview shows the current text's image and has painted it.
    void WaitForPreview() const
    {
        while (!dialog->Renderer().IsCurrent())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
};

// One keystroke (a letter, then its deletion on the next round) and the window's repaint, as the
// event loop does it after the key: every widget the key changed (text box, preview, scroll
// bars, status bar) paints its dirty region. Counters, per key: the render's own time wherever
// it ran, the renders and preview paints, and the image pixels blended over the board.
void KeystrokeToPreview(benchmark::State& state, const QString& content, int style, const QString& points)
{
    CEditorRig rig(content, style, points);
    CPaintCounter previewPaints(rig.dialog->PreviewControl()->viewport());
    const std::uint64_t rendersBefore = rig.dialog->Renderer().Renders();
    const std::uint64_t blendedBefore = rig.dialog->PreviewControl()->BlendedPixels();
    double renderMs = 0;
    bool type = true;
    for (auto _ : state) {
        QTest::keyClick(rig.text, type ? Qt::Key_A : Qt::Key_Backspace);
        type = !type;
        rig.WaitForPreview();
        renderMs += std::chrono::duration<double, std::milli>(rig.dialog->Renderer().LastRenderTime()).count();
    }
    const auto keys = double(state.iterations());
    state.counters["render_in_key_ms"] = renderMs / keys;
    state.counters["renders_per_key"] = double(rig.dialog->Renderer().Renders() - rendersBefore) / keys;
    state.counters["preview_paints_per_key"] = previewPaints.paints / keys;
    state.counters["blended_px_per_key"] = double(rig.dialog->PreviewControl()->BlendedPixels() - blendedBefore) / keys;
}

// The engine alone on the same record and text.
void RenderAlone(benchmark::State& state, const QString& content, int style, const QString& points)
{
    CEditorRig rig(content, style, points);
    CVLRenderContext context;
    const std::u16string text = content.toStdU16String();
    for (auto _ : state)
        benchmark::DoNotOptimize(Render(context, text, rig.dialog->Params()));
}

// Ten keys 50 ms apart into a style 2 image some 7000 pixels wide. A zero-interval timer runs
// whenever the event loop is free: the longest gap between its ticks is the longest time the
// interface was kept waiting. Counters: that stall (the longest of all rounds), the time from
// the last key until its image was shown and painted (median and longest of the rounds), and the
// render alone of the final text, alternating with one key less (median of five).
void TypingIntoAWideImage(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    CEditorRig rig(QStringLiteral("縁取りテキストの長い一行 Outline text 123"), 2, QStringLiteral("200"));
    double stall = 0;
    std::vector<double> lastKeyToImage;
    std::u16string finalText;
    for (auto _ : state) {
        QEventLoop loop;
        Clock::time_point lastTick = Clock::now();
        Clock::time_point lastKey{};
        int keys = 0;
        double longest = 0;
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, ms(now - lastTick));
            lastTick = now;
            if (keys == 10 && rig.dialog->Renderer().IsCurrent()) {
                // The delivery's repaint was handled before this tick.
                lastKeyToImage.push_back(ms(now - lastKey));
                loop.quit();
            }
        });
        QTimer keyTimer;
        keyTimer.setInterval(50);
        QObject::connect(&keyTimer, &QTimer::timeout, [&] {
            QTest::keyClick(rig.text, Qt::Key(Qt::Key_A + keys));
            lastKey = Clock::now();
            if (++keys == 10)
                keyTimer.stop();
        });
        lastTick = Clock::now();
        ticker.start();
        keyTimer.start();
        loop.exec();
        stall = std::max(stall, longest);
        state.PauseTiming();
        finalText = rig.dialog->Text();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(rig.text, Qt::Key_Backspace);
        rig.WaitForPreview();
        state.ResumeTiming();
    }
    std::vector<double> renders;
    CVLRenderContext context;
    // Each render a key further, as while typing: the layout cache keeps no line unchanged.
    const std::u16string shorter = finalText.substr(0, finalText.size() - 1);
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point start = Clock::now();
        const auto image = Render(context, i % 2 == 0 ? finalText : shorter, rig.dialog->Params());
        renders.push_back(ms(Clock::now() - start));
        state.counters["width_px"] = image ? image->Width() : 0;
    }
    std::sort(renders.begin(), renders.end());
    std::sort(lastKeyToImage.begin(), lastKeyToImage.end());
    state.counters["longest_stall_ms"] = stall;
    state.counters["last_key_to_image_ms"] = lastKeyToImage[lastKeyToImage.size() / 2];
    state.counters["last_key_to_image_max_ms"] = lastKeyToImage.back();
    state.counters["render_ms"] = renders[renders.size() / 2];
}

BENCHMARK(TypingIntoAWideImage)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_CAPTURE(KeystrokeToPreview, three_lines_64pt_style2, kThreeLines, 2, QStringLiteral("64"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderAlone, three_lines_64pt_style2, kThreeLines, 2, QStringLiteral("64"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeToPreview, twenty_lines_48pt_style0, TwentyLines(), 0, QStringLiteral("48"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderAlone, twenty_lines_48pt_style0, TwentyLines(), 0, QStringLiteral("48"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeToPreview, twenty_lines_48pt_style2, TwentyLines(), 2, QStringLiteral("48"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderAlone, twenty_lines_48pt_style2, TwentyLines(), 2, QStringLiteral("48"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // As the program does.
    LimitPaintHelpers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
