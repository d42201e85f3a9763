// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include "font_combo_box.h"
#include "frame_binding_table.h"
#include "frame_dialog_template.h"
#include "numeric_text.h"

#include <gtest/gtest.h>

#include <type_traits>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vitrelle {

// Rows are named by their control in test output.
void PrintTo(const CFieldBinding& row, std::ostream* os)
{
    *os << "control " << row.id;
}

namespace test {
namespace {

using K = CBindingKind;
using CK = CDialogControlKind;

// The template controls a user edits that are not record fields: the text itself, the profile
// name and the preview's own zoom and background.
const std::set<int> kUnboundInputs{CFrameId::kText, CFrameId::kProfileName, CFrameId::kZoom, CFrameId::kBackground};

// Checks the table that ties dialog controls to fields of the record, first as plain data and then
// in a running dialog. The data tests compare its rows with both dialog templates: the control
// exists, its kind and field type suit the row, and no input is forgotten or bound twice.
// BoundControl then runs once per row that has a field, changing the control to see the field
// follow and changing the field to see the control follow. A new kind of binding needs a case in
// both mapping functions and in that test.
bool IsInput(CK kind)
{
    // Push buttons are not inputs, so the test that looks for forgotten inputs does not demand a
    // row for them.
    return kind == CK::Edit || kind == CK::CheckBox || kind == CK::RadioButton || kind == CK::DropDownList ||
           kind == CK::DropDownCombo;
}

// The template control kind each binding kind works with; any other is silently not bound.
CK ControlKindFor(K kind)
{
    // No kind maps to DropDownCombo, so a combo box with text entry passes these tests only as one
    // of the unbound inputs.
    switch (kind) {
        case K::Number:
        case K::Integer:
            return CK::Edit;
        case K::Toggle:
            return CK::CheckBox;
        case K::Choice:
            return CK::RadioButton;
        case K::Index:
        case K::Width:
        case K::Family:
            return CK::DropDownList;
        case K::Command:
            return CK::PushButton;
    }
    return CK::Label;
}

// The field type each binding kind reads and writes, as the variant's alternative index.
std::size_t FieldTypeFor(K kind)
{
    // The numbers follow the order of the alternatives in the field's variant, so reordering that
    // variant means changing them here too.
    switch (kind) {
        case K::Number:
        case K::Width:
            return 1;  // float
        case K::Integer:
        case K::Toggle:
        case K::Choice:
        case K::Index:
            return 2;  // std::int32_t
        case K::Family:
            return 3;  // std::u16string
        case K::Command:
            return 0;  // none
    }
    return 0;
}

// The controls of the editing dialog and of its window of further settings, which it binds too.
std::map<int, CK> TemplateKinds()
{
    std::map<int, CK> kinds;
    for (const CDialogTemplate* dialog : {&FrameDialogTemplate(), &MoreSettingsDialogTemplate()})
        for (const CDialogControl& control : dialog->controls)
            if (control.id != kNoControlId) {
                // One table serves both dialogs and finds controls by id alone, so an id used
                // twice would be ambiguous, and this map would keep just the later kind.
                EXPECT_EQ(kinds.count(control.id), 0u) << control.id << " is in both templates";
                kinds[control.id] = control.kind;
            }
    return kinds;
}

TEST(FrameBindingTable, EveryRowNamesAControlOfTheTemplateOfTheKindItBinds)
{
    const std::map<int, CK> kinds = TemplateKinds();
    for (const CFieldBinding& row : FrameFieldBindings()) {
        SCOPED_TRACE(row.id);
        const auto control = kinds.find(row.id);
        // Stops the test here, because the next check dereferences the iterator.
        ASSERT_NE(control, kinds.end()) << "no such control in the template";
        EXPECT_EQ(control->second, ControlKindFor(row.kind));
        // Integer, list and check box rows may also edit a whole-number setting beyond the classic
        // record.
        const bool extraInteger =
            (row.kind == K::Integer || row.kind == K::Index || row.kind == K::Toggle) && row.field.index() == 4;
        // Alternative 4 is a member of the extra parameters. A Toggle row may thus hold
        // alternative 2 or 4, but a Choice row only 2.
        EXPECT_TRUE(row.field.index() == FieldTypeFor(row.kind) || extraInteger)
            << "the field's type does not suit the row's kind";
    }
}

TEST(FrameBindingTable, EveryInputOfTheTemplateThatEditsTheRecordHasExactlyOneRow)
{
    std::map<int, int> rows;
    for (const CFieldBinding& row : FrameFieldBindings())
        ++rows[row.id];
    for (const auto& [id, count] : rows)
        EXPECT_EQ(count, 1) << id;
    for (const auto& [id, kind] : TemplateKinds()) {
        if (!IsInput(kind))
            continue;
        // The map holds one entry per id, so this count is 0 or 1 however many rows there are;
        // duplicates are caught by the loop above.
        EXPECT_EQ(rows.count(id), kUnboundInputs.count(id) != 0 ? 0u : 1u) << id;
    }
}

TEST(FrameBindingTable, OnlyTheButtonsOfAChoiceShareAFieldEachWithItsOwnValue)
{
    std::vector<const CFieldBinding*> seen;
    for (const CFieldBinding& row : FrameFieldBindings()) {
        if (row.kind == K::Command)
            continue;
        // Compares the row with all earlier ones, so every pair is looked at once. Equal fields
        // mean the same member of the same structure.
        for (const CFieldBinding* other : seen) {
            if (other->field != row.field)
                continue;
            // Two radio buttons may share a field if their values differ, say 0 and 1. Two check
            // boxes on one field fail, as each would overwrite the other's setting.
            EXPECT_TRUE(row.kind == K::Choice && other->kind == K::Choice) << other->id << " and " << row.id;
            EXPECT_NE(row.value, other->value) << other->id << " and " << row.id;
        }
        seen.push_back(&row);
    }
}

TEST(FrameBindingTable, NumberRowsShowTheirDigitsAndClampToAnOrderedRange)
{
    for (const CFieldBinding& row : FrameFieldBindings()) {
        if (row.kind != K::Number)
            continue;
        EXPECT_GE(row.decimals, 0) << row.id;
        if (row.range) {
            // Strictly less, so a range of a single value fails as well.
            EXPECT_LT(row.range->low, row.range->high) << row.id;
        }
    }
}

// Command rows are left out because they have no field that the test below could read or set.
std::vector<CFieldBinding> FieldRows()
{
    std::vector<CFieldBinding> rows;
    for (const CFieldBinding& row : FrameFieldBindings())
        if (row.kind != K::Command)
            rows.push_back(row);
    return rows;
}

// Every row drives its field from its control and shows the field in its control again.
class BoundControl : public FrameDialogTest, public ::testing::WithParamInterface<CFieldBinding> {
protected:
    // Returns a reference, so the test can both read and overwrite the field. T has to match the
    // row's kind, since std::get throws when the variant holds another alternative.
    template <class T>
    T& Field()
    {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            // The variant is asked for a pointer to its member pointer, hence the double star: one
            // follows the pointer, the other applies the member to the extra parameters.
            if (const auto* extra = std::get_if<T CVLExtraParams::*>(&GetParam().field))
                return Params().extra.**extra;
        }
        return Params().*std::get<T CVLParams::*>(GetParam().field);
    }
};

TEST_P(BoundControl, EditingStoresTheFieldAndARecordIsShownBack)
{
    const CFieldBinding& row = GetParam();
    switch (row.kind) {
        case K::Number:
        case K::Integer: {
            Type(row.id, QStringLiteral("7"));
            // A row whose range ends below 7 stores its end.
            const float typed = row.range ? std::clamp(7.0f, row.range->low, row.range->high) : 7.0f;
            EXPECT_EQ(row.kind == K::Number ? Field<float>() : float(Field<std::int32_t>()), typed);
            // 5 is put straight into the record, past the control, and must be shown unclamped
            // even if the row's range leaves it out.
            if (row.kind == K::Number)
                Field<float>() = 5;
            else
                Field<std::int32_t>() = 5;
            dialog->UpdateControlsFromParams();
            // Compared as a number, because the text depends on the row's decimals and may read
            // "5.0".
            EXPECT_EQ(ReadLenientDouble(Edit(row.id)->text().toStdU16String()), 5.0);
            break;
        }
        case K::Toggle:
            // Starts from a known 0, so that one click must give 1 whatever the record's default
            // is.
            Field<std::int32_t>() = 0;
            dialog->UpdateControlsFromParams();
            Button(row.id)->click();
            EXPECT_EQ(Field<std::int32_t>(), 1);
            Field<std::int32_t>() = 0;
            dialog->UpdateControlsFromParams();
            EXPECT_FALSE(Button(row.id)->isChecked());
            break;
        case K::Choice:
            Button(row.id)->click();
            EXPECT_EQ(Field<std::int32_t>(), row.value);
            // Unchecks the button first, so that finding it checked further down proves that the
            // value did it.
            Field<std::int32_t>() = -1;
            dialog->UpdateControlsFromParams();
            EXPECT_FALSE(Button(row.id)->isChecked()) << "no button stands for -1";
            Field<std::int32_t>() = row.value;
            dialog->UpdateControlsFromParams();
            EXPECT_TRUE(Button(row.id)->isChecked());
            break;
        case K::Index:
            Choose(row.id, 1);
            EXPECT_EQ(Field<std::int32_t>(), 1);
            Field<std::int32_t>() = 0;
            dialog->UpdateControlsFromParams();
            EXPECT_EQ(Combo(row.id)->currentIndex(), 0);
            break;
        case K::Width:
            // The field keeps the width itself and not the list index: entry 1 stands for 0.75,
            // and a stored 2.0 selects the entry with that text.
            Choose(row.id, 1);
            EXPECT_EQ(Field<float>(), 0.75f);
            Field<float>() = 2.0f;
            dialog->UpdateControlsFromParams();
            EXPECT_EQ(Combo(row.id)->currentText(), "2.0");
            break;
        case K::Family: {
            auto* fonts = qobject_cast<CFontComboBox*>(Combo(row.id));
            ASSERT_NE(fonts, nullptr);
            // IPAGothic has to be in the combo box's list, so the machine that runs the test needs
            // that font.
            Choose(row.id, fonts->FindFamilyIndex(QStringLiteral("IPAGothic")));
            EXPECT_EQ(Field<std::u16string>(), u"IPAGothic");
            Field<std::u16string>() = u"DejaVu Sans";
            dialog->UpdateControlsFromParams();
            EXPECT_EQ(fonts->GetSelectedFamilyName(), "DejaVu Sans");
            break;
        }
        case K::Command:
            break;
    }
}

// GoogleTest wants unique names made of letters, digits and underscores. The control id serves
// because it has one row in the table, as checked above.
INSTANTIATE_TEST_SUITE_P(Rows, BoundControl, ::testing::ValuesIn(FieldRows()),
                         [](const auto& info) { return "Control" + std::to_string(info.param.id); });

}  // namespace
}  // namespace test
}  // namespace vitrelle
