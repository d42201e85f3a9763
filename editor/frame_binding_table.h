// SPDX-License-Identifier: MIT
#pragma once

#include "params.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vitrelle {

// How a row's control shows its field, and so how the user's input reaches the field.
enum class CBindingKind : std::uint8_t {
    Number,   // edit field: a float, read leniently, clamped to the row's range, shown with `decimals`
    Integer,  // edit field: a whole number, read leniently, shown in decimal
    Toggle,   // push-like check box: the field is 1 while it is down
    Choice,   // one of a field's radio buttons: the field takes the row's `value` when it is chosen
    Index,    // drop-down list: the field is the selected item's index
    Width,    // outline width list: items 0.5 to 2.5 in steps of 0.25
    Family,   // font list: the field is the selected family's name
    Command,  // push button of a command: no field, only an enabling rule
};

// What follows a change the user makes, once the field holds the new value.
enum class CAfterEdit : std::uint8_t {
    Render,    // the image is rendered again
    Restyle,   // the style's groups are shown, then the image is rendered
    Redirect,  // alignment pictures, image and colour samples follow the writing direction
};

// When a row's control may be used. Controls of the decoration groups are enabled while their
// group is shown: the style decides that, not this rule.
enum class CEnabledWhen : std::uint8_t {
    Shown,          // whenever it is shown
    ImageShown,     // the preview holds an image that can be saved
    ProfileNamed,   // the profile field holds a name
    ProfileStored,  // the profile field names a stored profile
};

// What the enabling rules depend on, as the dialog last learnt it.
struct CEnablingFacts {
    bool imageShown = false;
    bool profileNamed = false;
    bool profileStored = false;
};

// The one function that says whether a rule allows its control now.
bool IsEnabledBy(CEnabledWhen rule, const CEnablingFacts& facts);

// Numbers outside these bounds are stored as the bound.
struct CNumberRange {
    float low = 0;
    float high = 0;
};

// A field of the record, or of its settings beyond the classic ones.
using CFieldRef = std::variant<std::monostate, float CVLParams::*, std::int32_t CVLParams::*,
                               std::u16string CVLParams::*, std::int32_t CVLExtraParams::*>;

// One control of the editing dialog and the record field it edits: how its input is read, how the
// field is shown, what follows an edit and when it is enabled.
struct CFieldBinding {
    int id = 0;
    CBindingKind kind = CBindingKind::Number;
    CFieldRef field;
    std::optional<CNumberRange> range;  // Number and Integer: unclamped without one
    int decimals = 0;                   // Number: digits shown after the point
    int value = 0;                      // Choice: the field's value while this button is down
    CAfterEdit after = CAfterEdit::Render;
    CEnabledWhen enabledWhen = CEnabledWhen::Shown;

    // Number and Integer rows: the field as its edit field shows it.
    std::string Text(const CVLParams& params) const;
    // Number and Integer rows: reads typed text into the field.
    void ReadText(std::u16string_view text, CVLParams& params) const;
    // Index and Width rows: the list item that shows the field (-1 or out of range: none).
    int Index(const CVLParams& params) const;
    // Index and Width rows: stores the item the user chose.
    void ReadIndex(int index, CVLParams& params) const;
    // Family rows: the family name the field holds, and the family the user chose.
    std::u16string Name(const CVLParams& params) const;
    void ReadName(std::u16string name, CVLParams& params) const;
    // Toggle and Choice rows: whether the button is down for the field's value.
    bool IsChecked(const CVLParams& params) const;
    // Toggle and Choice rows: stores the button's new state.
    void ReadChecked(bool checked, CVLParams& params) const;
};

// Every bound control of the editing dialog, in the order the controls are written.
std::span<const CFieldBinding> FrameFieldBindings();

// The outline width list's index for a width: 0.5 steps of 0.25 up to 2.5; anything else shows
// the first item while the record keeps its value.
int OutlineWidthIndex(float width);
float OutlineWidthOfIndex(int index);

}  // namespace vitrelle
