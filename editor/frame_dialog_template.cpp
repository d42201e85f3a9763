#include "frame_dialog_template.h"

namespace vitrelle {

namespace {

using K = CDialogControlKind;

constexpr std::uint32_t kButton = kStyleTabStop;
constexpr std::uint32_t kEdit = kStyleAutoHScroll | kStyleTabStop;
constexpr std::uint32_t kCombo = kStyleTabStop;

constexpr const char* kZoomItems[] = {"等倍", "200%", "300%", "400%", "500%", "600%", "700%", "800%"};
constexpr const char* kBackgroundItems[] = {"明", "中", "暗", "赤", "緑", "青"};
constexpr const char* kDirectionItems[] = {"横書き", "縦書き"};
constexpr const char* kQualityItems[] = {"♯", "♭"};

// In template order, which is also the tab order.
constexpr CDialogControl kControls[] = {
    {1077, K::PushButton, "画像を保存", 4, 0, 64, 14, kButton},
    {-1, K::Label, "テキスト", 4, 16, 76, 8},
    {1040, K::Edit, "", 4, 24, 100, 36,
     kStyleMultiLine | kStyleAutoHScroll | kStyleWantReturn | kStyleVScroll | kStyleTabStop},
    {-1, K::Label, "設定名", 4, 64, 28, 8},
    {1070, K::DropDownCombo, "", 4, 72, 100, 30, kStyleSorted | kStyleAutoHScroll | kStyleTabStop},
    {1076, K::PushButton, "読込", 4, 88, 24, 14, kButton},
    {1073, K::PushButton, "保存", 32, 88, 24, 14, kButton},
    {1074, K::PushButton, "×", 60, 88, 16, 14, kButton},
    {-1, K::Label, "拡大表示", 108, 4, 40, 8},
    {1000, K::DropDownList, "", 152, 1, 44, 30, kCombo, kZoomItems},
    {-1, K::Label, "背景色", 212, 4, 32, 8},
    {1001, K::DropDownList, "", 244, 1, 32, 30, kCombo, kBackgroundItems},
    {-1, K::Label, "フォント", 4, 104, 48, 8},
    {1148, K::DropDownList, "", 4, 112, 100, 30, kCombo},
    {-1, K::Label, "サイズ", 4, 128, 24, 8},
    {1075, K::Edit, "", 4, 136, 24, 14, kEdit},
    {1065, K::RadioButton, "", 40, 144, 20, 16, kStylePushLike | kStyleTabStop},
    {1067, K::RadioButton, "", 60, 144, 20, 16, kStylePushLike},
    {1068, K::RadioButton, "", 80, 144, 20, 16, kStylePushLike},
    {1013, K::DropDownList, "", 4, 176, 100, 30, kCombo},
    {1041, K::Label, "文字の色", 4, 192, 32, 8},
    {1042, K::Label, "(透過可)", 4, 200, 48, 8},
    {1043, K::OwnerDrawStatic, "", 60, 192, 24, 20, kStyleNotify},
    {1014, K::PushButton, "...", 88, 196, 17, 14, kButton},
    {1044, K::Label, "輪郭線の色", 4, 216, 40, 8},
    {1045, K::Label, "(透過不可)", 4, 224, 48, 8},
    {1046, K::OwnerDrawStatic, "", 60, 216, 24, 20, kStyleNotify},
    {1015, K::PushButton, "...", 88, 220, 17, 14, kButton},
    {1047, K::Label, "輪郭線の太さ", 4, 240, 45, 8},
    {1048, K::Label, "影の色", 4, 300, 24, 8},
    {1049, K::Label, "(透過不可)", 4, 308, 48, 8},
    {1050, K::OwnerDrawStatic, "", 60, 300, 24, 20, kStyleNotify},
    {1018, K::PushButton, "...", 88, 304, 17, 14, kButton},
    {1051, K::Label, "影の位置X Y", 4, 324, 44, 8},
    {1019, K::Edit, "", 20, 332, 40, 14, kEdit},
    {1020, K::Edit, "", 64, 332, 40, 14, kEdit},
    {1003, K::FrameStatic, "", 108, 16, 392, 360},
    {1089, K::Label, "方向", 116, 380, 17, 8},
    {1088, K::DropDownList, "", 116, 388, 40, 30, kCombo, kDirectionItems},
    {1084, K::Label, "横/縦", 160, 380, 32, 8},
    {1012, K::Edit, "", 160, 388, 32, 14, kEdit},
    {1085, K::Label, "行間隔%", 196, 380, 36, 8},
    {1016, K::Edit, "", 196, 388, 32, 14, kEdit},
    {1086, K::Label, "回転(度)", 232, 380, 36, 8},
    {1011, K::Edit, "", 232, 388, 32, 14, kEdit},
    {1093, K::Label, "余白", 280, 388, 20, 8},
    {1087, K::Label, "左", 300, 380, 24, 8},
    {1022, K::Edit, "", 300, 388, 28, 14, kEdit},
    {1090, K::Label, "上", 328, 380, 28, 8},
    {1023, K::Edit, "", 328, 388, 28, 14, kEdit},
    {1091, K::Label, "右", 356, 380, 28, 8},
    {1024, K::Edit, "", 356, 388, 28, 14, kEdit},
    {1092, K::Label, "下", 384, 380, 28, 8},
    {1025, K::Edit, "", 384, 388, 28, 14, kEdit},
    {1080, K::PushButton, "キャンバス色", 416, 388, 50, 14, kButton},
    {-1, K::Label, "スタイル", 4, 168, 48, 8},
    {1079, K::CheckBox, "B", 40, 128, 16, 14, kStylePushLike},
    {1081, K::CheckBox, "I", 56, 128, 16, 14, kStylePushLike},
    {1082, K::CheckBox, "U", 72, 128, 16, 14, kStylePushLike},
    {1083, K::CheckBox, "S", 88, 128, 16, 14, kStylePushLike},
    {1094, K::DropDownList, "", 60, 240, 44, 30, kCombo},
    {1096, K::Label, "画質", 476, 380, 17, 8},
    {1095, K::DropDownList, "", 476, 388, 24, 30, kCombo, kQualityItems},
    {1052, K::Label, "影2の色", 4, 352, 28, 8},
    {1053, K::Label, "(透過不可)", 4, 360, 48, 8},
    {1054, K::OwnerDrawStatic, "", 60, 352, 24, 20, kStyleNotify},
    {1021, K::PushButton, "...", 88, 356, 17, 14, kButton},
    {1055, K::Label, "影2の位置X Y", 4, 376, 44, 8},
    {1026, K::Edit, "", 20, 384, 40, 14, kEdit},
    {1027, K::Edit, "", 64, 384, 40, 14, kEdit},
    {1056, K::Label, "輪郭線2の色", 4, 256, 44, 8},
    {1057, K::Label, "(透過不可)", 4, 264, 48, 8},
    {1058, K::OwnerDrawStatic, "", 60, 256, 24, 20, kStyleNotify},
    {1017, K::PushButton, "...", 88, 260, 17, 14, kButton},
    {1059, K::Label, "輪郭線2の太さ", 4, 280, 56, 8},
    {1097, K::DropDownList, "", 60, 280, 44, 30, kCombo},
};

constexpr CDialogTemplate kTemplate{310, "", "MS Shell Dlg", 8, 504, 404, kControls};

}  // namespace

const CDialogTemplate& FrameDialogTemplate()
{
    return kTemplate;
}

}  // namespace vitrelle
