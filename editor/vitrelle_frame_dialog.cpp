#include "vitrelle_frame_dialog.h"

#include "dialog_builder.h"

#include <QComboBox>
#include <QResizeEvent>
#include <QString>

#include <algorithm>
#include <climits>

namespace vitrelle {

namespace {

constexpr int kSwatchSize = 32;

}  // namespace

CVitrelleFrameDialog::CVitrelleFrameDialog(const CEditorContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("310"));
    units_ = CDialogBuilder::Build(FrameDialogTemplate(), this);
}

QWidget* CVitrelleFrameDialog::Control(int id) const
{
    return FindControl(this, id);
}

void CVitrelleFrameDialog::InitDialog()
{
    if (layoutReady_) {
        return;
    }
    // The placeholder's rectangle is where the preview goes; its gaps to the edges stay fixed.
    const QRect client = rect();
    if (QWidget* placeholder = Control(kPreviewPlaceholderId)) {
        const QRect place = placeholder->geometry();
        previewLeft_ = place.left();
        previewTop_ = place.top();
        previewRightGap_ = client.width() - (place.x() + place.width());
        previewBottomGap_ = client.height() - (place.y() + place.height());
        // Gone from the dialog at once; the object itself goes when control returns to the event loop.
        placeholder->hide();
        placeholder->setObjectName(QString());
        placeholder->deleteLater();
    }
    preview_ = CreatePreviewControl();
    CenterSwatches();
    for (int id : {1094, 1097}) {
        if (auto* combo = qobject_cast<QComboBox*>(Control(id))) {
            for (const char* width : kOutlineWidths) {
                combo->addItem(QString::fromUtf8(width));
            }
        }
    }
    MeasureLayout();
    SetImageAvailable(false);
}

QWidget* CVitrelleFrameDialog::CreatePreviewControl()
{
    // Stands where the preview control goes until that control is put in its place; it gets its
    // real rectangle at the first resize after the layout is measured.
    auto* preview = new QWidget(this);
    preview->setObjectName(QString::number(kPreviewControlId));
    preview->setGeometry(QRect());
    preview->show();
    return preview;
}

void CVitrelleFrameDialog::CenterSwatches()
{
    for (int id : kSwatches) {
        if (QWidget* swatch = Control(id)) {
            const QRect place = swatch->geometry();
            const int left = (place.x() + place.x() + place.width()) / 2 - kSwatchSize / 2;
            const int top = (place.y() + place.y() + place.height()) / 2 - kSwatchSize / 2;
            swatch->setGeometry(left, top, kSwatchSize, kSwatchSize);
        }
    }
}

void CVitrelleFrameDialog::MeasureLayout()
{
    const int clientBottom = height();
    groupGap_ = units_.MapDialogRect(0, 0, 4, 4).height();
    if (QWidget* label = Control(kTextGroup.front())) {
        groupTop_ = label->geometry().top();
    }
    for (int group = 0; group < kGroupCount; ++group) {
        CaptureGroupRects(kGroupTables[group], groupRects_[group]);
    }
    bottomRowGaps_.clear();
    for (int id : kBottomRow) {
        const QWidget* control = Control(id);
        bottomRowGaps_.push_back(control != nullptr ? clientBottom - control->geometry().top() : 0);
    }
    layoutReady_ = true;
}

void CVitrelleFrameDialog::CaptureGroupRects(std::span<const int> group, std::vector<QRect>& rects) const
{
    rects.clear();
    int minTop = INT_MAX;
    for (int id : group) {
        const QWidget* control = Control(id);
        const QRect place = control != nullptr ? control->geometry() : QRect();
        rects.push_back(place);
        minTop = std::min(minTop, place.top());
    }
    for (QRect& place : rects) {
        place.moveTop(place.top() - minTop);
    }
}

void CVitrelleFrameDialog::StackGroup(std::span<const int> group, const std::vector<QRect>& rects, int& y)
{
    int maxBottom = 0;
    const std::size_t count = std::min(group.size(), rects.size());
    for (std::size_t i = 0; i < count; ++i) {
        const QRect& place = rects[i];
        const int top = place.top() + y;
        if (QWidget* control = Control(group[i])) {
            control->setGeometry(place.left(), top, place.width(), place.height());
        }
        maxBottom = std::max(maxBottom, top + place.height());
    }
    y = maxBottom + groupGap_;
}

void CVitrelleFrameDialog::StackGroup(CDecorationGroup group, int& y)
{
    StackGroup(kGroupTables[group], groupRects_[group], y);
}

void CVitrelleFrameDialog::ShowGroup(std::span<const int> group, bool show)
{
    for (int id : group) {
        if (QWidget* control = Control(id)) {
            control->setEnabled(show);
            control->setVisible(show);
        }
    }
}

void CVitrelleFrameDialog::RedrawChildren()
{
    for (QWidget* child : findChildren<QWidget*>()) {
        child->update();
    }
    if (isVisible()) {
        repaint();
    }
}

void CVitrelleFrameDialog::SetImageAvailable(bool available)
{
    if (QWidget* saveButton = Control(1077)) {
        saveButton->setEnabled(available);
    }
    if (hasImage_ == available) {
        return;
    }
    hasImage_ = available;
    emit imageAvailabilityChanged(available);
}

bool CVitrelleFrameDialog::ConfirmClose()
{
    // Nothing can be lost before the image output exists: an image not yet saved is asked about there.
    return true;
}

void CVitrelleFrameDialog::SaveLastExitValues()
{
    // The last-used settings join the profile store here once the profiles exist.
}

void CVitrelleFrameDialog::SaveState()
{
    SaveLastExitValues();
}

void CVitrelleFrameDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!layoutReady_) {
        return;
    }
    const int cx = event->size().width();
    const int cy = event->size().height();
    if (preview_ != nullptr) {
        const int width = std::max(0, cx - previewRightGap_ - previewLeft_);
        const int height = std::max(0, cy - previewBottomGap_ - previewTop_);
        preview_->setGeometry(previewLeft_, previewTop_, width, height);
        preview_->update();
    }
    for (std::size_t i = 0; i < kBottomRow.size() && i < bottomRowGaps_.size(); ++i) {
        if (QWidget* control = Control(kBottomRow[i])) {
            control->move(control->x(), cy - bottomRowGaps_[i]);
        }
    }
}

}  // namespace vitrelle
