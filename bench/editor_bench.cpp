// From a keystroke in the text box to the repainted preview, against the engine's render alone.
#include "preview_background.h"
#include "render.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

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
        QApplication::processEvents();
    }
};

// One keystroke (a letter, then its deletion on the next round) and the window's repaint, as the
// event loop does it after the key: every widget the key changed (text box, preview, scroll
// bars, status bar) paints its dirty region.
void KeystrokeToPreview(benchmark::State& state, const QString& content, int style, const QString& points)
{
    CEditorRig rig(content, style, points);
    bool type = true;
    for (auto _ : state) {
        QTest::keyClick(rig.text, type ? Qt::Key_A : Qt::Key_Backspace);
        type = !type;
        QCoreApplication::processEvents();
    }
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
