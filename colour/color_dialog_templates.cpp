// SPDX-License-Identifier: MIT
#include "color_dialog_templates.h"

#include <QtGlobal>

namespace vitrelle {

namespace {

using K = CDialogControlKind;

// Added to the trackbar, the combo boxes, the push buttons and the first of the three radio
// buttons. The other two radio rows leave it out, so the group has one tab stop in the table.
constexpr std::uint32_t kTab = kStyleTabStop;
// Shared by all the edit rows, so a change here reaches every value field as well as the texture
// file name.
constexpr std::uint32_t kEdit = kStyleAutoHScroll | kStyleTabStop;

// In template order, which is also the tab order. The combo boxes get their items at start.
constexpr CDialogControl kBrushControls[] = {
    {kIdHueSaturationArea, K::FrameStatic, "", 8, 20, 168, 132},
    {kIdLightnessStrip, K::FrameStatic, "", 192, 20, 20, 132},
    {kIdOpacityLabel, K::Label, QT_TRANSLATE_NOOP("CColorDialog", "不透明度"), 8, 161, 36, 8},
    {kIdOpacityTrackbar, K::Trackbar, "", 52, 156, 160, 15, kTab},
    {kIdSample, K::FrameStatic, "", 8, 185, 64, 60},
    {kIdAlphaLabel, K::Label, "A", 116, 176, 16, 8},
    {kIdAlphaEdit, K::Edit, "", 116, 184, 24, 14, kEdit},
    {kIdRedLabel, K::Label, "R", 140, 176, 16, 8},
    {kIdRedEdit, K::Edit, "", 140, 184, 24, 14, kEdit},
    {kIdGreenLabel, K::Label, "G", 164, 176, 16, 8},
    {kIdGreenEdit, K::Edit, "", 164, 184, 24, 14, kEdit},
    {kIdBlueLabel, K::Label, "B", 188, 176, 16, 8},
    {kIdBlueEdit, K::Edit, "", 188, 184, 24, 14, kEdit},
    {kIdHueLabel, K::Label, "H", 140, 200, 16, 8},
    {kIdHueEdit, K::Edit, "", 140, 208, 24, 14, kEdit},
    {kIdSaturationLabel, K::Label, "S", 164, 200, 16, 8},
    {kIdSaturationEdit, K::Edit, "", 164, 208, 24, 14, kEdit},
    {kIdLightnessLabel, K::Label, "L", 188, 200, 16, 8},
    {kIdLightnessEdit, K::Edit, "", 188, 208, 24, 14, kEdit},
    {kIdHexLabel, K::Label, QT_TRANSLATE_NOOP("CColorDialog", "16進"), 140, 224, 40, 8},
    {kIdHexEdit, K::Edit, "", 140, 232, 72, 14, kEdit},
    {kIdGradientColorCombo, K::DropDownList, "", 100, 4, 48, 30, kTab},
    {kIdSwapButton, K::PushButton, QT_TRANSLATE_NOOP("CColorDialog", "入れ替え"), 76, 232, 40, 14, kTab},
    {kIdGradientDetailsButton, K::PushButton, QT_TRANSLATE_NOOP("CColorDialog", "詳細..."), 76, 214, 40, 14, kTab},
    {kIdTextureFileEdit, K::Edit, "", 8, 268, 188, 14, kEdit},
    {kIdTextureFileLabel, K::Label, QT_TRANSLATE_NOOP("CColorDialog", "ファイル名"), 8, 260, 72, 8},
    {kIdBrowseButton, K::PushButton, "...", 196, 268, 16, 14, kTab},
    {kIdLoadButton, K::PushButton, QT_TRANSLATE_NOOP("CColorDialog", "ロード"), 164, 284, 48, 14, kTab},
    {kIdTileRadio, K::RadioButton, QT_TRANSLATE_NOOP("CColorDialog", "タイル"), 8, 304, 34, 10, kTab},
    {kIdLineResizeRadio, K::RadioButton, QT_TRANSLATE_NOOP("CColorDialog", "行にリサイズ"), 124, 304, 54, 10},
    {kIdWholeResizeRadio, K::RadioButton, QT_TRANSLATE_NOOP("CColorDialog", "全体にリサイズ"), 52, 304, 64, 10},
    {kIdFillTypeCombo, K::DropDownList, "", 8, 4, 88, 30, kTab},
};

// The plain colour dialog holds exactly the colour controls, the first rows of the brush
// dialog, at the same places.
constexpr std::size_t kColourControlCount = 21;
// Stops the build when a row is added or removed above the hexadecimal field without adapting the
// count. With one row more, index 20 would hold the field's label and the plain dialog would lose
// the field itself. Only that last row is checked, so a swap among the earlier ones goes
// unnoticed.
static_assert(kBrushControls[kColourControlCount - 1].id == kIdHexEdit);

}  // namespace

// The rows reach 212 across (196 + 16, the browse button) and 314 down (304 + 10, the radio
// buttons), inside the 225 and 324 given here. A row placed further out needs larger numbers.
// QT_TRANSLATE_NOOP only marks the texts; they stay untranslated here, and the last argument
// repeats their translation context.
const CDialogTemplate kBrushColorDialogTemplate{
    324, QT_TRANSLATE_NOOP("CColorDialog", "色の設定"), "MS Shell Dlg", 8, 225, 324, kBrushControls, "CColorDialog"};
// The span is a view of the first 21 rows, not a copy, so editing one of them changes both
// dialogs. These rows end at 246 (232 + 14).
const CDialogTemplate kPlainColorDialogTemplate{
    323,
    QT_TRANSLATE_NOOP("CColorDialog", "色の設定"),
    "MS Shell Dlg",
    8,
    229,
    260,
    std::span<const CDialogControl>(kBrushControls).first(kColourControlCount),
    "CColorDialog"};

}  // namespace vitrelle
