// SPDX-License-Identifier: MIT
#include "dialog_builder.h"

#include "ui_language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

using K = CDialogControlKind;

constexpr const char* kItems[] = {"横書き", "縦書き"};

// A row is the ID, kind, text, then x, y, width and height in dialog units, then styles and items.
// The order matters to the tests: the label without an ID stands between 10 and 11, and the radio
// buttons 16 and 17 share one parent with the push-like check box 15.
constexpr CDialogControl kControls[] = {
    {10, K::PushButton, "保存", 4, 0, 64, 14, kStyleTabStop | kStyleDefaultButton},
    {-1, K::Label, "テキスト", 4, 16, 76, 8},
    {11, K::Edit, "", 4, 24, 100, 36, kStyleMultiLine | kStyleAutoHScroll | kStyleVScroll | kStyleTabStop},
    {12, K::Edit, "", 4, 64, 24, 14, kStyleAutoHScroll | kStyleTabStop},
    {13, K::DropDownList, "", 4, 80, 40, 30, kStyleTabStop, kItems},
    {14, K::DropDownCombo, "", 50, 80, 40, 30, kStyleSorted | kStyleTabStop},
    {15, K::CheckBox, "B", 4, 100, 16, 14, kStylePushLike},
    {16, K::RadioButton, "", 24, 100, 20, 16, kStylePushLike | kStyleTabStop},
    {17, K::RadioButton, "", 44, 100, 20, 16, kStylePushLike},
    {18, K::CheckBox, "消す", 4, 120, 100, 10, kStyleTabStop},
    {19, K::Trackbar, "", 4, 124, 100, 15, kStyleTabStop},
};
constexpr CDialogTemplate kTemplate{1, "試験", "MS Shell Dlg", 8, 120, 140, kControls};

// Builds the template afresh for each test into a host that is never shown. The units that Build
// returns are kept, so that expected rectangles come from the same conversion as the real ones.
class DialogBuilder : public ::testing::Test {
protected:
    void SetUp() override { units = CDialogBuilder::Build(kTemplate, &host); }

    QWidget host;
    CDialogUnits units;
};

TEST_F(DialogBuilder, PlacesEveryControlAtItsConvertedRectangleUnderItsId)
{
    EXPECT_EQ(host.size(), units.MapDialogSize(120, 140));
    EXPECT_EQ(units.BaseWidth(), CDialogUnits::FromFont(CDialogBuilder::DialogFont(kTemplate)).BaseWidth());
    for (const CDialogControl& control : kControls) {
        // The label has no object name to find it by. Its width could not be checked against the
        // template anyway, since the builder may widen a label after placing it.
        if (control.id == kNoControlId) {
            continue;
        }
        SCOPED_TRACE(control.id);
        QWidget* widget = FindControl(&host, control.id);
        ASSERT_NE(widget, nullptr);
        const QRect expected = units.ControlRect(control.x, control.y, control.w, control.h);
        EXPECT_EQ(widget->pos(), expected.topLeft());
        EXPECT_EQ(widget->width(), expected.width());
        if (qobject_cast<QComboBox*>(widget) == nullptr) {
            EXPECT_EQ(widget->height(), expected.height());
        } else {
            // A closed combo box is as high as its field, not as its dropped list.
            EXPECT_LT(widget->height(), expected.height());
        }
    }
    // The unnamed label is there, but no ID finds it.
    const QList<QLabel*> labels = host.findChildren<QLabel*>();
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels.front()->objectName().isEmpty());
    EXPECT_EQ(labels.front()->text(), QStringLiteral("テキスト"));
    EXPECT_EQ(FindControl(&host, kNoControlId), nullptr);
    EXPECT_EQ(FindControl(&host, 99), nullptr);
}

TEST_F(DialogBuilder, StylesChooseTheWidgetAndItsBehaviour)
{
    auto* save = FindControl<QPushButton>(&host, 10);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isDefault());
    EXPECT_FALSE(save->isCheckable());

    auto* text = FindControl<QPlainTextEdit>(&host, 11);
    ASSERT_NE(text, nullptr);
    // Row 11 has both the multi-line and the horizontal scroll style, hence a plain text edit
    // without wrapping. Row 12 scrolls too but is not multi-line, so it becomes a line edit.
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_NE(FindControl<QLineEdit>(&host, 12), nullptr);

    auto* list = FindControl<QComboBox>(&host, 13);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("横書き"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("縦書き"));
    auto* combo = FindControl<QComboBox>(&host, 14);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    // The builder only marks the combo box as sorted; whoever adds items later has to keep the
    // order.
    EXPECT_TRUE(combo->property("sorted").toBool());

    auto* bold = FindControl<QPushButton>(&host, 15);
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isCheckable());
    // An auto-exclusive check box would join the group of 16 and 17 under the same parent and lose
    // its state when one of them is clicked.
    EXPECT_FALSE(bold->autoExclusive());
    auto* first = FindControl<QPushButton>(&host, 16);
    auto* second = FindControl<QPushButton>(&host, 17);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The order of the clicks matters: the first button must have been checked for the second
    // click to show that it is released.
    first->click();
    second->click();
    EXPECT_FALSE(first->isChecked()) << "push-like radio buttons exclude each other";
    EXPECT_TRUE(second->isChecked());
    EXPECT_NE(FindControl<QCheckBox>(&host, 18), nullptr);
    auto* trackbar = FindControl<QSlider>(&host, 19);
    ASSERT_NE(trackbar, nullptr);
    EXPECT_EQ(trackbar->orientation(), Qt::Horizontal);
}

TEST_F(DialogBuilder, TabStopsFollowTemplateOrderAndOthersTakeNoTabFocus)
{
    EXPECT_EQ(FindControl(&host, 10)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(FindControl(&host, 16)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(FindControl(&host, 17)->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(FindControl(&host, 15)->focusPolicy(), Qt::ClickFocus);
    QWidget* save = FindControl(&host, 10);
    QWidget* next = save->nextInFocusChain();
    // Skips widgets without a name, such as the label that lies between 10 and 11. The chain is a
    // ring, so at worst the walk ends back at the save button, and the comparison below then
    // fails.
    while (next != nullptr && next->objectName().isEmpty()) {
        next = next->nextInFocusChain();
    }
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName(), QStringLiteral("11"));
}

TEST(JapaneseTranslations, QtStandardButtonsSpeakJapanese)
{
    // The translation has to be installed before the box is made, because the box takes its button
    // texts while it is being built.
    ASSERT_TRUE(InstallUiLanguage(CUiLanguage::Japanese));
    QMessageBox box(QMessageBox::Question, QStringLiteral("ヴィトレル"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Looks for the word inside the text, since a button text may also carry a mnemonic.
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("はい")));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("いいえ")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("キャンセル")));
}

}  // namespace
}  // namespace vitrelle
