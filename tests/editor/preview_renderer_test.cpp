// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include "bitmap_holder.h"
#include "commands.h"
#include "render.h"
#include "support/png_read.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace vitrelle::test {
namespace {

using namespace std::chrono_literals;

class RenderingTest : public FrameDialogTest {
protected:
    CPreviewRenderer& Renderer() { return dialog->Renderer(); }

    // What the engine makes of the current text and record, rendered here and now.
    std::shared_ptr<CVLBitmap> Expected()
    {
        CVLRenderContext context;
        return Render(context, dialog->Text(), Params());
    }

    // Runs the event loop until the preview shows the newest request's image, without asking
    // for it: only what the worker delivers counts.
    void WaitUntilCurrent()
    {
        const QDeadlineTimer safety(30s);
        while (!Renderer().IsCurrent() && !safety.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        ASSERT_TRUE(Renderer().IsCurrent());
    }

    // A render long enough to be in flight while the test goes on.
    void MakeRendersSlow()
    {
        Choose(CFrameId::kStyle, 2);
        Choose(CFrameId::kOutlineWidth, 8);
        Choose(CFrameId::kOutline2Width, 8);
        Type(CFrameId::kFontSize, QStringLiteral("160"));
    }
};

void ExpectSamePixels(const CDecodedPng& actual, const CVLBitmap& expected)
{
    ASSERT_EQ(actual.width, expected.Width());
    ASSERT_EQ(actual.height, expected.Height());
    int wrong = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.At(x, y) != expected.GetPixel(x, y) && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") " << std::hex << actual.At(x, y)
                              << " != " << expected.GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// How the image leaves the editor: each must carry the image of the settings as they are now,
// while the worker may still be drawing them.
struct OutputCase {
    const char* name;
    std::function<void(RenderingTest&, const CVLBitmap&)> takeAndCheck;
};

class StaleImage : public RenderingTest, public ::testing::WithParamInterface<OutputCase> {
public:
    void SaveAndCheck(const CVLBitmap& expected)
    {
        const std::string path = (temp / "saved.png").string();
        prompts.fileNames = {QString::fromStdString(path)};
        dialog->OnSaveImage();
        const auto png = ReadPngFile(path);
        ASSERT_TRUE(png);
        ExpectSamePixels(*png, expected);
    }

    void CopyAndCheck(const CVLBitmap& expected)
    {
        dialog->OnCommand(kCommandCopyImage);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        const QByteArray bytes = mime->data("image/png");
        const auto png = DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(png);
        ExpectSamePixels(*png, expected);
    }

    void ReadOutAndCheck(const CVLBitmap& expected)
    {
        CVLCtrl* preview = dialog->PreviewControl();
        preview->SetZoom(1);
        std::vector<QString> readouts;
        QObject::connect(preview, &CVLCtrl::statusTextChanged, preview, [&readouts](int pane, const QString& text) {
            if (pane == CVLCtrl::kReadoutPane)
                readouts.push_back(text);
        });
        // Image pixel (2, 3) at zoom 1: the image starts 8 content pixels in.
        const QPointF at(10 - preview->ScrollX() + 0.5, 11 - preview->ScrollY() + 0.5);
        QMouseEvent move(QEvent::MouseMove, at, preview->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(preview->viewport(), &move);
        const ARGB c = expected.GetPixel(2, 3);
        ASSERT_FALSE(readouts.empty());
        EXPECT_EQ(
            readouts.back(),
            QStringLiteral("(2,3) A=%1 RGB=(%2,%3,%4)").arg(AlphaOf(c)).arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c)));
        ASSERT_TRUE(preview->Image());
        EXPECT_EQ(preview->Image()->Width(), expected.Width());
        EXPECT_EQ(preview->Image()->Height(), expected.Height());
    }
};

TEST_P(StaleImage, NeverLeavesTheEditor)
{
    Renderer().SetInterfaceBudget(0ns);
    TypeText(QStringLiteral("Old"));
    Type(CFrameId::kFontSize, QStringLiteral("20"));
    ASSERT_TRUE(Image());
    // Edits the worker has not delivered yet: the preview still shows the old image.
    TypeText(QStringLiteral("New text"));
    Type(CFrameId::kFontSize, QStringLiteral("36"));
    Choose(CFrameId::kStyle, 2);
    ASSERT_FALSE(Renderer().IsCurrent());
    const std::shared_ptr<CVLBitmap> expected = Expected();
    ASSERT_TRUE(expected && expected->IsValid());
    GetParam().takeAndCheck(*this, *expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaleImage,
    ::testing::Values(
        OutputCase{"Save", [](RenderingTest& t, const CVLBitmap& e) { static_cast<StaleImage&>(t).SaveAndCheck(e); }},
        OutputCase{"Copy", [](RenderingTest& t, const CVLBitmap& e) { static_cast<StaleImage&>(t).CopyAndCheck(e); }},
        OutputCase{"Readout",
                   [](RenderingTest& t, const CVLBitmap& e) { static_cast<StaleImage&>(t).ReadOutAndCheck(e); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Where renders run: every one on the worker, every one here, or as the last render's time says.
struct BudgetCase {
    const char* name;
    std::optional<std::chrono::nanoseconds> budget;
};

class QuickTyping : public RenderingTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(QuickTyping, EndsWithTheFinalTextsImage)
{
    MakeRendersSlow();
    if (GetParam().budget)
        Renderer().SetInterfaceBudget(*GetParam().budget);
    TextBox()->setFocus();
    QTest::keyClicks(TextBox(), QStringLiteral("Quick keys"));
    WaitUntilCurrent();
    ASSERT_EQ(dialog->Text(), u"Quick keys");
    const std::shared_ptr<CVLBitmap> shown = dialog->PreviewControl()->Image();
    const std::shared_ptr<CVLBitmap> expected = Expected();
    ASSERT_TRUE(shown && expected);
    ASSERT_EQ(shown->Width(), expected->Width());
    ASSERT_EQ(shown->Height(), expected->Height());
    for (const auto& [x, y] : {std::pair{expected->Width() / 2, expected->Height() / 2}, std::pair{0, 0},
                               std::pair{expected->Width() / 3, expected->Height() / 4}})
        EXPECT_EQ(shown->GetPixel(x, y), expected->GetPixel(x, y)) << x << "," << y;
    EXPECT_TRUE(dialog->HasImage());
    EXPECT_TRUE(Button(CFrameId::kSaveImage)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Table, QuickTyping,
                         ::testing::Values(BudgetCase{"Worker", 0ns},
                                           BudgetCase{"InterfaceThread", std::chrono::nanoseconds::max()},
                                           BudgetCase{"Measured", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest of the last few renders decides: one nanosecond under the budget stays here, the
// budget itself goes to the worker and leaves the old image shown until the event loop delivers
// the new one. A texture fill is always drawn here.
struct DecisionCase {
    const char* name;
    std::chrono::nanoseconds budgetOverLast;
    bool textureFill;
    bool renderedAtOnce;
};

class RenderPlace : public RenderingTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(RenderPlace, FollowsTheLastRendersTime)
{
    if (GetParam().textureFill) {
        const std::shared_ptr<CVLBitmap> picture = CVLBitmap::Create(8, 8);
        auto holder = std::make_shared<CBitmapHolder>();
        ASSERT_TRUE(picture && holder->LoadFromBitmap(*picture));
        Params().textFill.SetTexture(u"tile.png", holder);
    }
    TypeText(QStringLiteral("Measure"));
    const std::shared_ptr<CVLBitmap> before = Image();
    Renderer().SetInterfaceBudget(Renderer().RecentRenderTime() + GetParam().budgetOverLast);
    TypeText(QStringLiteral("Measured"));
    EXPECT_EQ(Renderer().IsCurrent(), GetParam().renderedAtOnce);
    EXPECT_EQ(dialog->PreviewControl()->Image() == before, !GetParam().renderedAtOnce);
    WaitUntilCurrent();
    ASSERT_TRUE(dialog->PreviewControl()->Image());
    EXPECT_EQ(dialog->PreviewControl()->Image()->Width(), Expected()->Width());
}

INSTANTIATE_TEST_SUITE_P(Table, RenderPlace,
                         ::testing::Values(DecisionCase{"UnderTheBudget", 1ns, false, true},
                                           DecisionCase{"AtTheBudget", 0ns, false, false},
                                           DecisionCase{"TextureFillAtTheBudget", 0ns, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A slow render among the last few sends the next to the worker even when the last one was
// quick: on a busy machine one render can take many times another of the same record.
TEST_F(RenderingTest, ASlowRenderAmongTheLastFewKeepsTheNextOffTheInterfaceThread)
{
    TypeText(QStringLiteral("Measure"));
    MakeRendersSlow();
    TypeText(QStringLiteral("Measured"));
    WaitUntilCurrent();
    const std::chrono::nanoseconds slow = Renderer().LastRenderTime();
    Choose(CFrameId::kStyle, 0);
    Type(CFrameId::kFontSize, QStringLiteral("9"));
    WaitUntilCurrent();
    const std::chrono::nanoseconds quick = Renderer().LastRenderTime();
    ASSERT_LT(quick, slow) << "nine points plain against 160 points with two outlines";
    const std::shared_ptr<CVLBitmap> before = dialog->PreviewControl()->Image();
    Renderer().SetInterfaceBudget(quick + 1ns);
    TypeText(QStringLiteral("Measured!"));
    EXPECT_FALSE(Renderer().IsCurrent()) << "rendered on the interface thread";
    EXPECT_EQ(dialog->PreviewControl()->Image(), before);
    WaitUntilCurrent();
    EXPECT_EQ(dialog->PreviewControl()->Image()->Width(), Expected()->Width());
}

// Closing the editor while the worker draws or has requests waiting: it waits for the render in
// flight, drops the rest, and nothing reaches the editor after it is gone.
struct CloseCase {
    const char* name;
    int requests;
};

class ClosingWhileRendering : public RenderingTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWhileRendering, IsClean)
{
    MakeRendersSlow();
    TypeText(QStringLiteral("Closing"));
    ASSERT_TRUE(Image());
    Renderer().SetInterfaceBudget(0ns);
    QObject watcher;
    int delivered = 0;
    QObject::connect(&Renderer(), &CPreviewRenderer::imageReady, &watcher, [&delivered] { ++delivered; });
    for (int i = 0; i < GetParam().requests; ++i)
        TypeText(QStringLiteral("Closing now %1").arg(i));
    dialog.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClosingWhileRendering,
                         ::testing::Values(CloseCase{"OneInFlight", 1}, CloseCase{"MoreWaiting", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
