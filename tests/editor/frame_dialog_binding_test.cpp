#include "frame_dialog_test_fixture.h"

#include "font_combo_box.h"
#include "numeric_text.h"
#include "profile_store.h"
#include "vl_ctrl.h"

#include <QTest>

#include <cmath>

namespace vitrelle::test {
namespace {

TEST(NumericText, ReadsTheWayTheFieldsAlwaysHave)
{
    const std::vector<std::pair<std::u16string, double>> doubles = {
        {u"12.5", 12.5}, {u"  -3", -3.0}, {u"+4.", 4.0}, {u"1e3", 1000.0}, {u"2e", 2.0},  {u"7.5px", 7.5},
        {u"abc", 0.0},   {u"", 0.0},      {u".5", 0.5},  {u"-.", 0.0},     {u"inf", 0.0}, {u"nan", 0.0},
        {u"0x10", 0.0},  {u"1e-2", 0.01}, {u"\t8", 8.0}, {u"３", 0.0},  // full-width digits are not digits here
    };
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(ReadLenientDouble(text), value) << std::string(text.begin(), text.end());
    EXPECT_TRUE(std::isinf(ReadLenientDouble(u"1e999")));

    const std::vector<std::pair<std::u16string, std::int32_t>> ints = {
        {u"42", 42},
        {u" -7x", -7},
        {u"3.9", 3},
        {u"x", 0},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ReadLenientInt(text), value) << std::string(text.begin(), text.end());

    EXPECT_EQ(FormatFixed(1.23456, 3), "1.235");
    EXPECT_EQ(FormatFixed(32.0, 1), "32.0");
    EXPECT_EQ(FormatFixed(-0.004, 2), "-0.00");
}

using BindingTest = FrameDialogTest;

TEST_F(BindingTest, NumberFieldsClampWhatTheyStoreButKeepWhatWasTyped)
{
    struct Case {
        int id;
        const char* typed;
        float CVLParams::*field;
        float expected;
    };
    const std::vector<Case> cases = {
        {1075, "1200", &CVLParams::fontSize, 800.0f},
        {1075, "-5", &CVLParams::fontSize, 0.0f},
        {1075, "12.5", &CVLParams::fontSize, 12.5f},
        {1019, "abc", &CVLParams::shadowOffsetX, 0.0f},
        {1019, "2000", &CVLParams::shadowOffsetX, 1000.0f},
        {1027, "-2000", &CVLParams::shadow2OffsetY, -1000.0f},
        {1012, "0", &CVLParams::aspect, 0.1f},
        {1012, "50", &CVLParams::aspect, 10.0f},
        {1016, "-250", &CVLParams::lineSpacing, -250.0f},
        {1011, "725.5", &CVLParams::rotation, 725.5f},
    };
    for (const Case& c : cases) {
        Type(c.id, QString::fromLatin1(c.typed));
        EXPECT_EQ(Params().*c.field, c.expected) << c.id << " " << c.typed;
        EXPECT_EQ(Edit(c.id)->text(), QString::fromLatin1(c.typed));
    }
    Type(1022, QStringLiteral("12abc"));
    EXPECT_EQ(Params().marginLeft, 12);
}

TEST_F(BindingTest, EveryEditRendersAtOnce)
{
    EXPECT_FALSE(Image()) << "an empty text makes no image";
    EXPECT_FALSE(Button(1077)->isEnabled());
    TypeText(QStringLiteral("Hello"));
    ASSERT_TRUE(Image());
    EXPECT_TRUE(Button(1077)->isEnabled());
    const int width = Image()->Width();

    Type(1022, QStringLiteral("30"));
    EXPECT_EQ(Image()->Width(), width + 30);
    Type(1075, QStringLiteral("64"));
    EXPECT_GT(Image()->Width(), width + 30);
    Choose(1088, 1);
    EXPECT_GT(Image()->Height(), Image()->Width()) << "vertical writing stands the word up";

    TypeText(QString());
    EXPECT_FALSE(Image());
    EXPECT_FALSE(Button(1077)->isEnabled());
}

TEST_F(BindingTest, LoadedRecordsAreShownAsTheFieldsWriteThem)
{
    CVLParams record;
    record.outlineWidth = 3.0f;
    record.outline2Width = 1.75f;
    record.fontName = u"No Such Family";
    record.aspect = 1.23456f;
    record.direction = CVLParams::kVertical;
    record.rotation = 12.345f;
    record.marginTop = -7;
    record.bold = 1;
    record.alignment = 2;
    ASSERT_TRUE(SaveProfile(store, record, u"p"));
    ASSERT_TRUE(dialog->LoadProfile(u"p"));

    EXPECT_EQ(Combo(1094)->currentText(), "0.5");
    EXPECT_EQ(Params().outlineWidth, 3.0f) << "the record keeps its width until the user picks one";
    EXPECT_EQ(Combo(1097)->currentText(), "1.75");
    EXPECT_EQ(Combo(1148)->currentIndex(), -1);
    EXPECT_EQ(Params().fontName, u"No Such Family");
    EXPECT_EQ(Edit(1012)->text(), "1.235");
    EXPECT_EQ(Params().aspect, 1.23456f);
    EXPECT_EQ(Edit(1011)->text(), "12.35");
    EXPECT_EQ(Edit(1023)->text(), "-7");
    EXPECT_EQ(Edit(1075)->text(), "32.0");
    EXPECT_TRUE(Button(1079)->isChecked());
    EXPECT_TRUE(Button(1068)->isChecked());
    EXPECT_FALSE(Button(1065)->isChecked());
    EXPECT_EQ(Combo(1088)->currentIndex(), 1);
    EXPECT_EQ(Button(1065)->toolTip(), "上揃え");
    EXPECT_EQ(Button(1067)->toolTip(), "中央揃え");
    EXPECT_EQ(Button(1068)->toolTip(), "下揃え");
    EXPECT_TRUE(prompts.messages.isEmpty());

    Choose(1094, 4);
    EXPECT_EQ(Params().outlineWidth, 1.5f);
    Choose(1088, 0);
    EXPECT_EQ(Button(1065)->toolTip(), "左揃え");
}

TEST_F(BindingTest, TheFontListHoldsWhatRendersAndSelectsByExactName)
{
    auto* fonts = qobject_cast<CFontComboBox*>(Combo(1148));
    ASSERT_NE(fonts, nullptr);
    const int ipa = fonts->FindFamilyIndex(QStringLiteral("IPAGothic"));
    ASSERT_GE(ipa, 0) << "the test fonts are listed";
    EXPECT_EQ(fonts->FindFamilyIndex(QStringLiteral("ipagothic")), -1) << "names are compared with their case";
    Choose(1148, ipa);
    EXPECT_EQ(Params().fontName, u"IPAGothic");
    fonts->Refresh();
    EXPECT_EQ(fonts->GetSelectedFamilyName(), "IPAGothic") << "opening the list keeps the choice";
}

TEST_F(BindingTest, StylesStackTheirGroupsAndLabelTheirTransparency)
{
    Choose(1013, 1);
    EXPECT_FALSE(dialog->Control(1094)->isHidden()) << "outline styles show the width list";
    EXPECT_TRUE(dialog->Control(1094)->isEnabled());

    Choose(1013, 3);
    EXPECT_EQ(Params().style, 3);
    for (int id : kOutlineGroup) {
        EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
        EXPECT_TRUE(dialog->Control(id)->isHidden()) << id;
    }
    // The shadow group moves up directly below the text group.
    int textBottom = 0;
    for (int id : kTextGroup)
        textBottom = std::max(textBottom, dialog->Control(id)->geometry().bottom() + 1);
    int shadowTop = INT_MAX;
    for (int id : kShadowGroup)
        shadowTop = std::min(shadowTop, dialog->Control(id)->geometry().top());
    EXPECT_EQ(shadowTop, textBottom + dialog->GroupGap());
    EXPECT_EQ(Label(1049)->text(), Params().shadowAlphaAllowed ? "(透過○)" : "(透過×)");
    EXPECT_EQ(Label(1049)->text(), "(透過○)");
    EXPECT_EQ(Label(1042)->text(), "(透過×)");

    Choose(1013, 0);
    EXPECT_EQ(Label(1042)->text(), "(透過○)");
    for (int id : kShadowGroup)
        EXPECT_TRUE(dialog->Control(id)->isHidden()) << id;
}

TEST_F(BindingTest, AnEdgeDragShowsProspectiveMarginsAndChangesTheRecordOnceAtTheEnd)
{
    TypeText(QStringLiteral("Drag"));
    const int width = Image()->Width();
    CVLEdgeDeltas deltas;
    deltas.left = 5;
    deltas.bottom = -2;
    emit dialog->PreviewControl()->edgeDrag(false, deltas);
    EXPECT_EQ(Edit(1022)->text(), "5");
    EXPECT_EQ(Edit(1025)->text(), "-2");
    EXPECT_EQ(Params().marginLeft, 0) << "the record waits for the end of the drag";
    EXPECT_EQ(Image()->Width(), width);

    deltas.left = 8;
    emit dialog->PreviewControl()->edgeDrag(true, deltas);
    EXPECT_EQ(Params().marginLeft, 8);
    EXPECT_EQ(Params().marginBottom, -2);
    EXPECT_EQ(Edit(1022)->text(), "8");
    EXPECT_EQ(Image()->Width(), width + 8);

    // A stored margin at the end of its range saturates instead of wrapping round.
    Params().marginRight = 2147483647;
    deltas = {};
    deltas.right = 5;
    emit dialog->PreviewControl()->edgeDrag(true, deltas);
    EXPECT_EQ(Params().marginRight, 2147483647);
    EXPECT_EQ(Edit(1024)->text(), "2147483647");
}

TEST_F(BindingTest, ZoomAndBackgroundListsDriveThePreview)
{
    Choose(1000, 2);
    EXPECT_EQ(dialog->PreviewControl()->Zoom(), 3);
    Choose(1001, 3);
    EXPECT_EQ(background.BaseColor(), 0xFFB7625Eu);
    EXPECT_EQ(background.CellColor(), 0xFFB25D59u);
    emit dialog->PreviewControl()->zoomChangedByWheel(5);
    EXPECT_EQ(Combo(1000)->currentIndex(), 5);
}

}  // namespace
}  // namespace vitrelle::test
