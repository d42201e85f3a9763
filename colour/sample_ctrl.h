// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"
#include "fill.h"
#include "image.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace vitrelle {

// What the colour dialogs' samples share: painting through an off-screen engine bitmap that only
// grows, over a checkerboard wherever the sample may be translucent.
class CSampleCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCheckerTileSize = 32;

    explicit CSampleCtrl(QWidget* parent = nullptr);
    ~CSampleCtrl() override;

    // The checkerboard: a 32 x 32 tile whose top-left and bottom-right 16 x 16 cells have the first
    // colour and the other two the second, repeated from the control's top-left corner. Replaces
    // the previous board and repaints.
    void MakeCheckerBrush(ARGB first, ARGB second);
    bool HasCheckerBrush() const { return checker_.has_value(); }

    // The tile behind the checker brush, as MakeCheckerBrush draws it.
    static std::shared_ptr<CVLBitmap> MakeCheckerTile(ARGB first, ARGB second);

    // The size the off-screen bitmap was made with; it never shrinks.
    QSize OffscreenSize() const;

    // What the sample shows, in words; screen readers get it as the sample's accessible name,
    // read afresh each time they ask.
    QString Description() const;

protected:
    void paintEvent(QPaintEvent* event) override;

    // Whether the checker shows under the content (when there is a checker brush).
    virtual bool WantsChecker() const = 0;
    // Draws the content over (0, 0, client size) of `target`, the off-screen bitmap of size `offscreen`.
    virtual void PaintContent(CVLBitmap& target, QSize client, QSize offscreen) = 0;
    // The colour or fill shown, in words (DescribeColour, DescribeFill).
    virtual QString ContentDescription() const = 0;

private:
    std::shared_ptr<CVLBitmap> offscreen_;
    std::optional<CVLBrush> checker_;
};

}  // namespace vitrelle
