// SPDX-License-Identifier: MIT
#include "vl_select_color_dialog.h"

#include "bitmap_holder.h"
#include "brush_info.h"
#include "color_dialog_templates.h"
#include "color_value_editor.h"
#include "dialog_builder.h"
#include "gradient_stops_editor.h"
#include "vl_color_sample_ctrl.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace vitrelle {

namespace {

// Fill kinds as bits, and the extra condition a control may have.
constexpr int kSolidBit = 1;
// Each bit is 1 shifted left by the kind's index in the fill type box, so these values must follow
// the order of kFillTypeItems.
constexpr int kGradientBit = 2;
constexpr int kTextureBit = 4;
constexpr int kColourBits = kSolidBit | kGradientBit;

// Translucent needs a fill that allows alpha, LineResize one that offers fitting to a line, and
// GradientRecord one with a gradient record. UpdateVisibility tests them.
enum class CExtra { None, Translucent, LineResize, GradientRecord };

// A control shows when the selected kind is among its kinds and its extra condition holds.
struct CVisibilityRow {
    int id;
    int kinds;
    CExtra extra = CExtra::None;
};

// UpdateVisibility leaves controls that are not listed here alone, the fill type box among them. A
// new control that depends on the kind needs a row.
constexpr CVisibilityRow kVisibility[] = {
    {kIdGradientColorCombo, kGradientBit},
    {kIdHueSaturationArea, kColourBits},
    {kIdLightnessStrip, kColourBits},
    {kIdOpacityLabel, kColourBits, CExtra::Translucent},
    {kIdOpacityTrackbar, kColourBits, CExtra::Translucent},
    {kIdSwapButton, kGradientBit},
    {kIdGradientDetailsButton, kGradientBit, CExtra::GradientRecord},
    {kIdAlphaLabel, kColourBits, CExtra::Translucent},
    {kIdAlphaEdit, kColourBits, CExtra::Translucent},
    {kIdRedLabel, kColourBits},
    {kIdRedEdit, kColourBits},
    {kIdGreenLabel, kColourBits},
    {kIdGreenEdit, kColourBits},
    {kIdBlueLabel, kColourBits},
    {kIdBlueEdit, kColourBits},
    {kIdHueLabel, kColourBits},
    {kIdHueEdit, kColourBits},
    {kIdSaturationLabel, kColourBits},
    {kIdSaturationEdit, kColourBits},
    {kIdLightnessLabel, kColourBits},
    {kIdLightnessEdit, kColourBits},
    {kIdHexLabel, kColourBits},
    {kIdHexEdit, kColourBits},
    {kIdTextureFileLabel, kTextureBit},
    {kIdTextureFileEdit, kTextureBit},
    {kIdBrowseButton, kTextureBit},
    {kIdLoadButton, kTextureBit},
    {kIdTileRadio, kTextureBit},
    {kIdWholeResizeRadio, kTextureBit},
    {kIdLineResizeRadio, kTextureBit, CExtra::LineResize},
};

// The fit radio buttons and the texture mode each one stands for.
constexpr std::pair<int, std::int32_t> kFitButtons[] = {
    {kIdTileRadio, CVLBrushInfo::kTile},
    {kIdWholeResizeRadio, CVLBrushInfo::kStretchWhole},
    {kIdLineResizeRadio, CVLBrushInfo::kStretchLine},
};

// The index of an item is stored directly as the fill type, so the order must match the
// CVLBrushInfo constants.
constexpr const char* kFillTypeItems[] = {QT_TRANSLATE_NOOP("CColorDialog", "単色"),
                                          QT_TRANSLATE_NOOP("CColorDialog", "2色グラデーション"),
                                          QT_TRANSLATE_NOOP("CColorDialog", "テクスチャ")};
constexpr const char* kStopItem = QT_TRANSLATE_NOOP("CColorDialog", "色%1");
constexpr const char* kPictureExtensions[] = {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "exif"};

// The length is passed explicitly, so the text does not end early at an embedded null character.
std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The items are only marked for translation where they are defined; the lookup happens here, at
// run time.
void AddItems(QComboBox* combo, std::span<const char* const> items)
{
    for (const char* item : items) {
        combo->addItem(QCoreApplication::translate("CColorDialog", item));
    }
}

}  // namespace

// The fill must not be null, as it is read already in the initialiser list. The dialog keeps both
// pointers and uses them in its handlers, so the fill and the prompts must outlive it.
CVLSelectColorDialog::CVLSelectColorDialog(const QString& title, CVLBrushInfo* fill, CPrompts* prompts, QWidget* parent)
    : CColorDialogBase(
          title, kBrushColorDialogTemplate, [](QWidget* host) { return new CVLColorSampleCtrl(host); }, parent),
      fill_(fill),
      prompts_(prompts),
      transparencyAllowed_(fill->alphaAllowed != 0)
{
    if (transparencyAllowed_) {
        MakeCheckerBrush(0xFFFFFFFF, 0xFF000000);
    }
    Editor()->SetTransparencyAllowed(transparencyAllowed_);
    fillTypeCombo_ = FindControl<QComboBox>(this, kIdFillTypeCombo);
    gradientCombo_ = FindControl<QComboBox>(this, kIdGradientColorCombo);
    fileField_ = FindControl<QLineEdit>(this, kIdTextureFileEdit);

    AddItems(fillTypeCombo_, kFillTypeItems);
    RebuildStopCombo();
    Sample()->SetFill(fill_);
    // An unknown fill type selects nothing, which hides the controls that depend on the kind.
    fillTypeCombo_->setCurrentIndex(fill_->fillType >= 0 && fill_->fillType < fillTypeCombo_->count() ? fill_->fillType
                                                                                                      : -1);

    // Only the user's choices count: the dialog's own selections report nothing.
    connect(fillTypeCombo_, &QComboBox::activated, this, &CVLSelectColorDialog::OnFillTypeChosen);
    connect(gradientCombo_, &QComboBox::activated, this, &CVLSelectColorDialog::OnGradientColorChosen);
    connect(Editor(), &CColorValueEditor::colorEdited, this, &CVLSelectColorDialog::ApplyToBrush);
    connect(FindControl<QPushButton>(this, kIdSwapButton), &QPushButton::clicked, this, &CVLSelectColorDialog::OnSwap);
    connect(FindControl<QPushButton>(this, kIdGradientDetailsButton), &QPushButton::clicked, this,
            &CVLSelectColorDialog::OpenStopsEditor);
    connect(FindControl<QPushButton>(this, kIdBrowseButton), &QPushButton::clicked, this,
            &CVLSelectColorDialog::OnBrowse);
    connect(FindControl<QPushButton>(this, kIdLoadButton), &QPushButton::clicked, this, &CVLSelectColorDialog::OnLoad);
    for (const auto& [id, mode] : kFitButtons) {
        connect(FindControl<QRadioButton>(this, id), &QRadioButton::clicked, this, &CVLSelectColorDialog::OnFitClicked);
    }

    // Runs once the selection is set, because both calls go by the fill type box and not by the
    // fill.
    UpdateVisibility();
    RefreshFromBrush();
}

CVLColorSampleCtrl* CVLSelectColorDialog::Sample() const
{
    // The cast holds because the factory passed to the base constructor creates this very type.
    return static_cast<CVLColorSampleCtrl*>(SampleBase());
}

std::vector<CFileFilter> CVLSelectColorDialog::TextureFileFilters()
{
    QStringList listed;
    for (const char* extension : kPictureExtensions) {
        listed << QStringLiteral("*.") + QString::fromLatin1(extension);
    }
    // The label lists the patterns with semicolons, "*.png;*.jpg", while the filter itself gets
    // them separated by spaces.
    const QString joined = listed.join(QLatin1Char(';'));
    return {
        {QCoreApplication::translate("CColorDialog", "画像ファイル(%1)").arg(joined), listed.join(QLatin1Char(' '))},
        {QCoreApplication::translate("CColorDialog", "すべてのファイル(*.*)"), QStringLiteral("*")},
    };
}

// Brings the controls in line after the fill was changed elsewhere. Transparency is read first
// because the visibility depends on it, and the stop box is rebuilt before the stops editor and
// the colour fields, as that clamps colorIndex_ to the stops that now exist. No brushChanged is
// sent.
void CVLSelectColorDialog::SyncFromBrush()
{
    transparencyAllowed_ = fill_->alphaAllowed != 0;
    Editor()->SetTransparencyAllowed(transparencyAllowed_);
    const bool known = fill_->fillType >= 0 && fill_->fillType < fillTypeCombo_->count();
    fillTypeCombo_->setCurrentIndex(known ? fill_->fillType : -1);
    RebuildStopCombo();
    if (stopsEditor_)
        stopsEditor_->Refresh(colorIndex_);
    UpdateVisibility();
    RefreshFromBrush();
}

void CVLSelectColorDialog::UpdateVisibility()
{
    // The index becomes a bit: gradient, index 1, gives mask 2 and so matches kGradientBit.
    const int selection = fillTypeCombo_->currentIndex();
    // A kind the combo box does not know shows none of the kind-dependent controls.
    const int mask = selection >= 0 && selection <= 2 ? 1 << selection : 0;
    // Remembered before the loop, since hiding a control can move the focus.
    QWidget* const focused = focusWidget();
    for (const CVisibilityRow& row : kVisibility) {
        const bool shown = (row.kinds & mask) != 0 && (row.extra != CExtra::Translucent || transparencyAllowed_) &&
                           (row.extra != CExtra::LineResize || fill_->lineResizeAvailable != 0) &&
                           (row.extra != CExtra::GradientRecord || fill_->GradientExtra() != nullptr);
        ShowControl(row.id, shown);
    }
    // If the control that had the focus is now disabled, the dialog takes the focus itself, so
    // that key presses still reach it.
    if (focused != nullptr && !focused->isEnabled()) {
        setFocus();
    }
}

// Goes by the selected kind, not by fillType. The two differ when a texture failed to load: the
// fill is then solid, but the file name and the fit buttons must still be filled in.
void CVLSelectColorDialog::RefreshFromBrush()
{
    ARGB color = 0;
    switch (fillTypeCombo_->currentIndex()) {
        case CVLBrushInfo::kSolid:
            color = fill_->color;
            break;
        case CVLBrushInfo::kGradient: {
            const auto stops = fill_->GradientStops();
            // The index is limited to the last stop in case the list has become shorter. This
            // relies on at least one stop, as size() - 1 would wrap for an empty list.
            color = stops[std::min<std::size_t>(colorIndex_, stops.size() - 1)].color;
            break;
        }
        case CVLBrushInfo::kTexture:
            fileField_->setText(FromU16(fill_->textureFile));
            for (const auto& [id, mode] : kFitButtons) {
                // Exclusive buttons cannot be unchecked one by one; a mode outside the three checks none.
                auto* button = FindControl<QRadioButton>(this, id);
                button->setAutoExclusive(false);
                button->setChecked(fill_->textureMode == mode);
                button->setAutoExclusive(true);
            }
            Sample()->update();
            // A texture has no single colour to put into the value fields.
            return;
        default:
            return;
    }
    Editor()->Show(color);
    Sample()->update();
}

// Writes the edited colour into the fill, going by the fill's real type, unlike RefreshFromBrush.
// After a failed texture load this means the solid colour.
void CVLSelectColorDialog::ApplyToBrush()
{
    const ARGB edited = Editor()->Color();
    switch (fill_->fillType) {
        case CVLBrushInfo::kSolid:
            fill_->ReleaseTextures();
            fill_->fillType = CVLBrushInfo::kSolid;
            fill_->color = edited;
            break;
        case CVLBrushInfo::kGradient: {
            auto stops = fill_->GradientStops();
            // An index beyond the stops changes no colour; the rest of the step still runs.
            if (colorIndex_ < int(stops.size())) {
                // Without transparency the stop is stored opaque, whatever alpha the editor holds.
                stops[colorIndex_].color = transparencyAllowed_ ? edited : WithOpaqueAlpha(edited);
                fill_->SetGradientStops(stops);
            }
            fill_->ReleaseTextures();
            fill_->fillType = CVLBrushInfo::kGradient;
            break;
        }
        default:
            break;
    }
    NotifyChanged();
}

// The sample is updated explicitly because it holds the same fill pointer throughout and cannot
// notice a change in its values.
void CVLSelectColorDialog::NotifyChanged()
{
    Sample()->update();
    emit brushChanged();
}

void CVLSelectColorDialog::OnFillTypeChosen(int index)
{
    // The textures of the old kind go first, before the new kind is set and perhaps loads its own.
    fill_->ReleaseTextures();
    if (index == CVLBrushInfo::kTexture) {
        fill_->fillType = CVLBrushInfo::kTexture;
        // A file that cannot be loaded leaves a solid fill; the texture controls show all the same.
        fill_->LoadTexture();
    } else {
        fill_->fillType = index;
    }
    // The stops window makes sense only for a gradient. It was opened with WA_DeleteOnClose, so
    // closing also destroys it.
    if (index != CVLBrushInfo::kGradient && stopsEditor_)
        stopsEditor_->close();
    // Receivers of brushChanged run before the controls are switched, so they should read the fill
    // and not this dialog's fields.
    NotifyChanged();
    UpdateVisibility();
    RefreshFromBrush();
}

void CVLSelectColorDialog::OnGradientColorChosen(int index)
{
    // Choosing the stop that is already selected does nothing, so the fields are not reloaded.
    if (fill_->fillType != CVLBrushInfo::kGradient || index < 0 || index >= gradientCombo_->count() ||
        index == colorIndex_) {
        return;
    }
    // Only the selection moves; the fill stays as it is, so brushChanged is not sent.
    colorIndex_ = index;
    if (stopsEditor_)
        stopsEditor_->Refresh(colorIndex_);
    RefreshFromBrush();
}

void CVLSelectColorDialog::OnSwap()
{
    if (fill_->fillType != CVLBrushInfo::kGradient) {
        return;
    }
    fill_->ReleaseTextures();
    // The stops in reverse order, mirrored: the gradient runs the other way.
    auto stops = fill_->GradientStops();
    // Reversing and mirroring together keep the positions ascending: 0, 30, 100 becomes 100, 30, 0
    // and then 0, 70, 100.
    std::reverse(stops.begin(), stops.end());
    for (auto& stop : stops)
        stop.position = 100 - stop.position;
    fill_->SetGradientStops(stops);
    // The selected index stays, but another colour may now stand there, so the stops editor and
    // the fields are both reloaded.
    if (stopsEditor_)
        stopsEditor_->Refresh(colorIndex_);
    RefreshFromBrush();
    NotifyChanged();
}

// Fits the stop box and colorIndex_ to the fill's stops. The fill must have at least one, or the
// upper bound of the clamp would be -1.
void CVLSelectColorDialog::RebuildStopCombo()
{
    const int count = int(fill_->GradientStops().size());
    colorIndex_ = std::clamp(colorIndex_, 0, count - 1);
    // The labels depend only on the number of stops, so the same count needs no new items.
    if (gradientCombo_->count() != count) {
        gradientCombo_->clear();
        for (int i = 0; i < count; ++i) {
            gradientCombo_->addItem(QCoreApplication::translate("CColorDialog", kStopItem).arg(i + 1));
        }
    }
    // Needed after a refill too, as clearing the box loses its selection. It does not emit
    // activated, so OnGradientColorChosen is not called back.
    gradientCombo_->setCurrentIndex(colorIndex_);
}

CGradientStopsEditor* CVLSelectColorDialog::StopsEditor() const
{
    return stopsEditor_;
}

void CVLSelectColorDialog::OpenStopsEditor()
{
    // The editor requires a gradient record, so without one no window opens.
    if (fill_->GradientExtra() == nullptr) {
        return;
    }
    // An editor that is still open is used again; creating and connecting happen only when there
    // is none.
    if (!stopsEditor_) {
        stopsEditor_ = new CGradientStopsEditor(fill_, this);
        stopsEditor_->setAttribute(Qt::WA_DeleteOnClose);
        connect(stopsEditor_, &CGradientStopsEditor::gradientChanged, this, &CVLSelectColorDialog::OnGradientEdited);
        connect(stopsEditor_, &CGradientStopsEditor::stopSelected, this, &CVLSelectColorDialog::OnStopSelected);
    }
    // Brings the editor to the stop selected here before it appears; raise() then lifts a window
    // that was already open.
    stopsEditor_->Refresh(colorIndex_);
    stopsEditor_->show();
    stopsEditor_->raise();
}

// The stops editor has already changed the fill. The box is rebuilt first because stops may have
// been added or removed, then the fields show the selected colour, and brushChanged goes out last.
void CVLSelectColorDialog::OnGradientEdited(int stop)
{
    colorIndex_ = stop;
    RebuildStopCombo();
    RefreshFromBrush();
    NotifyChanged();
}

// Selecting a stop leaves the fill unchanged, so this does the same as OnGradientEdited without
// the notification.
void CVLSelectColorDialog::OnStopSelected(int stop)
{
    colorIndex_ = stop;
    RebuildStopCombo();
    RefreshFromBrush();
}

void CVLSelectColorDialog::OnBrowse()
{
    CFileChoice choice;
    choice.filters = TextureFileFilters();
    choice.initialName = fileField_->text();
    const std::optional<QString> chosen = prompts_->ChooseOpenFile(this, choice);
    // On cancel the field keeps its text and the fill its texture.
    if (!chosen) {
        return;
    }
    fileField_->setText(*chosen);
    // A chosen file is loaded at once by the same path as the load button. If loading fails, the
    // field keeps the new name while the fill keeps its old picture.
    OnLoad();
}

void CVLSelectColorDialog::OnLoad()
{
    const QString path = fileField_->text();
    if (path.isEmpty()) {
        return;
    }
    // The picture goes into a holder of its own first. The fill is touched only after a successful
    // load, so a failure costs the user nothing but the message.
    auto holder = std::make_shared<CBitmapHolder>();
    // Within what the record's other textures leave: the fill's own picture is about to go.
    if (!holder->LoadPicture(QFile::encodeName(path).toStdString(), fill_->TexturePixelsLeft()).Ok()) {
        prompts_->ShowMessage(this, QCoreApplication::translate("CColorDialog", kLoadFailedMessage));
        return;
    }
    // The holder is moved, so this function must not use it afterwards.
    fill_->SetTexture(ToU16(path), std::move(holder));
    NotifyChanged();
}

// Serves the three fit buttons alike by looking for the checked one, with tiling as the fallback.
// RefreshFromBrush sets the buttons with setChecked, which does not emit clicked, so showing a
// mode does not lead back here.
void CVLSelectColorDialog::OnFitClicked()
{
    std::int32_t mode = CVLBrushInfo::kTile;
    for (const auto& [id, buttonMode] : kFitButtons) {
        if (FindControl<QRadioButton>(this, id)->isChecked()) {
            mode = buttonMode;
            break;
        }
    }
    fill_->textureMode = mode;
    NotifyChanged();
}

}  // namespace vitrelle
