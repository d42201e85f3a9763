// SPDX-License-Identifier: MIT
#include "vitrelle_frame_dialog.h"

#include "alignment_pictures.h"
#include "color_sample_ctrl.h"
#include "dialog_builder.h"
#include "font_combo_box.h"
#include "more_settings_dialog.h"
#include "profile_combo_box.h"
#include "vl_ctrl.h"

#include "tab_order.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>

namespace vitrelle {

// Builds the main editing dialog in two steps: the constructor creates the controls, then
// InitDialog adds the preview, fills and measures the controls and connects the parts. From then
// on RenderCurrent hands the text and params_ to renderer_, whose imageReady signal leads to
// ShowImage. That method updates the preview, the save state and the problem message, and signals
// the last two only when they change. The parts share params_ and this dialog's child widgets, so
// the widgets must exist before the parts are connected.
static_assert(CFrameId::kPreview == CVLCtrl::kControlId);

CVitrelleFrameDialog::CVitrelleFrameDialog(const CEditorContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QString::number(CFrameId::kDialog));
    units_ = CDialogBuilder::Build(FrameDialogTemplate(), this, [this](const CDialogControl& control, QWidget* parent) {
        return CreateCustomControl(control, parent);
    });
    // Connected before InitDialog requests the first render, so that its result already reaches
    // ShowImage.
    connect(&renderer_, &CPreviewRenderer::imageReady, this, &CVitrelleFrameDialog::ShowImage);
}

CVitrelleFrameDialog::~CVitrelleFrameDialog()
{
    // Runs while colours_ still exists: members are destroyed after this body, and the child
    // widgets later still, by the QWidget base.
    CloseColorDialogs();
    // The parts go before the controls do: nothing a control still says may reach them.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Supplies the widgets that need a class of their own and returns null for every other id. The
// template build calls it for this dialog, and the callback in InitDialog calls it for the
// settings window.
QWidget* CVitrelleFrameDialog::CreateCustomControl(const CDialogControl& control, QWidget* parent)
{
    if (control.id == CFrameId::kFont)
        return new CFontComboBox(parent);
    if (control.id == CFrameId::kProfileName)
        return new CProfileComboBox(parent);
    if (std::find(kSwatches.begin(), kSwatches.end(), control.id) != kSwatches.end() ||
        control.id == CFrameId::kGlowSwatch) {
        auto* swatch = new CColorSampleCtrl(parent);
        swatch->SetBackground(context_.previewBackground);
        return swatch;
    }
    return nullptr;
}

// Callers treat null as an absent control and skip it, and cast the result when they need more
// than a QWidget.
QWidget* CVitrelleFrameDialog::Control(int id) const
{
    return FindControl(this, id);
}

// Null until InitDialog has created the preview.
QWidget* CVitrelleFrameDialog::Preview() const
{
    return previewCtrl_;
}

void CVitrelleFrameDialog::InitDialog()
{
    // A second call must stop here, or it would create another preview and settings window and
    // connect every signal twice.
    if (layout_.IsReady())
        return;
    layout_.TakePlaceholder();
    CreatePreviewControl();
    // The quality list ends the bottom row at the preview's right edge.
    layout_.FitListToItems(CFrameId::kQuality);
    layout_.CenterSwatches();
    DressControls();
    // Measured only after the quality list was fitted and the swatches centred, so that the layout
    // starts from their adjusted rectangles.
    layout_.Measure(units_);
    // Made before binding, which finds its controls among this dialog's children.
    moreSettings_ = new CMoreSettingsDialog(this, [this](const CDialogControl& control, QWidget* parent) {
        // Only the glow swatch needs a custom widget in that window; null is returned for the
        // other ids.
        return control.id == CFrameId::kGlowSwatch ? CreateCustomControl(control, parent) : nullptr;
    });
    colours_.BindSwatches();
    if (auto* more = qobject_cast<QAbstractButton*>(Control(CFrameId::kMoreSettings)))
        connect(more, &QAbstractButton::clicked, this, &CVitrelleFrameDialog::OpenMoreSettings);
    binding_.Connect();
    colours_.Connect();
    profiles_.Connect();
    output_.Connect();
    profiles_.StartNewRecord();
    // Follows StartNewRecord, so that the controls show the record it leaves behind. This also
    // requests the first render.
    UpdateControlsFromParams();
    UpdateProfileButtons();
    // The lists and the preview are set separately and must agree: background entry 1 goes with
    // SetBackground(1), but zoom entry 0 goes with SetZoom(1).
    binding_.SelectIndex(CFrameId::kBackground, 1);
    binding_.SelectIndex(CFrameId::kZoom, 0);
    if (previewCtrl_ != nullptr) {
        previewCtrl_->SetZoom(1);
        previewCtrl_->SetBackground(1);
    }
    // CurrentImage finishes a render still outstanding, so the state set here belongs to the first
    // image even when the worker was slow.
    SetImageAvailable(CurrentImage() != nullptr);
}

namespace {

// Controls no label beside them names, or that show only a sign: their accessible names.
constexpr std::pair<int, const char*> kAccessibleNames[] = {
    {CFrameId::kDeleteProfile, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "設定を削除")},
    {CFrameId::kBold, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "太字")},
    {CFrameId::kItalic, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "斜体")},
    {CFrameId::kUnderline, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "下線")},
    {CFrameId::kStrikeout, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "取り消し線")},
    {CFrameId::kStyle, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "スタイル")},
    {CFrameId::kOutlineWidth, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭線の太さ")},
    {CFrameId::kShadowOffsetX, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影の位置X")},
    {CFrameId::kShadowOffsetY, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影の位置Y")},
    {CFrameId::kShadow2OffsetX, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影2の位置X")},
    {CFrameId::kShadow2OffsetY, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影2の位置Y")},
};

// Push-like toggles the keyboard must reach one by one.
constexpr int kKeyboardToggles[] = {CFrameId::kBold,      CFrameId::kItalic,    CFrameId::kUnderline,
                                    CFrameId::kStrikeout, CFrameId::kAlignNear, CFrameId::kAlignCentre,
                                    CFrameId::kAlignFar};

}  // namespace

void CVitrelleFrameDialog::OpenMoreSettings()
{
    // Null until InitDialog has run; the command then does nothing.
    if (moreSettings_ == nullptr)
        return;
    moreSettings_->show();
    moreSettings_->raise();
    moreSettings_->activateWindow();
}

void CVitrelleFrameDialog::DressControls()
{
    // The table holds untranslated source text. The context given here must match the one in
    // QT_TRANSLATE_NOOP, or the lookup finds nothing and the source text is shown.
    for (const auto& [id, name] : kAccessibleNames)
        if (QWidget* control = Control(id))
            control->setAccessibleName(QCoreApplication::translate("CVitrelleFrameDialog", name));
    for (int id : kKeyboardToggles)
        if (QWidget* control = Control(id))
            control->setFocusPolicy(Qt::StrongFocus);
    // Items are appended, so running this twice would double the lists; the check at the top of
    // InitDialog prevents that.
    for (int id : {CFrameId::kOutlineWidth, CFrameId::kOutline2Width})
        if (auto* combo = qobject_cast<QComboBox*>(Control(id)))
            for (const char* width : kOutlineWidths)
                combo->addItem(QString::fromUtf8(width));
    if (auto* styles = qobject_cast<QComboBox*>(Control(CFrameId::kStyle)))
        for (const char* name : kStyleNames)
            styles->addItem(QCoreApplication::translate("CVitrelleFrameDialog", name));
    UpdateAlignmentButtons();
    if (auto* save = qobject_cast<QAbstractButton*>(Control(CFrameId::kSaveImage)))
        save->setIcon(SaveIcon());
    // The four face buttons show their own face.
    const std::array<std::pair<int, void (QFont::*)(bool)>, 4> faces{{{CFrameId::kBold, &QFont::setBold},
                                                                      {CFrameId::kItalic, &QFont::setItalic},
                                                                      {CFrameId::kUnderline, &QFont::setUnderline},
                                                                      {CFrameId::kStrikeout, &QFont::setStrikeOut}}};
    // Each face starts from the dialog's own font and sets a single attribute, so the bold button
    // is not also italic.
    for (const auto& [id, setFace] : faces) {
        if (QWidget* button = Control(id)) {
            QFont face = font();
            (face.*setFace)(true);
            button->setFont(face);
        }
    }
    if (auto* fonts = qobject_cast<CFontComboBox*>(Control(CFrameId::kFont)))
        fonts->Attach();
    ArrangeTabOrder(this);
}

void CVitrelleFrameDialog::CreatePreviewControl()
{
    // It gets its real rectangle at the first resize after the layout is measured.
    previewCtrl_ = new CVLCtrl(context_.previewBackground, this);
    previewCtrl_->setObjectName(QString::number(CFrameId::kPreview));
    previewCtrl_->setGeometry(QRect());
    // A child created after its parent was shown stays hidden until it is shown explicitly.
    previewCtrl_->show();
    // The pixel readout and edge drags read the image of the current settings.
    connect(previewCtrl_, &CVLCtrl::imageNeeded, this, [this] { FinishRendering(); });
}

// Reads the text box afresh on each call. Gives an empty string when the control is absent or not
// a QPlainTextEdit.
std::u16string CVitrelleFrameDialog::Text() const
{
    const auto* edit = qobject_cast<QPlainTextEdit*>(Control(CFrameId::kText));
    return edit != nullptr ? edit->toPlainText().toStdU16String() : std::u16string();
}

void CVitrelleFrameDialog::RenderCurrent()
{
    renderer_.Request(Text(), params_);
}

void CVitrelleFrameDialog::ShowImage(const std::shared_ptr<CVLBitmap>& image)
{
    QString problem;
    const CVLRenderGeometry& geometry = renderer_.ShownGeometry();
    // Markup is wrong for a moment at most keystrokes: the last image it made stays meanwhile.
    const bool keepLastImage = !image && geometry.markupError.has_value();
    // A null image without a markup error is passed on too, so a text that does not fit does not
    // leave the previous picture in place.
    if (previewCtrl_ != nullptr && !keepLastImage)
        previewCtrl_->SetImage(image);
    // It is not the text's image, so it cannot be saved.
    SetImageAvailable(previewCtrl_ != nullptr && image && image->IsValid());
    if (keepLastImage) {
        const CVLMarkupError& error = *geometry.markupError;
        // The message is inserted last, so a sequence such as %1 inside it is not taken for a
        // place to fill.
        problem = QCoreApplication::translate("CVitrelleFrameDialog", "マークアップの誤り (%1 行 %2 文字目): %3")
                      .arg(error.line)
                      .arg(error.column)
                      .arg(QString::fromStdString(error.message));
    }
    if (!image && geometry.doesNotFit) {
        // The extras of the render being shown, not params_, which may have changed while the
        // worker was busy. If 500×80 pixels are needed on a 400×100 canvas, the shortage reads
        // 100×0, since the spare 20 pixels of height are clamped to zero.
        const CVLExtraParams& extra = renderer_.ShownExtras();
        problem = QCoreApplication::translate("CVitrelleFrameDialog",
                                              "文字に %1×%2 ピクセル必要ですが、キャンバスは %3×%4 です"
                                              "（%5×%6 不足）。縮小して収めるか、キャンバスを大きくしてください")
                      .arg(geometry.neededWidth)
                      .arg(geometry.neededHeight)
                      .arg(extra.canvasWidth)
                      .arg(extra.canvasHeight)
                      .arg(std::max(0, geometry.neededWidth - extra.canvasWidth))
                      .arg(std::max(0, geometry.neededHeight - extra.canvasHeight));
    }
    // Sent only on a change, so repeated renders with the same problem stay silent and the first
    // good one sends an empty string. The member is set first, so a slot that calls RenderProblem
    // gets the new text.
    if (problem != renderProblem_) {
        renderProblem_ = problem;
        emit renderProblemChanged(problem);
    }
}

void CVitrelleFrameDialog::RedrawChildren()
{
    // update only schedules painting, and findChildren also reaches nested widgets; the repaint
    // below draws without waiting for the event loop.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
    if (isVisible())
        repaint();
}

void CVitrelleFrameDialog::SetImageAvailable(bool available)
{
    // Told on every call, before the early return: hasImage_ starts out false, so a first call
    // with false emits no signal but must still reach the binding.
    binding_.SetImageShown(available);
    if (hasImage_ == available)
        return;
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
    // Resizes can arrive before InitDialog, while previewCtrl_ is null and the layout unmeasured;
    // nothing is moved then.
    layout_.Place(previewCtrl_, event->size());
}

}  // namespace vitrelle
