// SPDX-License-Identifier: MIT
#include "frame_dialog_layout.h"

#include "color_sample_ctrl.h"
#include "dialog_builder.h"
#include "dialog_units.h"

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace vitrelle {

// Measures the dialog's template geometry and afterwards moves the controls by those measurements.
// TakePlaceholder has to come before FitListToItems, since the gaps it records are what let the
// preview grow with a widened dialog. Measure then stores the group shapes and bottom row
// distances that StackGroup and Place work from. Controls are looked up by id each time; for one
// that is not found, the measurements get an empty entry, so that they keep the order of the id
// tables.
QWidget* CFrameDialogLayout::Control(int id) const
{
    return FindControl(&dialog_, id);
}

void CFrameDialogLayout::TakePlaceholder()
{
    // The placeholder's rectangle is where the preview goes; its gaps to the edges stay fixed.
    QWidget* placeholder = Control(CFrameId::kPreviewPlaceholder);
    if (placeholder == nullptr)
        return;
    const QRect client = dialog_.rect();
    const QRect place = placeholder->geometry();
    previewLeft_ = place.left();
    previewTop_ = place.top();
    // Taken from x plus width, because QRect::right() is one less than the true edge. A dialog 600
    // wide with the placeholder at 200 and 380 wide gives a gap of 20; at a width of 700 Place
    // then makes the preview 700 - 20 - 200 = 480 wide.
    previewRightGap_ = client.width() - (place.x() + place.width());
    previewBottomGap_ = client.height() - (place.y() + place.height());
    // Gone from the dialog at once; the object itself goes when control returns to the event loop.
    placeholder->hide();
    placeholder->setObjectName(QString());
    placeholder->deleteLater();
}

void CFrameDialogLayout::FitListToItems(int id)
{
    // The template's width was made for another font and style. The list keeps its place and grows
    // to the width its longest item needs; the dialog grows with it, keeping the margin beside it.
    // The preview's gaps are measured already, so the preview grows too.
    auto* list = qobject_cast<QComboBox*>(Control(id));
    if (list == nullptr)
        return;
    const int needed = list->sizeHint().width();
    if (needed <= list->width())
        return;
    // Read before the list is resized. A dialog 600 wide with the list at 10 and 100 wide gives
    // 490; a needed width of 130 then makes the overflow 10 + 130 + 490 - 600 = 30.
    const int margin = dialog_.width() - (list->x() + list->width());
    list->resize(needed, list->height());
    const int overflow = list->x() + needed + margin - dialog_.width();
    if (overflow > 0)
        dialog_.resize(dialog_.width() + overflow, dialog_.height());
}

void CFrameDialogLayout::CenterSwatches()
{
    for (int id : kSwatches)
        if (auto* swatch = qobject_cast<CColorSampleCtrl*>(Control(id)))
            swatch->CenterSwatch();
}

void CFrameDialogLayout::Measure(const CDialogUnits& units)
{
    const int clientBottom = dialog_.height();
    groupGap_ = units.MapDialogRect(0, 0, 4, 4).height();
    if (QWidget* label = Control(kTextGroup.front()))
        groupTop_ = label->geometry().top();
    for (int group = 0; group < kGroupCount; ++group)
        CaptureGroupRects(kGroupTables[group], groupRects_[group]);
    bottomRowGaps_.clear();
    for (int id : kBottomRow) {
        const QWidget* control = Control(id);
        // A missing control still gets an entry, because Place pairs gaps and ids by index. A top
        // of 370 in a height of 400 stores 30, and a height of 500 later puts the control at 470.
        bottomRowGaps_.push_back(control != nullptr ? clientBottom - control->geometry().top() : 0);
    }
    ready_ = true;
}

void CFrameDialogLayout::Place(QWidget* preview, QSize size)
{
    if (!ready_)
        return;
    if (preview != nullptr) {
        // A window smaller than the gaps gives zero, not a negative size.
        const int width = std::max(0, size.width() - previewRightGap_ - previewLeft_);
        const int height = std::max(0, size.height() - previewBottomGap_ - previewTop_);
        preview->setGeometry(previewLeft_, previewTop_, width, height);
        preview->update();
    }
    for (std::size_t i = 0; i < kBottomRow.size() && i < bottomRowGaps_.size(); ++i) {
        if (QWidget* control = Control(kBottomRow[i]))
            control->move(control->x(), size.height() - bottomRowGaps_[i]);
    }
}

void CFrameDialogLayout::CaptureGroupRects(std::span<const int> group, std::vector<QRect>& rects) const
{
    rects.clear();
    int minTop = INT_MAX;
    for (int id : group) {
        const QWidget* control = Control(id);
        const QRect place = control != nullptr ? control->geometry() : QRect();
        rects.push_back(place);
        minTop = std::min(minTop, place.top());
    }
    // moveTop shifts the rectangle and keeps its height, where setTop would stretch it. Tops of
    // 50, 54 and 80 become 0, 4 and 30.
    for (QRect& place : rects)
        place.moveTop(place.top() - minTop);
}

void CFrameDialogLayout::StackGroup(std::span<const int> group, const std::vector<QRect>& rects, int& y)
{
    int maxBottom = 0;
    const std::size_t count = std::min(group.size(), rects.size());
    for (std::size_t i = 0; i < count; ++i) {
        const QRect& place = rects[i];
        const int top = place.top() + y;
        if (QWidget* control = Control(group[i]))
            control->setGeometry(place.left(), top, place.width(), place.height());
        maxBottom = std::max(maxBottom, top + place.height());
    }
    // With y at 100, a gap of 8 and members at 0 and 24 that are 20 and 22 high, the bottoms are
    // 120 and 146 and y becomes 154.
    y = maxBottom + groupGap_;
}

void CFrameDialogLayout::StackGroup(CDecorationGroup group, int& y)
{
    StackGroup(kGroupTables[group], groupRects_[group], y);
}

void CFrameDialogLayout::ShowGroup(std::span<const int> group, bool show)
{
    for (int id : group) {
        if (QWidget* control = Control(id)) {
            control->setEnabled(show);
            control->setVisible(show);
        }
    }
}

}  // namespace vitrelle
