// SPDX-License-Identifier: MIT
#include "frame_dialog_template.h"

#include <QtGlobal>

namespace vitrelle {

namespace {

using K = CDialogControlKind;

// Holds the layouts of the main editing dialog and its further-settings window as constant tables,
// and hands them out by reference. A control row gives an ID, a kind, the source text, position
// and size, then style bits and list items where it has them. The item tables come first because
// the rows refer to them; each control table is then wrapped in a template that adds title, font,
// size and translation context. Nothing is translated here: QT_TRANSLATE_NOOP only marks the
// Japanese literals for extraction, so the lookup has to happen when the texts are shown.
constexpr std::uint32_t kButton = kStyleTabStop;
// For single-line fields. kText and kProfileName spell out their own bits instead: the text box
// needs several lines, the Return key and a vertical scroll bar, and the profile name needs a
// sorted list.
constexpr std::uint32_t kEdit = kStyleAutoHScroll | kStyleTabStop;
// Has no sort bit, so a list filled from an item table is not asked to reorder it and an item's
// index stays its place in the table. The value equals kButton, but a bit added here reaches only
// the drop-down lists. The B, I, U and S check boxes use neither constant and have no tab stop; of
// the three alignment radio buttons only the first has one.
constexpr std::uint32_t kCombo = kStyleTabStop;

// Item i stands for (i + 1) * 100 percent: index 0 is actual size and index 3 is "400%". Only the
// first item is a word, so only it is marked for translation.
constexpr const char* kZoomItems[] = {
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "等倍"), "200%", "300%", "400%", "500%", "600%", "700%", "800%"};
// Light, medium, dark, red, green and blue, at indexes 0 to 5. A new colour put anywhere but at
// the end shifts the index of those after it.
constexpr const char* kBackgroundItems[] = {
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "明"), QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "中"),
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "暗"), QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "赤"),
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "緑"), QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "青")};
// Index 0 is horizontal writing and index 1 vertical.
constexpr const char* kDirectionItems[] = {QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "横書き"),
                                           QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "縦書き")};
// Plain symbols rather than words, so they carry no translation marker and read the same in every
// language.
constexpr const char* kQualityItems[] = {"♯", "♭"};
// The nine anchor places, row by row from the top left, so an index is row * 3 + column. The
// centre is 1 * 3 + 1 = 4 and the bottom right 2 * 3 + 2 = 8. The words for left, up, right and
// down also label the margins in the main dialog, but under another context, so each use can have
// its own translation.
constexpr const char* kPlaceItems[] = {
    QT_TRANSLATE_NOOP("CMoreSettingsDialog", "左上"), QT_TRANSLATE_NOOP("CMoreSettingsDialog", "上"),
    QT_TRANSLATE_NOOP("CMoreSettingsDialog", "右上"), QT_TRANSLATE_NOOP("CMoreSettingsDialog", "左"),
    QT_TRANSLATE_NOOP("CMoreSettingsDialog", "中央"), QT_TRANSLATE_NOOP("CMoreSettingsDialog", "右"),
    QT_TRANSLATE_NOOP("CMoreSettingsDialog", "左下"), QT_TRANSLATE_NOOP("CMoreSettingsDialog", "下"),
    QT_TRANSLATE_NOOP("CMoreSettingsDialog", "右下")};
// What to do when the text does not fit the canvas: index 0 leaves it alone, index 1 shrinks it to
// fit.
constexpr const char* kFitItems[] = {QT_TRANSLATE_NOOP("CMoreSettingsDialog", "しない"),
                                     QT_TRANSLATE_NOOP("CMoreSettingsDialog", "縮小して収める")};
// Index 0 is a cornered join and index 1 a round one. kOutlineJoin and kOutline2Join share this
// table, so a change here shows in both lists.
constexpr const char* kJoinItems[] = {QT_TRANSLATE_NOOP("CMoreSettingsDialog", "角"),
                                      QT_TRANSLATE_NOOP("CMoreSettingsDialog", "丸")};
// Index 0 breaks lines between words and index 1 between characters. The label beside kWrapWidth
// tells the user that a width of 0 means no wrapping.
constexpr const char* kWrapModeItems[] = {QT_TRANSLATE_NOOP("CMoreSettingsDialog", "単語単位"),
                                          QT_TRANSLATE_NOOP("CMoreSettingsDialog", "文字単位")};

// In template order, which is also the tab order.
constexpr CDialogControl kControls[] = {
    {CFrameId::kSaveImage, K::PushButton, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "画像を保存"), 4, 0, 64, 14,
     kButton},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "テキスト"), 4, 16, 76, 8},
    {CFrameId::kText, K::Edit, "", 4, 24, 100, 36,
     kStyleMultiLine | kStyleAutoHScroll | kStyleWantReturn | kStyleVScroll | kStyleTabStop},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "設定名"), 4, 64, 28, 8},
    {CFrameId::kProfileName, K::DropDownCombo, "", 4, 72, 100, 30, kStyleSorted | kStyleAutoHScroll | kStyleTabStop},
    {CFrameId::kLoadProfile, K::PushButton, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "読込"), 4, 88, 24, 14, kButton},
    {CFrameId::kSaveProfile, K::PushButton, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "保存"), 32, 88, 24, 14, kButton},
    {CFrameId::kDeleteProfile, K::PushButton, "×", 60, 88, 16, 14, kButton},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "拡大表示"), 108, 4, 40, 8},
    {CFrameId::kZoom, K::DropDownList, "", 152, 1, 44, 30, kCombo, kZoomItems},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "背景色"), 212, 4, 32, 8},
    {CFrameId::kBackground, K::DropDownList, "", 244, 1, 32, 30, kCombo, kBackgroundItems},
    {CFrameId::kMoreSettings, K::PushButton, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "詳細設定..."), 284, 0, 56, 14,
     kButton},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "フォント"), 4, 104, 48, 8},
    {CFrameId::kFont, K::DropDownList, "", 4, 112, 100, 30, kCombo},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "サイズ"), 4, 128, 24, 8},
    {CFrameId::kFontSize, K::Edit, "", 4, 136, 24, 14, kEdit},
    {CFrameId::kAlignNear, K::RadioButton, "", 40, 144, 20, 16, kStylePushLike | kStyleTabStop},
    {CFrameId::kAlignCentre, K::RadioButton, "", 60, 144, 20, 16, kStylePushLike},
    {CFrameId::kAlignFar, K::RadioButton, "", 80, 144, 20, 16, kStylePushLike},
    {CFrameId::kStyle, K::DropDownList, "", 4, 176, 100, 30, kCombo},
    {CFrameId::kTextColourLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "文字の色"), 4, 192, 32, 8},
    {CFrameId::kTextAlphaLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "(透過可)"), 4, 200, 48, 8},
    {CFrameId::kTextSwatch, K::OwnerDrawStatic, "", 60, 192, 24, 20, kStyleNotify},
    {CFrameId::kTextColour, K::PushButton, "...", 88, 196, 17, 14, kButton},
    {CFrameId::kOutlineColourLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭線の色"), 4, 216, 40, 8},
    {CFrameId::kOutlineAlphaLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "(透過不可)"), 4, 224, 48, 8},
    {CFrameId::kOutlineSwatch, K::OwnerDrawStatic, "", 60, 216, 24, 20, kStyleNotify},
    {CFrameId::kOutlineColour, K::PushButton, "...", 88, 220, 17, 14, kButton},
    {CFrameId::kOutlineWidthLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭線の太さ"), 4, 240, 45, 8},
    {CFrameId::kShadowColourLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影の色"), 4, 300, 24, 8},
    {CFrameId::kShadowAlphaLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "(透過不可)"), 4, 308, 48, 8},
    {CFrameId::kShadowSwatch, K::OwnerDrawStatic, "", 60, 300, 24, 20, kStyleNotify},
    {CFrameId::kShadowColour, K::PushButton, "...", 88, 304, 17, 14, kButton},
    {CFrameId::kShadowOffsetLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影の位置X Y"), 4, 324, 44, 8},
    {CFrameId::kShadowOffsetX, K::Edit, "", 20, 332, 40, 14, kEdit},
    {CFrameId::kShadowOffsetY, K::Edit, "", 64, 332, 40, 14, kEdit},
    {CFrameId::kPreviewPlaceholder, K::FrameStatic, "", 108, 16, 392, 360},
    {CFrameId::kDirectionLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "方向"), 116, 380, 17, 8},
    {CFrameId::kDirection, K::DropDownList, "", 116, 388, 40, 30, kCombo, kDirectionItems},
    {CFrameId::kAspectLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "横/縦"), 160, 380, 32, 8},
    {CFrameId::kAspect, K::Edit, "", 160, 388, 32, 14, kEdit},
    {CFrameId::kLineSpacingLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "行間隔%"), 196, 380, 36, 8},
    {CFrameId::kLineSpacing, K::Edit, "", 196, 388, 32, 14, kEdit},
    {CFrameId::kRotationLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "回転(度)"), 232, 380, 36, 8},
    {CFrameId::kRotation, K::Edit, "", 232, 388, 32, 14, kEdit},
    {CFrameId::kMarginLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "余白"), 280, 388, 20, 8},
    {CFrameId::kMarginLeftLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "左"), 300, 380, 24, 8},
    {CFrameId::kMarginLeft, K::Edit, "", 300, 388, 28, 14, kEdit},
    {CFrameId::kMarginTopLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "上"), 328, 380, 28, 8},
    {CFrameId::kMarginTop, K::Edit, "", 328, 388, 28, 14, kEdit},
    {CFrameId::kMarginRightLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "右"), 356, 380, 28, 8},
    {CFrameId::kMarginRight, K::Edit, "", 356, 388, 28, 14, kEdit},
    {CFrameId::kMarginBottomLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "下"), 384, 380, 28, 8},
    {CFrameId::kMarginBottom, K::Edit, "", 384, 388, 28, 14, kEdit},
    {CFrameId::kCanvasColour, K::PushButton, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "キャンバス色"), 416, 388, 50,
     14, kButton},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "スタイル"), 4, 168, 48, 8},
    {CFrameId::kBold, K::CheckBox, "B", 40, 128, 16, 14, kStylePushLike},
    {CFrameId::kItalic, K::CheckBox, "I", 56, 128, 16, 14, kStylePushLike},
    {CFrameId::kUnderline, K::CheckBox, "U", 72, 128, 16, 14, kStylePushLike},
    {CFrameId::kStrikeout, K::CheckBox, "S", 88, 128, 16, 14, kStylePushLike},
    {CFrameId::kOutlineWidth, K::DropDownList, "", 60, 240, 44, 30, kCombo},
    {CFrameId::kQualityLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "画質"), 476, 380, 17, 8},
    {CFrameId::kQuality, K::DropDownList, "", 476, 388, 24, 30, kCombo, kQualityItems},
    {CFrameId::kShadow2ColourLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影2の色"), 4, 352, 28, 8},
    {CFrameId::kShadow2AlphaLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "(透過不可)"), 4, 360, 48, 8},
    {CFrameId::kShadow2Swatch, K::OwnerDrawStatic, "", 60, 352, 24, 20, kStyleNotify},
    {CFrameId::kShadow2Colour, K::PushButton, "...", 88, 356, 17, 14, kButton},
    {CFrameId::kShadow2OffsetLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影2の位置X Y"), 4, 376, 44, 8},
    {CFrameId::kShadow2OffsetX, K::Edit, "", 20, 384, 40, 14, kEdit},
    {CFrameId::kShadow2OffsetY, K::Edit, "", 64, 384, 40, 14, kEdit},
    {CFrameId::kOutline2ColourLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭線2の色"), 4, 256, 44, 8},
    {CFrameId::kOutline2AlphaLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "(透過不可)"), 4, 264, 48, 8},
    {CFrameId::kOutline2Swatch, K::OwnerDrawStatic, "", 60, 256, 24, 20, kStyleNotify},
    {CFrameId::kOutline2Colour, K::PushButton, "...", 88, 260, 17, 14, kButton},
    {CFrameId::kOutline2WidthLabel, K::Label, QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭線2の太さ"), 4, 280, 56,
     8},
    {CFrameId::kOutline2Width, K::DropDownList, "", 60, 280, 44, 30, kCombo},
};

// The rows of kControls do not follow the picture: the B, I, U and S buttons sit beside the font
// size at y 128 but come after kCanvasColour at y 388, so sorting the rows by position would
// change the tab order. The size just encloses the controls: the preview ends at 108 + 392 = 500
// of 504 across, and the bottom row's fields at 388 + 14 = 402 of 404 down. kFont, kStyle and the
// two outline width lists have no items here and must be filled at run time. The last field has to
// equal the context in the QT_TRANSLATE_NOOP marks, because Qt looks a text up by context and
// source together.
constexpr CDialogTemplate kTemplate{CFrameId::kDialog,     "", "MS Shell Dlg", 8, 504, 404, kControls,
                                    "CVitrelleFrameDialog"};

// Two columns on a grid of rows 18 apart. Row k, counted from 0, has its field at y 7 + 18k and
// its labels 3 lower, so the wrap mode in row 2 has its list at 43 and its label at 46. The left
// column's widest unit label ends at 134 + 54 = 188, just before the right column starts at 190,
// which leaves no room for a longer one. Tabbing goes down the left column, then the right, and
// ends at the close button. Unlike in kControls, every label here has an ID of its own.
constexpr CDialogControl kMoreControls[] = {
    {CFrameId::kLetterSpacingLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "文字間隔"), 8, 10, 80, 8},
    {CFrameId::kLetterSpacing, K::Edit, "", 90, 7, 40, 14, kEdit},
    {CFrameId::kLetterSpacingUnit, K::Label, "/1000 em", 134, 10, 36, 8},
    {CFrameId::kWrapWidthLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "折り返し幅"), 8, 28, 80, 8},
    {CFrameId::kWrapWidth, K::Edit, "", 90, 25, 40, 14, kEdit},
    {CFrameId::kWrapWidthUnit, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "px (0: しない)"), 134, 28, 44, 8},
    {CFrameId::kWrapModeLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "折り返し位置"), 8, 46, 80, 8},
    {CFrameId::kWrapMode, K::DropDownList, "", 90, 43, 56, 30, kCombo, kWrapModeItems},
    {CFrameId::kCanvasSizeLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "キャンバス (0: 自動)"), 8, 64, 80,
     8},
    {CFrameId::kCanvasWidth, K::Edit, "", 90, 61, 40, 14, kEdit},
    {CFrameId::kCanvasHeight, K::Edit, "", 134, 61, 40, 14, kEdit},
    {CFrameId::kPlaceLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "配置"), 8, 82, 80, 8},
    {CFrameId::kPlace, K::DropDownList, "", 90, 79, 56, 30, kCombo, kPlaceItems},
    {CFrameId::kFitLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "収まらないとき"), 8, 100, 80, 8},
    {CFrameId::kFit, K::DropDownList, "", 90, 97, 56, 30, kCombo, kFitItems},
    {CFrameId::kTcyLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "縦中横 (桁)"), 8, 118, 80, 8},
    {CFrameId::kTcyDigits, K::Edit, "", 90, 115, 40, 14, kEdit},
    {CFrameId::kTcyUnit, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "推奨 2 (0: しない)"), 134, 118, 54, 8},
    {CFrameId::kMarkup, K::CheckBox, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "マークアップ"), 8, 134, 100, 12,
     kButton},
    {CFrameId::kOutlineJoinLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "輪郭線の角"), 190, 10, 80, 8},
    {CFrameId::kOutlineJoin, K::DropDownList, "", 272, 7, 56, 30, kCombo, kJoinItems},
    {CFrameId::kOutline2JoinLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "輪郭線2の角"), 190, 28, 80, 8},
    {CFrameId::kOutline2Join, K::DropDownList, "", 272, 25, 56, 30, kCombo, kJoinItems},
    {CFrameId::kShadowBlurLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "影のぼかし"), 190, 46, 80, 8},
    {CFrameId::kShadowBlur, K::Edit, "", 272, 43, 40, 14, kEdit},
    {CFrameId::kBlurUnit, K::Label, "px", 316, 46, 20, 8},
    {CFrameId::kShadow2BlurLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "影2のぼかし"), 190, 64, 80, 8},
    {CFrameId::kShadow2Blur, K::Edit, "", 272, 61, 40, 14, kEdit},
    {CFrameId::kShadow2BlurUnit, K::Label, "px", 316, 64, 20, 8},
    {CFrameId::kGlowColourLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "光彩の色"), 190, 82, 80, 8},
    {CFrameId::kGlowSwatch, K::OwnerDrawStatic, "", 272, 79, 24, 14, kStyleNotify},
    {CFrameId::kGlowColour, K::PushButton, "...", 300, 79, 17, 14, kButton},
    {CFrameId::kGlowRadiusLabel, K::Label, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "光彩の半径"), 190, 100, 80, 8},
    {CFrameId::kGlowRadius, K::Edit, "", 272, 97, 40, 14, kEdit},
    {CFrameId::kGlowRadiusUnit, K::Label, "px", 316, 100, 20, 8},
    {CFrameId::kMoreSettingsClose, K::PushButton, QT_TRANSLATE_NOOP("CMoreSettingsDialog", "閉じる"), 160, 166, 50, 14,
     kButton | kStyleDefaultButton},
};

// The close button is centred by hand, (370 - 50) / 2 = 160, so a new width needs a new x for it.
// It ends at 166 + 14 = 180 of 186 down, and a further row of settings has to fit above y 166 or
// move it. The title is marked under the same context as the controls, the one named in the last
// field.
constexpr CDialogTemplate kMoreTemplate{CFrameId::kMoreSettingsDialog,
                                        QT_TRANSLATE_NOOP("CMoreSettingsDialog", "詳細設定"),
                                        "MS Shell Dlg",
                                        8,
                                        370,
                                        186,
                                        kMoreControls,
                                        "CMoreSettingsDialog"};

}  // namespace

// The template is a compile-time constant, so the reference is valid for the whole run and can be
// used even while other files' static objects are being set up.
const CDialogTemplate& FrameDialogTemplate()
{
    return kTemplate;
}

// Returns the same constant object on each call, with the same lifetime as FrameDialogTemplate().
// The caller must not delete it and has no need to copy it.
const CDialogTemplate& MoreSettingsDialogTemplate()
{
    return kMoreTemplate;
}

}  // namespace vitrelle
