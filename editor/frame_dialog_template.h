#pragma once

#include "dialog_template.h"

#include <array>
#include <span>

namespace vitrelle {

// Dialog 310, the main editing dialog: a child dialog without caption or border.
const CDialogTemplate& FrameDialogTemplate();

inline constexpr int kPreviewPlaceholderId = 1003;
inline constexpr int kPreviewControlId = 9000;

// The decoration groups, each in member order: label, transparency label, swatch, "...", then
// the width or offset controls.
inline constexpr std::array<int, 4> kTextGroup{1041, 1042, 1043, 1014};
inline constexpr std::array<int, 6> kOutlineGroup{1044, 1045, 1046, 1015, 1047, 1094};
inline constexpr std::array<int, 6> kOutline2Group{1056, 1057, 1058, 1017, 1059, 1097};
inline constexpr std::array<int, 7> kShadowGroup{1048, 1049, 1050, 1018, 1051, 1019, 1020};
inline constexpr std::array<int, 7> kShadow2Group{1052, 1053, 1054, 1021, 1055, 1026, 1027};

// The groups in the order their rectangle lists are kept.
enum CDecorationGroup { kGroupText, kGroupOutline, kGroupOutline2, kGroupShadow, kGroupShadow2, kGroupCount };
inline constexpr std::array<std::span<const int>, kGroupCount> kGroupTables{
    std::span<const int>(kTextGroup),   std::span<const int>(kOutlineGroup), std::span<const int>(kOutline2Group),
    std::span<const int>(kShadowGroup), std::span<const int>(kShadow2Group),
};

// The writing settings under the preview, kept at a fixed distance from the bottom edge.
inline constexpr std::array<int, 20> kBottomRow{1089, 1088, 1084, 1012, 1085, 1016, 1086, 1011, 1093, 1087,
                                                1022, 1090, 1023, 1091, 1024, 1092, 1025, 1080, 1096, 1095};

// The colour swatches, squared once when the dialog initialises.
inline constexpr std::array<int, 5> kSwatches{1043, 1046, 1058, 1050, 1054};

// Items of the outline width lists 1094 and 1097.
inline constexpr std::array<const char*, 9> kOutlineWidths{"0.5",  "0.75", "1.0",  "1.25", "1.5",
                                                           "1.75", "2.0",  "2.25", "2.5"};

}  // namespace vitrelle
