// SPDX-License-Identifier: MIT
#pragma once

#include "dialog_template.h"

namespace vitrelle {

// Control IDs of the two colour dialogs; the plain colour dialog has only the colour controls.
enum CColorDialogControlId : int {
    kIdOpacityTrackbar = 1101,
    kIdHueEdit = 1102,
    kIdSaturationEdit = 1103,
    kIdLightnessEdit = 1104,
    kIdHueSaturationArea = 1105,
    kIdHexEdit = 1106,
    kIdLightnessStrip = 1107,
    kIdAlphaLabel = 1108,
    kIdRedLabel = 1109,
    kIdGreenLabel = 1110,
    kIdBlueLabel = 1111,
    kIdOpacityLabel = 1112,
    kIdHueLabel = 1113,
    kIdSaturationLabel = 1114,
    kIdLightnessLabel = 1115,
    kIdHexLabel = 1116,
    kIdAlphaEdit = 1020,
    kIdRedEdit = 1021,
    kIdGreenEdit = 1022,
    kIdBlueEdit = 1025,
    kIdSample = 1056,
    kIdGradientColorCombo = 1134,
    kIdSwapButton = 1135,
    kIdTextureFileEdit = 1136,
    kIdBrowseButton = 1137,
    kIdLoadButton = 1138,
    kIdTileRadio = 1140,
    kIdLineResizeRadio = 1141,
    kIdWholeResizeRadio = 1142,
    kIdFillTypeCombo = 1143,
    kIdTextureFileLabel = 1144,
    kIdGradientDetailsButton = 1150,
};

// Dialog 324: a fill's kind, colour or gradient colours with opacity, or texture file and fit.
extern const CDialogTemplate kBrushColorDialogTemplate;
// Dialog 323: the colour controls of dialog 324 at the same places, for one ARGB colour.
extern const CDialogTemplate kPlainColorDialogTemplate;

}  // namespace vitrelle
