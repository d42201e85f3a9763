// SPDX-License-Identifier: MIT
#include "preview_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vitrelle::test {

// Calls color once per pixel, row by row, and stores the result as blue, green, red, alpha, the
// byte order of a little-endian ARGB word. Rows have no padding: in an image 3 wide, pixel (1, 2)
// starts at byte (2 * 3 + 1) * 4 = 28.
std::shared_ptr<CVLBitmap> MakeImage(int width, int height, const std::function<ARGB(int, int)>& color)
{
    std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ARGB c = color(x, y);
            std::uint8_t* p = &bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            p[0] = BlueOf(c);
            p[1] = GreenOf(c);
            p[2] = RedOf(c);
            p[3] = AlphaOf(c);
        }
    }
    return CVLBitmap::FromStraightPixels(bytes.data(), width, height, width * 4, CVLBitmap::Format::Argb32);
}

std::shared_ptr<CVLBitmap> MakeSolidImage(int width, int height, ARGB color)
{
    return MakeImage(width, height, [color](int, int) { return color; });
}

// The result is opaque whatever alpha under has. Adding 127 before dividing by 255 rounds to the
// nearest value: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
ARGB Blend(ARGB over, ARGB under)
{
    const int a = AlphaOf(over);
    auto mix = [a](int s, int d) { return std::uint8_t((s * a + d * (255 - a) + 127) / 255); };
    return MakeARGB(255, mix(RedOf(over), RedOf(under)), mix(GreenOf(over), GreenOf(under)),
                    mix(BlueOf(over), BlueOf(under)));
}

// Compares the four bytes separately, alpha included, and the tolerance is inclusive: 0x82 against
// 0x80 passes with 2 and fails with 1.
bool Near(ARGB actual, ARGB expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

// The control gets the address of background, which is declared before ctrl in the class and so is
// built first and destroyed last. The recorders are connected before the control is set up and
// shown, so whatever it emits meanwhile is already in the lists when a test starts.
PreviewTest::PreviewTest() : ctrl(std::make_unique<CVLCtrl>(&background))
{
    QObject::connect(ctrl.get(), &CVLCtrl::statusTextChanged,
                     [this](int pane, const QString& text) { paneTexts[pane].push_back(text); });
    QObject::connect(ctrl.get(), &CVLCtrl::edgeDrag,
                     [this](bool finished, const CVLEdgeDeltas& d) { edgeDrags.emplace_back(finished, d); });
    QObject::connect(ctrl.get(), &CVLCtrl::zoomChangedByWheel,
                     [this](int index) { wheelZoomIndexes.push_back(index); });
    ctrl->SetBackground(1);
    ctrl->resize(200, 150);
    ctrl->show();
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ctrl.get()));
}

PreviewTest::~PreviewTest() = default;

void PreviewTest::SetClientSize(int width, int height)
{
    // The space the control needs around its viewport. If a control of 200 x 150 has a viewport of
    // 196 x 146, a client area of 300 x 200 needs 304 x 204.
    const QSize extra = ctrl->size() - Client()->size();
    ctrl->resize(extra + QSize(width, height));
    // A failure leaves only this function; the calling test goes on unless it checks for it.
    ASSERT_EQ(Client()->size(), QSize(width, height));
}

namespace {

// Delivers the event directly, so the handlers have run by the time it returns and the real
// pointer plays no part.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void PreviewTest::Move(QPoint client)
{
    // Carries the buttons held so far, so a move between Press and Release reads as a drag.
    SendMouse(Client(), QEvent::MouseMove, client, Qt::NoButton, buttons_);
}

void PreviewTest::Press(QPoint client)
{
    // Updated before sending, because a press event lists its own button as held. Release clears
    // it first for the same reason: a release event no longer lists it.
    buttons_ |= Qt::LeftButton;
    SendMouse(Client(), QEvent::MouseButtonPress, client, Qt::LeftButton, buttons_);
}

void PreviewTest::Release(QPoint client)
{
    buttons_ &= ~Qt::LeftButton;
    SendMouse(Client(), QEvent::MouseButtonRelease, client, Qt::LeftButton, buttons_);
}

// Sends the full sequence Qt delivers: press, release, double click in place of the second press,
// release.
void PreviewTest::DoubleClick(QPoint client)
{
    Press(client);
    Release(client);
    SendMouse(Client(), QEvent::MouseButtonDblClick, client, Qt::LeftButton, buttons_ | Qt::LeftButton);
    Release(client);
}

void PreviewTest::Leave()
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Client(), &leave);
}

// The position is in client coordinates even when target is another widget; it goes through global
// coordinates to reach the target's own. The pixel delta stays null, so only the angle delta
// carries the movement.
void PreviewTest::Wheel(QPoint client, int delta, bool ctrlHeld, QWidget* target)
{
    if (target == nullptr)
        target = Client();
    const QPointF global = Client()->mapToGlobal(QPointF(client));
    QWheelEvent event(target->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), buttons_,
                      ctrlHeld ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

QImage PreviewTest::GrabClient() const
{
    return Client()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage PreviewTest::ShownClient() const
{
    // Lets pending paints reach the window before it is read back.
    QCoreApplication::processEvents();
    const QPoint topLeft = Client()->mapTo(ctrl->window(), QPoint(0, 0));
    const QSize size = Client()->size();
    const QImage shown =
        QGuiApplication::primaryScreen()
            ->grabWindow(ctrl->window()->winId(), topLeft.x(), topLeft.y(), size.width(), size.height())
            .toImage();
    // A failed grab gives an empty image, which ends here too, and callers see a null image.
    if (shown.size() != size)
        return {};
    return shown.convertToFormat(QImage::Format_ARGB32);
}

void PreviewTest::ExpectShownMatchesFreshPaint(const std::string& when) const
{
    const QImage shown = ShownClient();
    // Nothing to compare on a platform without read-back, so the check is skipped rather than
    // failed.
    if (shown.isNull())
        return;
    const QImage fresh = GrabClient();
    EXPECT_EQ(shown, fresh) << when;
    if (shown != fresh) {
        SaveOutput(shown, "shown");
        SaveOutput(fresh, "fresh");
    }
}

ARGB PreviewTest::CheckerAt(int cx, int cy) const
{
    // Squares of 16 pixels, starting with the cell colour at the origin: (20, 5) gives 1 + 0, odd,
    // so the base colour; (20, 20) gives 1 + 1, even, so the cell colour.
    return (cx / 16 + cy / 16) % 2 == 0 ? background.CellColor() : background.BaseColor();
}

std::string PreviewTest::SaveOutput(const QImage& image, const std::string& name) const
{
    // Without the variable the picture goes into the working folder.
    const char* folder = std::getenv("VITRELLE_TEST_OUTPUT");
    // Named after the test too, so that failures of different tests keep their pictures.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain a slash, which would otherwise point into a subfolder.
    std::replace(test.begin(), test.end(), '/', '_');
    const std::string path = std::string(folder ? folder : ".") + "/" + test + "-" + name + ".png";
    image.save(QString::fromStdString(path));
    return path;
}

}  // namespace vitrelle::test
