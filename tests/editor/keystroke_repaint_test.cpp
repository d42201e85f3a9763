// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vitrelle::test {
namespace {

using namespace std::chrono_literals;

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

struct KeyCase {
    const char* name;
    std::optional<std::chrono::nanoseconds> budget;
};

class KeystrokeRepaint : public FrameDialogTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Runs the event loop until the newest request's image is shown, then lets every pending
    // repaint happen.
    void Settle()
    {
        const QDeadlineTimer safety(30s);
        while (!dialog->Renderer().IsCurrent() && !safety.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ASSERT_TRUE(dialog->Renderer().IsCurrent());
        QCoreApplication::processEvents();
    }

    // The dialog shown with two lines typed and their image on show, rendered where the case says.
    void ShowWithTwoLines()
    {
        if (GetParam().budget)
            dialog->Renderer().SetInterfaceBudget(*GetParam().budget);
        dialog->resize(1000, 700);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        TypeText(QStringLiteral("一行目 The quick brown fox\n二行目 jumps over the lazy dog"));
        Settle();
    }
};

// Each key asks for one render and the preview paints once with its image: no signal sends a
// second request, no repaint is asked twice, and only the pixels the key changed are blended
// over the board, at most over the preview's client area.
TEST_P(KeystrokeRepaint, EachKeyRendersOnceAndPaintsThePreviewOnce)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithTwoLines());
    CVLCtrl* preview = dialog->PreviewControl();
    const CPaintCounter counter(preview->viewport());
    TextBox()->setFocus();
    TextBox()->moveCursor(QTextCursor::End);
    const std::uint64_t clientPixels = std::uint64_t(preview->viewport()->width()) * preview->viewport()->height();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Backspace}) {
        const std::uint64_t renders = dialog->Renderer().Renders();
        const int paints = counter.paints;
        const std::uint64_t blended = preview->BlendedPixels();
        QTest::keyClick(TextBox(), key);
        Settle();
        EXPECT_EQ(dialog->Renderer().Renders() - renders, 1u) << key;
        EXPECT_EQ(counter.paints - paints, 1) << key;
        // A key that adds a letter blends it; one that takes a letter away may uncover the board
        // alone. Either blends a letter's part of the image, not all of it.
        if (key != Qt::Key_Backspace) {
            EXPECT_GT(preview->BlendedPixels() - blended, 0u) << key;
        }
        const CVLBitmap& shown = *preview->Image();
        EXPECT_LE(preview->BlendedPixels() - blended,
                  std::min(clientPixels, std::uint64_t(shown.Width()) * std::uint64_t(shown.Height()) / 4))
            << key;
    }
    EXPECT_EQ(dialog->Text(), u"一行目 The quick brown fox\n二行目 jumps over the lazy doga");
}

// From the second key on, each key's image is drawn on the memory of the image its predecessor
// replaced, not on fresh pages, on either thread.
TEST_P(KeystrokeRepaint, EachKeyDrawsOnTheMemoryOfTheImageLetGo)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithTwoLines());
    TextBox()->setFocus();
    TextBox()->moveCursor(QTextCursor::End);
    QTest::keyClick(TextBox(), Qt::Key_Space);
    Settle();
    const CCanvasPool& canvases = dialog->Renderer().Canvases();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_C, Qt::Key_Backspace}) {
        const std::uint64_t reused = canvases.Reused();
        const std::uint64_t fresh = canvases.Fresh();
        QTest::keyClick(TextBox(), key);
        Settle();
        EXPECT_EQ(canvases.Reused() - reused, 1u) << key;
        EXPECT_EQ(canvases.Fresh(), fresh) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeystrokeRepaint,
                         ::testing::Values(KeyCase{"InterfaceThread", std::chrono::nanoseconds::max()},
                                           KeyCase{"Worker", 0ns}, KeyCase{"Measured", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
