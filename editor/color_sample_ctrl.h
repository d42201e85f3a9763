// SPDX-License-Identifier: MIT
#pragma once

#include "brush_info.h"
#include "colour_value.h"

#include <QWidget>

namespace vitrelle {

class CPreviewBackground;

// A 32 x 32 swatch beside a colour button of the editing dialog: a fill's sample, or one colour,
// over the preview's checkerboard where translucency counts. Clicking it emits clicked().
class CColorSampleCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 32;

    explicit CColorSampleCtrl(QWidget* parent = nullptr);

    // What is shown; the swatch keeps only the pointers (the record owns the values) and is
    // repainted by its owner after a change.
    void SetFill(CVLBrushInfo* fill);
    void SetColor(const ARGB* color, const bool32* transparencyAllowed);
    void SetBackground(const CPreviewBackground* background);

    // What the swatch is the colour of ("Text colour"); its accessible name is this caption
    // followed by the colour it shows, read afresh each time it is asked for.
    void SetCaption(const QString& caption);
    QString Description() const;

    // Moves the swatch to a 32 x 32 square centred on its current rectangle.
    void CenterSwatch();

    // The 32 x 32 picture the swatch shows, also for tests; null when there is nothing to show.
    QImage Render() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CVLBrushInfo* fill_ = nullptr;
    const ARGB* color_ = nullptr;
    const bool32* transparencyAllowed_ = nullptr;
    const CPreviewBackground* background_ = nullptr;
    QString caption_;
};

}  // namespace vitrelle
