// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_template.h"

#include <QtGlobal>

#include <array>
#include <span>

namespace vitrelle {

// Dialog 310, the main editing dialog: a child dialog without caption or border.
const CDialogTemplate& FrameDialogTemplate();
// Dialog 320, the window of the settings beyond the classic ones, opened from dialog 310. Its
// controls are bound like dialog 310's: the window is a child of it.
const CDialogTemplate& MoreSettingsDialogTemplate();

// The control IDs of dialog 310. Each control's objectName is its number, which tests and the
// colour windows' saved places rely on, so a number never changes.
struct CFrameId {
    static constexpr int kDialog = 310;
    // Top of the left column: saving, the text and the profile controls.
    static constexpr int kSaveImage = 1077;
    static constexpr int kText = 1040;
    static constexpr int kProfileName = 1070;
    static constexpr int kLoadProfile = 1076;
    static constexpr int kSaveProfile = 1073;
    static constexpr int kDeleteProfile = 1074;
    // Above the preview: its zoom and background.
    static constexpr int kZoom = 1000;
    static constexpr int kBackground = 1001;
    // Font, size, face buttons, alignment and style.
    static constexpr int kFont = 1148;
    static constexpr int kFontSize = 1075;
    static constexpr int kBold = 1079;
    static constexpr int kItalic = 1081;
    static constexpr int kUnderline = 1082;
    static constexpr int kStrikeout = 1083;
    static constexpr int kAlignNear = 1065;
    static constexpr int kAlignCentre = 1067;
    static constexpr int kAlignFar = 1068;
    static constexpr int kStyle = 1013;
    // The decoration groups: label, transparency label, swatch, colour button, then widths or offsets.
    static constexpr int kTextColourLabel = 1041;
    static constexpr int kTextAlphaLabel = 1042;
    static constexpr int kTextSwatch = 1043;
    static constexpr int kTextColour = 1014;
    static constexpr int kOutlineColourLabel = 1044;
    static constexpr int kOutlineAlphaLabel = 1045;
    static constexpr int kOutlineSwatch = 1046;
    static constexpr int kOutlineColour = 1015;
    static constexpr int kOutlineWidthLabel = 1047;
    static constexpr int kOutlineWidth = 1094;
    static constexpr int kOutline2ColourLabel = 1056;
    static constexpr int kOutline2AlphaLabel = 1057;
    static constexpr int kOutline2Swatch = 1058;
    static constexpr int kOutline2Colour = 1017;
    static constexpr int kOutline2WidthLabel = 1059;
    static constexpr int kOutline2Width = 1097;
    static constexpr int kShadowColourLabel = 1048;
    static constexpr int kShadowAlphaLabel = 1049;
    static constexpr int kShadowSwatch = 1050;
    static constexpr int kShadowColour = 1018;
    static constexpr int kShadowOffsetLabel = 1051;
    static constexpr int kShadowOffsetX = 1019;
    static constexpr int kShadowOffsetY = 1020;
    static constexpr int kShadow2ColourLabel = 1052;
    static constexpr int kShadow2AlphaLabel = 1053;
    static constexpr int kShadow2Swatch = 1054;
    static constexpr int kShadow2Colour = 1021;
    static constexpr int kShadow2OffsetLabel = 1055;
    static constexpr int kShadow2OffsetX = 1026;
    static constexpr int kShadow2OffsetY = 1027;
    // The preview: the template's placeholder and the control that takes its place.
    static constexpr int kPreviewPlaceholder = 1003;
    static constexpr int kPreview = 9000;
    // The writing settings under the preview.
    static constexpr int kDirectionLabel = 1089;
    static constexpr int kDirection = 1088;
    static constexpr int kAspectLabel = 1084;
    static constexpr int kAspect = 1012;
    static constexpr int kLineSpacingLabel = 1085;
    static constexpr int kLineSpacing = 1016;
    static constexpr int kRotationLabel = 1086;
    static constexpr int kRotation = 1011;
    static constexpr int kMarginLabel = 1093;
    static constexpr int kMarginLeftLabel = 1087;
    static constexpr int kMarginLeft = 1022;
    static constexpr int kMarginTopLabel = 1090;
    static constexpr int kMarginTop = 1023;
    static constexpr int kMarginRightLabel = 1091;
    static constexpr int kMarginRight = 1024;
    static constexpr int kMarginBottomLabel = 1092;
    static constexpr int kMarginBottom = 1025;
    static constexpr int kCanvasColour = 1080;
    static constexpr int kQualityLabel = 1096;
    static constexpr int kQuality = 1095;
    // Settings beyond the classic ones: the button above the preview and the window it opens.
    static constexpr int kMoreSettings = 1200;
    static constexpr int kMoreSettingsDialog = 320;
    static constexpr int kLetterSpacingLabel = 1201;
    static constexpr int kLetterSpacing = 1202;
    static constexpr int kLetterSpacingUnit = 1203;
    static constexpr int kMoreSettingsClose = 1204;
    static constexpr int kWrapWidthLabel = 1205;
    static constexpr int kWrapWidth = 1206;
    static constexpr int kWrapWidthUnit = 1207;
    static constexpr int kWrapModeLabel = 1208;
    static constexpr int kWrapMode = 1209;
    static constexpr int kCanvasSizeLabel = 1210;
    static constexpr int kCanvasWidth = 1211;
    static constexpr int kCanvasHeight = 1212;
    static constexpr int kPlaceLabel = 1213;
    static constexpr int kPlace = 1214;
    static constexpr int kFitLabel = 1215;
    static constexpr int kFit = 1216;
    // Soft shadows and the glow.
    static constexpr int kShadowBlurLabel = 1230;
    static constexpr int kShadowBlur = 1231;
    static constexpr int kShadow2BlurLabel = 1232;
    static constexpr int kShadow2Blur = 1233;
    static constexpr int kGlowColourLabel = 1234;
    static constexpr int kGlowSwatch = 1235;
    static constexpr int kGlowColour = 1236;
    static constexpr int kGlowRadiusLabel = 1237;
    static constexpr int kGlowRadius = 1238;
    static constexpr int kBlurUnit = 1239;
    // Round outlines: how each outline grows from the glyphs.
    static constexpr int kOutlineJoinLabel = 1220;
    static constexpr int kOutlineJoin = 1221;
    static constexpr int kOutline2JoinLabel = 1222;
    static constexpr int kOutline2Join = 1223;
    // The pixel units of the second shadow's blur and of the glow's radius.
    static constexpr int kShadow2BlurUnit = 1224;
    static constexpr int kGlowRadiusUnit = 1225;
    static constexpr int kTcyLabel = 1240;
    static constexpr int kTcyDigits = 1241;
    static constexpr int kTcyUnit = 1242;
    static constexpr int kMarkup = 1243;
};

// The decoration groups, each in member order: label, transparency label, swatch, "...", then
// the width or offset controls.
inline constexpr std::array<int, 4> kTextGroup{CFrameId::kTextColourLabel, CFrameId::kTextAlphaLabel,
                                               CFrameId::kTextSwatch, CFrameId::kTextColour};
inline constexpr std::array<int, 6> kOutlineGroup{CFrameId::kOutlineColourLabel, CFrameId::kOutlineAlphaLabel,
                                                  CFrameId::kOutlineSwatch,      CFrameId::kOutlineColour,
                                                  CFrameId::kOutlineWidthLabel,  CFrameId::kOutlineWidth};
inline constexpr std::array<int, 6> kOutline2Group{CFrameId::kOutline2ColourLabel, CFrameId::kOutline2AlphaLabel,
                                                   CFrameId::kOutline2Swatch,      CFrameId::kOutline2Colour,
                                                   CFrameId::kOutline2WidthLabel,  CFrameId::kOutline2Width};
inline constexpr std::array<int, 7> kShadowGroup{
    CFrameId::kShadowColourLabel, CFrameId::kShadowAlphaLabel, CFrameId::kShadowSwatch, CFrameId::kShadowColour,
    CFrameId::kShadowOffsetLabel, CFrameId::kShadowOffsetX,    CFrameId::kShadowOffsetY};
inline constexpr std::array<int, 7> kShadow2Group{
    CFrameId::kShadow2ColourLabel, CFrameId::kShadow2AlphaLabel, CFrameId::kShadow2Swatch, CFrameId::kShadow2Colour,
    CFrameId::kShadow2OffsetLabel, CFrameId::kShadow2OffsetX,    CFrameId::kShadow2OffsetY};

// The groups in the order their rectangle lists are kept.
enum CDecorationGroup { kGroupText, kGroupOutline, kGroupOutline2, kGroupShadow, kGroupShadow2, kGroupCount };
inline constexpr std::array<std::span<const int>, kGroupCount> kGroupTables{
    std::span<const int>(kTextGroup),   std::span<const int>(kOutlineGroup), std::span<const int>(kOutline2Group),
    std::span<const int>(kShadowGroup), std::span<const int>(kShadow2Group),
};

// The writing settings under the preview, kept at a fixed distance from the bottom edge.
inline constexpr std::array<int, 20> kBottomRow{
    CFrameId::kDirectionLabel,   CFrameId::kDirection,        CFrameId::kAspectLabel,   CFrameId::kAspect,
    CFrameId::kLineSpacingLabel, CFrameId::kLineSpacing,      CFrameId::kRotationLabel, CFrameId::kRotation,
    CFrameId::kMarginLabel,      CFrameId::kMarginLeftLabel,  CFrameId::kMarginLeft,    CFrameId::kMarginTopLabel,
    CFrameId::kMarginTop,        CFrameId::kMarginRightLabel, CFrameId::kMarginRight,   CFrameId::kMarginBottomLabel,
    CFrameId::kMarginBottom,     CFrameId::kCanvasColour,     CFrameId::kQualityLabel,  CFrameId::kQuality,
};

// The colour swatches, squared once when the dialog initialises.
inline constexpr std::array<int, 5> kSwatches{CFrameId::kTextSwatch, CFrameId::kOutlineSwatch,
                                              CFrameId::kOutline2Swatch, CFrameId::kShadowSwatch,
                                              CFrameId::kShadow2Swatch};

// Items of the style list, one for each of CVLParams::Style.
inline constexpr std::array<const char*, 5> kStyleNames{
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "プレーン"), QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭つき"),
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "輪郭2つき"), QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影つき"),
    QT_TRANSLATE_NOOP("CVitrelleFrameDialog", "影2つき")};

// Items of the outline width lists.
inline constexpr std::array<const char*, 9> kOutlineWidths{"0.5",  "0.75", "1.0",  "1.25", "1.5",
                                                           "1.75", "2.0",  "2.25", "2.5"};

}  // namespace vitrelle
