// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include "font_combo_box.h"
#include "numeric_text.h"
#include "profile_store.h"
#include "vl_ctrl.h"

#include <QTest>

#include <cmath>

namespace vitrelle::test {
namespace {

// Drives the frame dialog through its controls and checks where each change ends up: in the
// parameter record, in the rendered image and in the other controls. Edits go from a field to the
// record and on to the preview, while a loaded profile goes from the store to the record and back
// into the fields. The cases share the fixture's dialog, store, prompts and background. Many take
// a width, height or pixel copy before changing one setting, so the order of their steps matters.
// The first case stands apart and checks only the text-to-number helpers.
TEST(NumericText, ReadsTheWayTheFieldsAlwaysHave)
{
    // Reading skips leading white space and takes the longest numeric start, so "7.5px" gives 7.5.
    // An exponent mark without digits is dropped, "0x10" ends at the x and gives 0, and text with
    // no number at its start gives 0.
    const std::vector<std::pair<std::u16string, double>> doubles = {
        {u"12.5", 12.5}, {u"  -3", -3.0}, {u"+4.", 4.0}, {u"1e3", 1000.0}, {u"2e", 2.0},  {u"7.5px", 7.5},
        {u"abc", 0.0},   {u"", 0.0},      {u".5", 0.5},  {u"-.", 0.0},     {u"inf", 0.0}, {u"nan", 0.0},
        {u"0x10", 0.0},  {u"1e-2", 0.01}, {u"\t8", 8.0}, {u"３", 0.0},  // full-width digits are not digits here
    };
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(ReadLenientDouble(text), value) << std::string(text.begin(), text.end());
    // Overflow gives infinity here, while the integers below stop at the ends of their range. The
    // word "inf" in the table above still reads as 0.
    EXPECT_TRUE(std::isinf(ReadLenientDouble(u"1e999")));

    // Integer reading stops at the first character that is not a digit, so "3.9" gives 3 without
    // rounding. The smallest value is written as a subtraction because 2147483648 itself does not
    // fit in 32 signed bits.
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
    // The sign survives rounding to zero, so a field can show "-0.00".
    EXPECT_EQ(FormatFixed(-0.004, 2), "-0.00");
}

using BindingTest = FrameDialogTest;

TEST_F(BindingTest, NumberFieldsClampWhatTheyStoreButKeepWhatWasTyped)
{
    // The pointer to member lets one loop check different fields of the record, read below as
    // Params().*c.field.
    struct Case {
        int id;
        const char* typed;
        float CVLParams::*field;
        float expected;
    };
    // The rows show the stored ranges: font size 0 to 800, shadow offsets up to 1000 either way,
    // aspect 0.1 to 10. Line spacing of -250 and a rotation of 725.5 pass unchanged, so an angle
    // beyond a full turn is not reduced.
    const std::vector<Case> cases = {
        {CFrameId::kFontSize, "1200", &CVLParams::fontSize, 800.0f},
        {CFrameId::kFontSize, "-5", &CVLParams::fontSize, 0.0f},
        {CFrameId::kFontSize, "12.5", &CVLParams::fontSize, 12.5f},
        {CFrameId::kShadowOffsetX, "abc", &CVLParams::shadowOffsetX, 0.0f},
        {CFrameId::kShadowOffsetX, "2000", &CVLParams::shadowOffsetX, 1000.0f},
        {CFrameId::kShadow2OffsetY, "-2000", &CVLParams::shadow2OffsetY, -1000.0f},
        {CFrameId::kAspect, "0", &CVLParams::aspect, 0.1f},
        {CFrameId::kAspect, "50", &CVLParams::aspect, 10.0f},
        {CFrameId::kLineSpacing, "-250", &CVLParams::lineSpacing, -250.0f},
        {CFrameId::kRotation, "725.5", &CVLParams::rotation, 725.5f},
    };
    // One dialog serves the whole table, so each row starts from the record the row before it
    // left. After "1200" has stored 800, "-5" must bring the size down to 0.
    for (const Case& c : cases) {
        Type(c.id, QString::fromLatin1(c.typed));
        // Exact comparison of floats works because each expected value is either the limit itself
        // or a number a float holds exactly, such as 12.5.
        EXPECT_EQ(Params().*c.field, c.expected) << c.id << " " << c.typed;
        // The field is not rewritten with the clamped value: after "1200" the record holds 800 and
        // the edit still reads 1200.
        EXPECT_EQ(Edit(c.id)->text(), QString::fromLatin1(c.typed));
    }
    // Whole-number fields follow the same lenient reading, so the digits before the first letter
    // count.
    Type(CFrameId::kMarginLeft, QStringLiteral("12abc"));
    EXPECT_EQ(Params().marginLeft, 12);
}

TEST_F(BindingTest, EveryEditRendersAtOnce)
{
    EXPECT_FALSE(Image()) << "an empty text makes no image";
    EXPECT_FALSE(Button(CFrameId::kSaveImage)->isEnabled());
    TypeText(QStringLiteral("Hello"));
    ASSERT_TRUE(Image());
    EXPECT_TRUE(Button(CFrameId::kSaveImage)->isEnabled());
    // The width with untouched margins is the base for the comparisons that follow.
    const int width = Image()->Width();

    Type(CFrameId::kMarginLeft, QStringLiteral("30"));
    // A margin counts pixel for pixel in the image width.
    EXPECT_EQ(Image()->Width(), width + 30);
    Type(CFrameId::kFontSize, QStringLiteral("64"));
    // The margin of 30 is still set, so only growth beyond it can come from the larger letters.
    EXPECT_GT(Image()->Width(), width + 30);
    Choose(CFrameId::kDirection, 1);
    EXPECT_GT(Image()->Height(), Image()->Width()) << "vertical writing stands the word up";

    TypeText(QString());
    // Emptying the text drops the image instead of leaving the last one in place, and saving is
    // switched off with it.
    EXPECT_FALSE(Image());
    EXPECT_FALSE(Button(CFrameId::kSaveImage)->isEnabled());
}

TEST_F(BindingTest, LoadedRecordsAreShownAsTheFieldsWriteThem)
{
    CVLParams record;
    // This width is not an item of the outline list, whereas 1.75 below is one. The pair covers a
    // value the list cannot show and a value it can.
    record.outlineWidth = 3.0f;
    record.outline2Width = 1.75f;
    record.fontName = u"No Such Family";
    record.aspect = 1.23456f;
    record.direction = CVLParams::kVertical;
    record.rotation = 12.345f;
    record.marginTop = -7;
    record.bold = 1;
    record.alignment = 2;
    // The record goes through the store, so the checks cover writing, reading and filling the
    // controls together.
    ASSERT_TRUE(SaveProfile(store, record, u"p"));
    ASSERT_TRUE(dialog->LoadProfile(u"p"));

    // Filling the controls must not write back to the record. The list falls to 0.5 for a width it
    // does not hold, and a write at that moment would replace the stored 3.0.
    EXPECT_EQ(Combo(CFrameId::kOutlineWidth)->currentText(), "0.5");
    EXPECT_EQ(Params().outlineWidth, 3.0f) << "the record keeps its width until the user picks one";
    EXPECT_EQ(Combo(CFrameId::kOutline2Width)->currentText(), "1.75");
    // Index -1 means no item is selected, so a family that is not installed is not swapped for
    // some other entry of the list.
    EXPECT_EQ(Combo(CFrameId::kFont)->currentIndex(), -1);
    EXPECT_EQ(Params().fontName, u"No Such Family");
    EXPECT_EQ(Edit(CFrameId::kAspect)->text(), "1.235");
    // Three decimals are only how the field shows the aspect. The record keeps the full value, so
    // loading and saving a profile does not wear it down.
    EXPECT_EQ(Params().aspect, 1.23456f);
    // As a float, 12.345 lies slightly above its decimal value, which is why two decimals round up
    // to 12.35.
    EXPECT_EQ(Edit(CFrameId::kRotation)->text(), "12.35");
    EXPECT_EQ(Edit(CFrameId::kMarginTop)->text(), "-7");
    EXPECT_EQ(Edit(CFrameId::kFontSize)->text(), "32.0");
    EXPECT_TRUE(Button(CFrameId::kBold)->isChecked());
    EXPECT_TRUE(Button(CFrameId::kAlignFar)->isChecked());
    EXPECT_FALSE(Button(CFrameId::kAlignNear)->isChecked());
    EXPECT_EQ(Combo(CFrameId::kDirection)->currentIndex(), 1);
    // Vertical writing turns the alignment names from left and right into top and bottom, and
    // loading the record has to relabel the buttons as well.
    EXPECT_EQ(Button(CFrameId::kAlignNear)->toolTip(), "上揃え");
    EXPECT_EQ(Button(CFrameId::kAlignCentre)->toolTip(), "中央揃え");
    EXPECT_EQ(Button(CFrameId::kAlignFar)->toolTip(), "下揃え");
    // Loading a profile whose font is missing raises no message.
    EXPECT_TRUE(prompts.messages.isEmpty());

    // A pick by the user does reach the record, even though loading left the width of 3.0 alone.
    Choose(CFrameId::kOutlineWidth, 4);
    EXPECT_EQ(Params().outlineWidth, 1.5f);
    // Changing the direction by hand relabels the buttons just as loading does.
    Choose(CFrameId::kDirection, 0);
    EXPECT_EQ(Button(CFrameId::kAlignNear)->toolTip(), "左揃え");
}

TEST_F(BindingTest, TheFontListHoldsWhatRendersAndSelectsByExactName)
{
    // The cast is checked because the lookup and refresh used below belong to CFontComboBox and
    // not to a plain combo box.
    auto* fonts = qobject_cast<CFontComboBox*>(Combo(CFrameId::kFont));
    ASSERT_NE(fonts, nullptr);
    // The position is looked up by name because it depends on which fonts are installed.
    const int ipa = fonts->FindFamilyIndex(QStringLiteral("IPAGothic"));
    ASSERT_GE(ipa, 0) << "the test fonts are listed";
    EXPECT_EQ(fonts->FindFamilyIndex(QStringLiteral("ipagothic")), -1) << "names are compared with their case";
    Choose(CFrameId::kFont, ipa);
    EXPECT_EQ(Params().fontName, u"IPAGothic");
    // Reading the list again may rebuild its items, so the selection has to be found again by
    // name.
    fonts->Refresh();
    EXPECT_EQ(fonts->GetSelectedFamilyName(), "IPAGothic") << "opening the list keeps the choice";
}

// What the font box shows: the selected family, or the text it shows with nothing selected.
QString Shown(const QComboBox& fonts)
{
    // With nothing selected the box has no current item to read, and the family in use appears
    // only in the placeholder.
    return fonts.currentIndex() >= 0 ? fonts.currentText() : fonts.placeholderText();
}

// One family name in the record and what the box must make of it. The record's name is UTF-16 and
// the shown text is UTF-8, so the test converts the latter before comparing.
struct CFontBoxCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char16_t* family;
    const char* shown;
    bool selected;  // an item of the list is selected
};

// Joins the dialog fixture with a parameter, so each family is tried on a newly built dialog.
class FontBoxTest : public FrameDialogTest, public ::testing::WithParamInterface<CFontBoxCase> {};

TEST_P(FontBoxTest, ShowsTheFamilyUsedAndKeepsTheRecordsFamily)
{
    const CFontBoxCase& c = GetParam();
    auto* fonts = qobject_cast<CFontComboBox*>(Combo(CFrameId::kFont));
    ASSERT_NE(fonts, nullptr);
    // The name is put straight into the record and the controls are then filled from it, which
    // leaves the profile store out of this test.
    Params().fontName = c.family;
    dialog->UpdateControlsFromParams();
    // The first pass ends by reading the list again, so the second pass repeats the checks on the
    // refreshed list. The refresh must change neither the text, nor the selection, nor the record.
    for (const char* when : {"shown", "after the list was read again"}) {
        EXPECT_EQ(Shown(*fonts), QString::fromUtf8(c.shown)) << when;
        EXPECT_EQ(fonts->currentIndex() >= 0, c.selected) << when;
        EXPECT_EQ(Params().fontName, c.family) << when;
        fonts->Refresh();
    }
    // Picking a family replaces the substitute's text with the choice.
    Choose(CFrameId::kFont, fonts->FindFamilyIndex(QStringLiteral("IPAGothic")));
    EXPECT_EQ(Shown(*fonts), "IPAGothic");
    EXPECT_EQ(Params().fontName, u"IPAGothic");
}

// The arrow joins the family asked for to the one drawn in its place, and an empty name shows the
// substitute alone. The localized name has no arrow, so no substitute is used, yet nothing is
// selected, since items match by exact name.
INSTANTIATE_TEST_SUITE_P(
    Families, FontBoxTest,
    ::testing::Values(CFontBoxCase{"BuiltInDefault", u"メイリオ", "メイリオ → DejaVu Sans", false},
                      CFontBoxCase{"Missing", u"No Such Family", "No Such Family → DejaVu Sans", false},
                      CFontBoxCase{"Empty", u"", "DejaVu Sans", false},
                      CFontBoxCase{"Installed", u"DejaVu Serif", "DejaVu Serif", true},
                      CFontBoxCase{"LocalizedName", u"IPAゴシック", "IPAゴシック", false}),
    [](const ::testing::TestParamInfo<CFontBoxCase>& info) { return std::string(info.param.name); });

TEST_F(BindingTest, ANewRecordStartsWithTheFamilyUsedAndStoredValuesStayAsTheyAre)
{
    // The fixture's store is new: the record starts with the family that stands in for the
    // built-in default, which the test fonts lack.
    EXPECT_EQ(CVLParams().fontName, u"メイリオ");
    // The substitute is written into a new record, so the box selects a real item here. With
    // stored values, further down, it shows the arrow text.
    EXPECT_EQ(Params().fontName, u"DejaVu Sans");
    EXPECT_EQ(Shown(*Combo(CFrameId::kFont)), "DejaVu Sans");
    EXPECT_GE(Combo(CFrameId::kFont)->currentIndex(), 0);

    // With last-exit values stored, the record starts from the defaults as always, and opening
    // the dialog and leaving it again does not rewrite the stored family.
    CVLParams last;
    ASSERT_TRUE(SaveLastExitValues(store, last, u""));
    // This second dialog is built on the same store after the values were saved, whereas the
    // fixture's dialog started before there were any.
    auto again = std::make_unique<CVitrelleFrameDialog>(CEditorContext{&store, &prompts, &background});
    again->InitDialog();
    EXPECT_EQ(again->Params().fontName, u"メイリオ");
    auto* fonts = qobject_cast<QComboBox*>(again->Control(CFrameId::kFont));
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(Shown(*fonts), "メイリオ → DejaVu Sans");
    // Leaving the dialog writes its record, not the text in the font box, so the substitute must
    // not get into the store.
    again->SaveLastExitValues();
    CVLParams read;
    std::u16string name;
    ASSERT_TRUE(ReadLastExitValues(store, read, name));
    EXPECT_EQ(read.fontName, u"メイリオ");
}

TEST_F(BindingTest, StylesStackTheirGroupsAndLabelTheirTransparency)
{
    Choose(CFrameId::kStyle, 1);
    // isHidden() tells whether the control itself was hidden. isVisible() would also be false for
    // a shown control as long as its window is not on the screen.
    EXPECT_FALSE(dialog->Control(CFrameId::kOutlineWidth)->isHidden()) << "outline styles show the width list";
    EXPECT_TRUE(dialog->Control(CFrameId::kOutlineWidth)->isEnabled());

    Choose(CFrameId::kStyle, 3);
    EXPECT_EQ(Params().style, 3);
    // Hidden controls are disabled as well, so both states are checked for each member of the
    // group.
    for (int id : kOutlineGroup) {
        EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
        EXPECT_TRUE(dialog->Control(id)->isHidden()) << id;
    }
    // The shadow group moves up directly below the text group.
    int textBottom = 0;
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first free row.
    // If the lowest text control ends at row 99 and the gap is 8, the shadow group must start at
    // 108.
    for (int id : kTextGroup)
        textBottom = std::max(textBottom, dialog->Control(id)->geometry().bottom() + 1);
    int shadowTop = INT_MAX;
    for (int id : kShadowGroup)
        shadowTop = std::min(shadowTop, dialog->Control(id)->geometry().top());
    EXPECT_EQ(shadowTop, textBottom + dialog->GroupGap());
    // The first check ties the label to the record's flag and the next one fixes the actual text.
    // Together they require the flag to be set for this style.
    EXPECT_EQ(Label(CFrameId::kShadowAlphaLabel)->text(), Params().shadowAlphaAllowed ? "(透過○)" : "(透過×)");
    EXPECT_EQ(Label(CFrameId::kShadowAlphaLabel)->text(), "(透過○)");
    EXPECT_EQ(Label(CFrameId::kTextAlphaLabel)->text(), "(透過×)");

    // Going back to style 0 allows translucent text again and hides the shadow group, so both the
    // label and the layout follow a change in either direction.
    Choose(CFrameId::kStyle, 0);
    EXPECT_EQ(Label(CFrameId::kTextAlphaLabel)->text(), "(透過○)");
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
    // The first argument tells whether the drag has ended. While it is false, only the margin
    // fields change.
    emit dialog->PreviewControl()->edgeDrag(false, deltas);
    EXPECT_EQ(Edit(CFrameId::kMarginLeft)->text(), "5");
    EXPECT_EQ(Edit(CFrameId::kMarginBottom)->text(), "-2");
    EXPECT_EQ(Params().marginLeft, 0) << "the record waits for the end of the drag";
    EXPECT_EQ(Image()->Width(), width);

    // The deltas count from the start of the drag, not from the last signal: 5 followed by 8 must
    // give a margin of 8, not 13.
    deltas.left = 8;
    emit dialog->PreviewControl()->edgeDrag(true, deltas);
    EXPECT_EQ(Params().marginLeft, 8);
    EXPECT_EQ(Params().marginBottom, -2);
    EXPECT_EQ(Edit(CFrameId::kMarginLeft)->text(), "8");
    EXPECT_EQ(Image()->Width(), width + 8);

    // A stored margin at the end of its range saturates instead of wrapping round.
    Params().marginRight = 2147483647;
    // The deltas are cleared first because the record now holds the margins of the finished drag.
    // A left delta of 8 kept here would be added again and make 16.
    deltas = {};
    deltas.right = 5;
    emit dialog->PreviewControl()->edgeDrag(true, deltas);
    EXPECT_EQ(Params().marginRight, 2147483647);
    EXPECT_EQ(Edit(CFrameId::kMarginRight)->text(), "2147483647");
}

TEST_F(BindingTest, LetterSpacingIsEditedInTheMoreSettingsWindowAndFollowsProfiles)
{
    QWidget* window = dialog->MoreSettingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "the template's dialog looks as it always did";
    Button(CFrameId::kMoreSettings)->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Edit(CFrameId::kLetterSpacing)->text(), "0");

    // Letter spacing needs several letters to show, and four letters have three gaps between them.
    TypeText("ABCD");
    const int plain = Image()->Width();
    // The unit is a thousandth of an em, so 500 is half an em. At one pixel per point that is 16
    // for each gap and 48 in all, which leaves some slack above the 40 tested.
    Type(CFrameId::kLetterSpacing, "500");
    EXPECT_EQ(Params().extra.letterSpacing, 500);
    EXPECT_GT(Image()->Width(), plain + 40) << "three gaps of half an em at 32 pt";
    // Out-of-range input is stored as the nearer limit, and this field has a negative lower limit,
    // unlike the blur and wrap fields, which stop at 0.
    Type(CFrameId::kLetterSpacing, "20000");
    EXPECT_EQ(Params().extra.letterSpacing, CVLExtraParams::kMaxLetterSpacing);
    Type(CFrameId::kLetterSpacing, "-5000");
    EXPECT_EQ(Params().extra.letterSpacing, CVLExtraParams::kMinLetterSpacing);

    CVLParams record;
    record.extra.letterSpacing = 250;
    ASSERT_TRUE(SaveProfile(store, record, u"spaced"));
    // The field still reads "-5000" from the last edit, so showing 250 proves that loading refills
    // the More Settings window too.
    ASSERT_TRUE(dialog->LoadProfile(u"spaced"));
    EXPECT_EQ(Edit(CFrameId::kLetterSpacing)->text(), "250");
    EXPECT_EQ(Params().extra.letterSpacing, 250);

    Button(CFrameId::kMoreSettingsClose)->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(BindingTest, SoftShadowsAndTheGlowAreEditedInTheMoreSettingsWindowAndFollowProfiles)
{
    for (int id : {CFrameId::kShadowBlur, CFrameId::kShadow2Blur, CFrameId::kGlowRadius})
        EXPECT_EQ(Edit(id)->text(), "0") << id;
    TypeText("Ab");
    // The style comes first so that a shadow is drawn at all. Without one, the blur could not
    // change the width measured below.
    Choose(CFrameId::kStyle, CVLParams::kShadow2);
    const int hard = Image()->Width();
    Type(CFrameId::kShadowBlur, "10");
    EXPECT_EQ(Params().extra.shadowBlur, 10);
    EXPECT_GT(Image()->Width(), hard + 10) << "the canvas grows by the blur's reach";
    Type(CFrameId::kShadow2Blur, "5000");
    EXPECT_EQ(Params().extra.shadow2Blur, CVLExtraParams::kMaxBlurRadius);
    // A negative radius is stored as 0, which is also the value that leaves a shadow hard.
    Type(CFrameId::kShadow2Blur, "-3");
    EXPECT_EQ(Params().extra.shadow2Blur, 0);
    Type(CFrameId::kGlowRadius, "4");
    EXPECT_EQ(Params().extra.glowRadius, 4);

    CVLParams record;
    record.SetStyle(CVLParams::kShadow);
    // The first and second blur get different values, so a mix-up of the two fields in the store
    // or in the dialog would show.
    record.extra.shadowBlur = 7;
    record.extra.shadow2Blur = 9;
    record.extra.glowColor = 0x80FF8000;
    record.extra.glowRadius = 12;
    ASSERT_TRUE(SaveProfile(store, record, u"soft"));
    // The same record is saved again with default extras. Loading "hard" after "soft" then proves
    // that a profile resets the extras and does not leave the previous ones standing.
    record.extra = CVLExtraParams();
    ASSERT_TRUE(SaveProfile(store, record, u"hard"));
    ASSERT_TRUE(dialog->LoadProfile(u"soft"));
    EXPECT_EQ(Edit(CFrameId::kShadowBlur)->text(), "7");
    EXPECT_EQ(Edit(CFrameId::kShadow2Blur)->text(), "9");
    EXPECT_EQ(Edit(CFrameId::kGlowRadius)->text(), "12");
    EXPECT_EQ(Params().extra.glowColor, 0x80FF8000u);
    ASSERT_TRUE(dialog->LoadProfile(u"hard"));
    for (int id : {CFrameId::kShadowBlur, CFrameId::kShadow2Blur, CFrameId::kGlowRadius})
        EXPECT_EQ(Edit(id)->text(), "0") << id;
    EXPECT_TRUE(Params().extra.IsDefault());
}

TEST_F(BindingTest, WrappingIsEditedInTheMoreSettingsWindowAndFollowsProfiles)
{
    ASSERT_NE(Combo(CFrameId::kWrapMode), nullptr);
    EXPECT_EQ(Edit(CFrameId::kWrapWidth)->text(), "0");
    EXPECT_EQ(Combo(CFrameId::kWrapMode)->count(), 2);
    EXPECT_EQ(Combo(CFrameId::kWrapMode)->currentIndex(), CVLExtraParams::kWrapWord);

    // A short word followed by one too long for the wrap width makes the two wrap modes break the
    // line at different places.
    TypeText("aa bbbbbbbbbbbbbbbbbbbb");
    const int oneLine = Image()->Height();
    Type(CFrameId::kWrapWidth, "200");
    EXPECT_EQ(Params().extra.wrapWidth, 200);
    // The image is kept because the next choice renders a new one, and the two are compared below.
    const auto wordBreaks = Image();
    // Word mode breaks after "aa" and then has to split the long word as well, which makes at
    // least three lines and hence more than twice the height of one.
    EXPECT_GT(wordBreaks->Height(), oneLine * 2) << "the long word did not wrap onto lines of its own";
    // The image may be a few pixels wider than the wrap width, and the test allows 8 for that.
    EXPECT_LE(Image()->Width(), 200 + 8);
    Choose(CFrameId::kWrapMode, CVLExtraParams::kWrapChar);
    EXPECT_EQ(Params().extra.wrapMode, CVLExtraParams::kWrapChar);
    // Pixels are compared, not heights, because both modes may end up with the same number of
    // lines.
    EXPECT_TRUE(Image()->StraightPixels() != wordBreaks->StraightPixels()) << "breaking anywhere fills the first line";
    // A negative width is stored as 0, and 0 turns wrapping off, so the image is one line high
    // again even with character wrapping still chosen.
    Type(CFrameId::kWrapWidth, "-40");
    EXPECT_EQ(Params().extra.wrapWidth, 0);
    EXPECT_EQ(Image()->Height(), oneLine);

    CVLParams record;
    record.extra.wrapWidth = 320;
    record.extra.wrapMode = CVLExtraParams::kWrapChar;
    ASSERT_TRUE(SaveProfile(store, record, u"narrow"));
    record.extra = CVLExtraParams();
    ASSERT_TRUE(SaveProfile(store, record, u"default"));
    ASSERT_TRUE(dialog->LoadProfile(u"narrow"));
    EXPECT_EQ(Edit(CFrameId::kWrapWidth)->text(), "320");
    EXPECT_EQ(Combo(CFrameId::kWrapMode)->currentIndex(), CVLExtraParams::kWrapChar);
    // Loaded after "narrow", this profile has to bring back both the zero width and the word mode.
    ASSERT_TRUE(dialog->LoadProfile(u"default"));
    EXPECT_EQ(Edit(CFrameId::kWrapWidth)->text(), "0");
    EXPECT_EQ(Combo(CFrameId::kWrapMode)->currentIndex(), CVLExtraParams::kWrapWord);
}

TEST_F(BindingTest, TheFixedCanvasIsEditedInTheMoreSettingsWindowAndSaysWhenTooSmall)
{
    ASSERT_NE(Combo(CFrameId::kPlace), nullptr);
    ASSERT_NE(Combo(CFrameId::kFit), nullptr);
    EXPECT_EQ(Edit(CFrameId::kCanvasWidth)->text(), "0");
    EXPECT_EQ(Edit(CFrameId::kCanvasHeight)->text(), "0");
    EXPECT_EQ(Combo(CFrameId::kPlace)->count(), 9);
    EXPECT_EQ(Combo(CFrameId::kPlace)->currentIndex(), CVLExtraParams::kCentre);
    EXPECT_EQ(Combo(CFrameId::kFit)->currentIndex(), CVLExtraParams::kFitNone);

    TypeText("ABCDEFGH");
    // Collects each change of the render problem, so the test can count the signals as well as
    // read the current text.
    QStringList problems;
    QObject::connect(dialog.get(), &CVitrelleFrameDialog::renderProblemChanged,
                     [&](const QString& problem) { problems << problem; });
    Type(CFrameId::kCanvasWidth, "400");
    Type(CFrameId::kCanvasHeight, "150");
    EXPECT_EQ(Params().extra.canvasWidth, 400);
    EXPECT_EQ(Params().extra.canvasHeight, 150);
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(Image()->Width(), 400);
    EXPECT_EQ(Image()->Height(), 150);
    Choose(CFrameId::kPlace, CVLExtraParams::kBottomRight);
    EXPECT_EQ(Params().extra.place, CVLExtraParams::kBottomRight);
    // The text sits at the bottom right, so two neighbouring pixels in the opposite corner must
    // have the same colour.
    EXPECT_EQ(Image()->GetPixel(1, 1), Image()->GetPixel(0, 0)) << "the top-left corner is bare canvas";

    // With no fitting chosen, text wider than the canvas gives no image at all, not a cut-off one.
    // The problem text must name the canvas size, 100×150.
    Type(CFrameId::kCanvasWidth, "100");
    EXPECT_EQ(Image(), nullptr);
    EXPECT_TRUE(dialog->RenderProblem().contains("×150") && dialog->RenderProblem().contains("100×150"))
        << dialog->RenderProblem().toStdString();
    // Typing 400 and then 150 reported nothing, so this one signal comes from narrowing the
    // canvas. Clearing the problem below counts as a change too and makes two.
    ASSERT_EQ(problems.size(), 1);
    Choose(CFrameId::kFit, CVLExtraParams::kFitShrink);
    EXPECT_EQ(Params().extra.fit, CVLExtraParams::kFitShrink);
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(Image()->Width(), 100);
    EXPECT_TRUE(dialog->RenderProblem().isEmpty());
    EXPECT_EQ(problems.size(), 2);

    CVLParams record;
    record.extra.canvasWidth = 1280;
    record.extra.canvasHeight = 720;
    record.extra.place = CVLExtraParams::kTopLeft;
    record.extra.fit = CVLExtraParams::kFitShrink;
    ASSERT_TRUE(SaveProfile(store, record, u"thumb"));
    ASSERT_TRUE(dialog->LoadProfile(u"thumb"));
    EXPECT_EQ(Edit(CFrameId::kCanvasWidth)->text(), "1280");
    EXPECT_EQ(Edit(CFrameId::kCanvasHeight)->text(), "720");
    EXPECT_EQ(Combo(CFrameId::kPlace)->currentIndex(), CVLExtraParams::kTopLeft);
    EXPECT_EQ(Combo(CFrameId::kFit)->currentIndex(), CVLExtraParams::kFitShrink);
}

TEST_F(BindingTest, TheOutlineJoinsAreChosenInTheMoreSettingsWindow)
{
    ASSERT_NE(Combo(CFrameId::kOutlineJoin), nullptr);
    ASSERT_NE(Combo(CFrameId::kOutline2Join), nullptr);
    for (const int id : {CFrameId::kOutlineJoin, CFrameId::kOutline2Join}) {
        EXPECT_EQ(Combo(id)->count(), 2) << id;
        EXPECT_EQ(Combo(id)->currentIndex(), CVLExtraParams::kJoinSquare) << id;
    }

    TypeText("O");
    // This style draws both outlines, so a change of either join can be seen in the pixels.
    Choose(CFrameId::kStyle, CVLParams::kOutline2);
    ASSERT_NE(Image(), nullptr);
    const auto square = Image()->StraightPixels();
    Choose(CFrameId::kOutlineJoin, CVLExtraParams::kJoinRound);
    EXPECT_EQ(Params().extra.outlineJoin, CVLExtraParams::kJoinRound);
    ASSERT_NE(Image(), nullptr);
    const auto round = Image()->StraightPixels();
    EXPECT_TRUE(round != square) << "the round join draws another outline";
    Choose(CFrameId::kOutline2Join, CVLExtraParams::kJoinRound);
    EXPECT_EQ(Params().extra.outline2Join, CVLExtraParams::kJoinRound);
    ASSERT_NE(Image(), nullptr);
    // The comparison is with the picture taken after the first join changed, so the difference can
    // only come from the second.
    EXPECT_TRUE(Image()->StraightPixels() != round);

    CVLParams record;
    // Only the second join is set. Loading must therefore put the first one back to square,
    // although the dialog had it on round.
    record.extra.outline2Join = CVLExtraParams::kJoinRound;
    ASSERT_TRUE(SaveProfile(store, record, u"round2"));
    ASSERT_TRUE(dialog->LoadProfile(u"round2"));
    EXPECT_EQ(Combo(CFrameId::kOutlineJoin)->currentIndex(), CVLExtraParams::kJoinSquare);
    EXPECT_EQ(Combo(CFrameId::kOutline2Join)->currentIndex(), CVLExtraParams::kJoinRound);
}

TEST_F(BindingTest, TateChuYokoAndMarkupAreEditedInTheMoreSettingsWindowAndFollowProfiles)
{
    ASSERT_NE(Edit(CFrameId::kTcyDigits), nullptr);
    ASSERT_NE(Button(CFrameId::kMarkup), nullptr);
    EXPECT_EQ(Edit(CFrameId::kTcyDigits)->text(), "0");
    EXPECT_FALSE(Button(CFrameId::kMarkup)->isChecked());

    // The direction is set before the first picture is taken, so the change seen afterwards comes
    // from the digit setting alone.
    Choose(CFrameId::kDirection, CVLParams::kVertical);
    TypeText(QString::fromUtf8("平成31年"));
    const auto before = Image()->StraightPixels();
    // With a limit of 2 the digits of "31" share one cell instead of standing one below the other.
    Type(CFrameId::kTcyDigits, "2");
    EXPECT_EQ(Params().extra.tcyDigits, 2);
    EXPECT_TRUE(Image()->StraightPixels() != before) << "the digits stand across one cell";
    Type(CFrameId::kTcyDigits, "9");
    EXPECT_EQ(Params().extra.tcyDigits, CVLExtraParams::kMaxTcyDigits);

    // Back to horizontal writing, so that the width reflects how many characters are drawn.
    Choose(CFrameId::kDirection, CVLParams::kHorizontal);
    TypeText("<b>ab</b>");
    const int literal = Image()->Width();
    Button(CFrameId::kMarkup)->click();
    EXPECT_EQ(Params().extra.markup, 1);
    ASSERT_NE(Image(), nullptr);
    // Seven of the nine characters are tags. Once they are read as markup only "ab" is left, which
    // takes less than half the width.
    EXPECT_LT(Image()->Width(), literal / 2) << "the tags are markup, not text";
    EXPECT_TRUE(dialog->RenderProblem().isEmpty());

    // Unfinished markup: the last good image stays and the problem names its place.
    const auto good = Image();
    TypeText("<b>ab</b>\n<span>cd");
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(Image()->StraightPixels(), good->StraightPixels());
    // The tag left open is on the second line, and the message must give that line number along
    // with the tag.
    EXPECT_TRUE(dialog->RenderProblem().contains("2") && dialog->RenderProblem().contains("unclosed <span>"))
        << dialog->RenderProblem().toStdString();
    EXPECT_FALSE(Button(CFrameId::kSaveImage)->isEnabled()) << "the image shown is not the text's";
    TypeText("<b>ab</b>\n<span>cd</span>");
    // A render that took long runs off the interface thread: the problem is known once it is done.
    ASSERT_NE(Image(), nullptr);
    EXPECT_TRUE(dialog->RenderProblem().isEmpty());
    // The corrected text has two lines, so a taller image shows that the new text was rendered and
    // the old picture replaced.
    EXPECT_GT(Image()->Height(), good->Height());

    CVLParams record;
    record.extra.tcyDigits = 3;
    record.extra.markup = 1;
    ASSERT_TRUE(SaveProfile(store, record, u"marked"));
    record.extra = CVLExtraParams();
    ASSERT_TRUE(SaveProfile(store, record, u"plain"));
    // The two profiles are loaded in this order so that "plain" has to undo settings that are
    // really on.
    ASSERT_TRUE(dialog->LoadProfile(u"marked"));
    EXPECT_EQ(Edit(CFrameId::kTcyDigits)->text(), "3");
    EXPECT_TRUE(Button(CFrameId::kMarkup)->isChecked());
    ASSERT_TRUE(dialog->LoadProfile(u"plain"));
    EXPECT_EQ(Edit(CFrameId::kTcyDigits)->text(), "0");
    EXPECT_FALSE(Button(CFrameId::kMarkup)->isChecked());
    EXPECT_EQ(Params().extra.markup, 0);
}

TEST_F(BindingTest, ZoomAndBackgroundListsDriveThePreview)
{
    Choose(CFrameId::kZoom, 2);
    // The list starts at a zoom of 1, so the item at index 2 stands for 3.
    EXPECT_EQ(dialog->PreviewControl()->Zoom(), 3);
    Choose(CFrameId::kBackground, 3);
    EXPECT_EQ(background.BaseColor(), 0xFFB7625Eu);
    EXPECT_EQ(background.CellColor(), 0xFFB25D59u);
    // The signal carries a position in the zoom list, not a zoom factor or a step: 5 selects index
    // 5, whatever was chosen before.
    emit dialog->PreviewControl()->zoomChangedByWheel(5);
    EXPECT_EQ(Combo(CFrameId::kZoom)->currentIndex(), 5);
}

}  // namespace
}  // namespace vitrelle::test
