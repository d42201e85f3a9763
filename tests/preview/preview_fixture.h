// SPDX-License-Identifier: MIT
#pragma once

#include "preview_background.h"
#include "vl_ctrl.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vitrelle::test {

// A bitmap whose pixel (x, y) is `color(x, y)`, straight ARGB.
std::shared_ptr<CVLBitmap> MakeImage(int width, int height, const std::function<ARGB(int, int)>& color);
std::shared_ptr<CVLBitmap> MakeSolidImage(int width, int height, ARGB color);

// Source-over of a straight colour on an opaque one, per channel.
ARGB Blend(ARGB over, ARGB opaqueUnder);
bool Near(ARGB actual, ARGB expected, int tolerance);

// A number for a test name: "m3" for -3.
inline std::string NameNumber(int value)
{
    return value < 0 ? std::string("m").append(std::to_string(-value)) : std::to_string(value);
}

// A shown preview control with the application's background pair, and what it emitted.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest();
    ~PreviewTest() override;

    // Resizes the control so that its client area is exactly `width` x `height`.
    void SetClientSize(int width, int height);
    QWidget* Client() const { return ctrl->viewport(); }

    void Move(QPoint client);
    void Press(QPoint client);
    void Release(QPoint client);
    void DoubleClick(QPoint client);
    void Leave();
    // One wheel event at `client` (angle delta, 120 per notch), optionally with Ctrl held.
    void Wheel(QPoint client, int delta, bool ctrlHeld = false, QWidget* target = nullptr);

    // The client area painted afresh, ARGB32.
    QImage GrabClient() const;
    // The client area as the window shows it after pending updates, ARGB32; null when the
    // platform cannot read windows back.
    QImage ShownClient() const;
    // What the window shows must equal a fresh paint: catches missing or misplaced updates.
    void ExpectShownMatchesFreshPaint(const std::string& when) const;
    // The checkerboard colour of content pixel (cx, cy) for the current background.
    ARGB CheckerAt(int cx, int cy) const;
    // Writes `image` into the test output folder; returns the path.
    std::string SaveOutput(const QImage& image, const std::string& name) const;

    CPreviewBackground background;
    std::unique_ptr<CVLCtrl> ctrl;

    std::map<int, std::vector<QString>> paneTexts;  // every text written, by pane
    std::vector<std::pair<bool, CVLEdgeDeltas>> edgeDrags;
    std::vector<int> wheelZoomIndexes;

private:
    Qt::MouseButtons buttons_;
};

}  // namespace vitrelle::test
