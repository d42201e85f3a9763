#include "vitrelle_frame_dialog.h"

#include "alignment_pictures.h"
#include "color_sample_ctrl.h"
#include "dialog_builder.h"
#include "font_combo_box.h"
#include "profile_combo_box.h"
#include "vl_ctrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QResizeEvent>
#include <QString>

#include <algorithm>
#include <climits>

namespace vitrelle {

namespace {

constexpr int kSwatchSize = 32;
static_assert(CFrameId::kPreview == CVLCtrl::kControlId);

}  // namespace

CVitrelleFrameDialog::CVitrelleFrameDialog(const CEditorContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QString::number(CFrameId::kDialog));
    units_ = CDialogBuilder::Build(FrameDialogTemplate(), this, [this](const CDialogControl& control, QWidget* parent) {
        return CreateCustomControl(control, parent);
    });
}

CVitrelleFrameDialog::~CVitrelleFrameDialog()
{
    CloseColorDialogs();
}

QWidget* CVitrelleFrameDialog::CreateCustomControl(const CDialogControl& control, QWidget* parent)
{
    if (control.id == CFrameId::kFont)
        return new CFontComboBox(parent);
    if (control.id == CFrameId::kProfileName)
        return new CProfileComboBox(parent);
    if (std::find(kSwatches.begin(), kSwatches.end(), control.id) != kSwatches.end()) {
        auto* swatch = new CColorSampleCtrl(parent);
        swatch->SetBackground(context_.previewBackground);
        return swatch;
    }
    return nullptr;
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
    if (QWidget* placeholder = Control(CFrameId::kPreviewPlaceholder)) {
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
    // The quality list ends the bottom row at the preview's right edge.
    FitListToItems(CFrameId::kQuality);
    CenterSwatches();
    for (int id : {CFrameId::kOutlineWidth, CFrameId::kOutline2Width}) {
        if (auto* combo = qobject_cast<QComboBox*>(Control(id))) {
            for (const char* width : kOutlineWidths) {
                combo->addItem(QString::fromUtf8(width));
            }
        }
    }
    UpdateAlignmentButtons();
    if (auto* save = qobject_cast<QAbstractButton*>(Control(CFrameId::kSaveImage))) {
        save->setIcon(SaveIcon());
    }
    MeasureLayout();
    // The four style buttons show their own face.
    const std::array<std::pair<int, void (QFont::*)(bool)>, 4> faces{{{CFrameId::kBold, &QFont::setBold},
                                                                      {CFrameId::kItalic, &QFont::setItalic},
                                                                      {CFrameId::kUnderline, &QFont::setUnderline},
                                                                      {CFrameId::kStrikeout, &QFont::setStrikeOut}}};
    for (const auto& [id, setFace] : faces) {
        if (QWidget* button = Control(id)) {
            QFont face = font();
            (face.*setFace)(true);
            button->setFont(face);
        }
    }
    if (auto* styles = qobject_cast<QComboBox*>(Control(CFrameId::kStyle))) {
        for (const char* name : {"プレーン", "輪郭つき", "輪郭2つき", "影つき", "影2つき"}) {
            styles->addItem(QString::fromUtf8(name));
        }
    }
    if (auto* fonts = qobject_cast<CFontComboBox*>(Control(CFrameId::kFont))) {
        fonts->Attach();
    }
    BindSwatches();
    ConnectControls();
    ConnectColourControls();
    ConnectProfileControls();
    UpdateControlsFromParams();
    UpdateProfileButtons();
    SelectIndex(CFrameId::kBackground, 1);
    SelectIndex(CFrameId::kZoom, 0);
    if (previewCtrl_ != nullptr) {
        previewCtrl_->SetZoom(1);
        previewCtrl_->SetBackground(1);
    }
    SetImageAvailable(CurrentImage() != nullptr);
}

void CVitrelleFrameDialog::FitListToItems(int id)
{
    // The template's width was made for another font and style. The list keeps its place and grows
    // to the width its longest item needs; the dialog grows with it, keeping the margin beside it.
    // The preview's gaps are measured already, so the preview grows too.
    QComboBox* list = Combo(id);
    if (list == nullptr)
        return;
    const int needed = list->sizeHint().width();
    if (needed <= list->width())
        return;
    const int margin = width() - (list->x() + list->width());
    list->resize(needed, list->height());
    const int overflow = list->x() + needed + margin - width();
    if (overflow > 0)
        resize(width() + overflow, height());
}

void CVitrelleFrameDialog::BindSwatches()
{
    const auto swatch = [this](int id) { return qobject_cast<CColorSampleCtrl*>(Control(id)); };
    if (auto* s = swatch(CFrameId::kTextSwatch))
        s->SetFill(&params_.textFill);
    if (auto* s = swatch(CFrameId::kOutlineSwatch))
        s->SetColor(&params_.outlineColor, &params_.outlineAlphaAllowed);
    if (auto* s = swatch(CFrameId::kOutline2Swatch))
        s->SetColor(&params_.outline2Color, &params_.outline2AlphaAllowed);
    if (auto* s = swatch(CFrameId::kShadowSwatch))
        s->SetFill(&params_.shadowFill);
    if (auto* s = swatch(CFrameId::kShadow2Swatch))
        s->SetFill(&params_.shadow2Fill);
}

QWidget* CVitrelleFrameDialog::CreatePreviewControl()
{
    // It gets its real rectangle at the first resize after the layout is measured.
    previewCtrl_ = new CVLCtrl(context_.previewBackground, this);
    previewCtrl_->setObjectName(QString::number(CFrameId::kPreview));
    previewCtrl_->setGeometry(QRect());
    previewCtrl_->show();
    return previewCtrl_;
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
    if (QWidget* saveButton = Control(CFrameId::kSaveImage)) {
        saveButton->setEnabled(available);
    }
    if (hasImage_ == available) {
        return;
    }
    hasImage_ = available;
    emit imageAvailabilityChanged(available);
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
