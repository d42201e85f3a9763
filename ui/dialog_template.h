// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace vitrelle {

// What kind of window a row of a dialog template creates.
enum class CDialogControlKind : std::uint8_t {
    PushButton,
    Label,
    Edit,
    DropDownCombo,  // editable combo box with a drop-down list
    DropDownList,   // combo box whose field only shows the selected item
    CheckBox,
    RadioButton,
    OwnerDrawStatic,
    FrameStatic,
    Icon,
    Trackbar,  // horizontal; the dialog sets its range
};

// The window styles of a template row that change how the control behaves or looks.
enum CDialogStyle : std::uint32_t {
    kStyleNone = 0,
    kStyleMultiLine = 1u << 0,
    kStyleAutoHScroll = 1u << 1,
    kStyleWantReturn = 1u << 2,
    kStyleVScroll = 1u << 3,
    kStyleSorted = 1u << 4,
    kStylePushLike = 1u << 5,
    kStyleDefaultButton = 1u << 6,
    kStyleNotify = 1u << 7,
    kStyleTabStop = 1u << 8,
};

inline constexpr int kNoControlId = -1;
// The IDs every dialog gives its OK and Cancel buttons.
inline constexpr int kOkButtonId = 1;
inline constexpr int kCancelButtonId = 2;

// One control of a dialog template: positions and sizes in dialog units, text in UTF-8.
struct CDialogControl {
    constexpr CDialogControl(int id, CDialogControlKind kind, const char* text, int x, int y, int w, int h,
                             std::uint32_t styles = kStyleNone, std::span<const char* const> items = {})
        : id(id), kind(kind), text(text), x(x), y(y), w(w), h(h), styles(styles), items(items)
    {
    }

    int id;
    CDialogControlKind kind;
    const char* text;
    int x;
    int y;
    int w;
    int h;
    std::uint32_t styles;
    std::span<const char* const> items;  // the list items a combo box gets from the template
};

// A dialog as data: caption, font, size in dialog units and its controls in tab order. The texts
// are the Japanese source texts; the builder looks them up in the translation context `context`.
struct CDialogTemplate {
    int id = 0;
    const char* caption = "";
    const char* fontName = "";
    int pointSize = 8;
    int width = 0;
    int height = 0;
    std::span<const CDialogControl> controls;
    const char* context = "Dialog";
};

}  // namespace vitrelle
