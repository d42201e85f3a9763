#include "frame_dialog_test_fixture.h"

#include "profile_combo_box.h"
#include "profile_store.h"

#include <QCoreApplication>

namespace vitrelle::test {
namespace {

class ProfileControlsTest : public FrameDialogTest {
protected:
    void SetName(const QString& name) { Combo(1070)->setEditText(name); }
    QString Name() const { return Combo(1070)->currentText(); }
    void Click(int id) { Button(id)->click(); }
    std::array<bool, 3> Buttons() const
    {
        return {Button(1076)->isEnabled(), Button(1073)->isEnabled(), Button(1074)->isEnabled()};
    }
    // Opens the list, chooses the entry with this text and lets the posted name update run.
    void ChooseFromList(const QString& text)
    {
        emit qobject_cast<CProfileComboBox*>(Combo(1070))->aboutToShowPopup();
        const int index = Combo(1070)->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        Combo(1070)->setCurrentIndex(index);
        emit Combo(1070)->activated(index);
        QCoreApplication::processEvents();
    }
};

TEST_F(ProfileControlsTest, SaveLoadAndDeleteWithTheirQuestionsAndButtons)
{
    EXPECT_EQ(Buttons(), (std::array{false, false, false}));
    SetName(QStringLiteral("a b/c"));
    EXPECT_EQ(Buttons(), (std::array{false, true, false}));

    Type(1075, QStringLiteral("48"));
    Click(1073);
    EXPECT_TRUE(store.GetBinary(kProfilesSection, u"a%20b%2Fc")) << "stored under the escaped name";
    EXPECT_EQ(Buttons(), (std::array{true, true, true})) << "load and delete are enabled at once";
    EXPECT_TRUE(prompts.questions.isEmpty());

    // Saving over it asks; anything but Yes writes nothing.
    Type(1075, QStringLiteral("20"));
    prompts.answers = {CPrompts::CAnswer::No};
    Click(1073);
    EXPECT_EQ(prompts.questions.last(), "a b/cを上書きしますか？");
    Click(1076);
    EXPECT_EQ(Params().fontSize, 48.0f) << "the No kept the stored 48";
    EXPECT_EQ(Edit(1075)->text(), "48.0");

    prompts.answers = {CPrompts::CAnswer::Yes};
    Click(1074);
    EXPECT_EQ(prompts.questions.last(), "a b/cを削除しますか？");
    EXPECT_FALSE(ProfileExists(store, u"a b/c"));
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(Buttons(), (std::array{false, false, false}));
}

TEST_F(ProfileControlsTest, RefusedNamesAndFailedLoadsSayWhy)
{
    struct Case {
        QString name;
        int button;
        QString message;
    };
    store.WriteString(kProfilesSection, u"text", std::u16string_view(u"not a record"));
    const std::vector<Case> cases = {
        {QString(), 1073, "設定名欄に入力してください。"},
        {QStringLiteral("(前回終了時の値)"), 1073, "(で始まる名前は使えません。"},
        {QStringLiteral("(前回終了時の値)"), 1076, "ロードできませんでした。"},
        {QStringLiteral("text"), 1076, "ロードできませんでした。"},
        // The store says why it refused the save.
        {QString(16384, QLatin1Char('n')), 1073,
         "セーブに失敗しました。\nthe name is too long for the settings store (16384 code units; at most 16383)"},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        SetName(c.name);
        Button(c.button)->setEnabled(true);  // the message is the button's answer, enabled or not
        Click(c.button);
        EXPECT_EQ(prompts.messages, QStringList{c.message}) << c.name.toStdString();
    }
    SetName(QStringLiteral("text"));
    EXPECT_EQ(Buttons(), (std::array{true, true, true})) << "a value of another type still counts as existing";
    EXPECT_EQ(store.EnumValues(kProfilesSection).size(), 1u);
}

TEST_F(ProfileControlsTest, TheListIsReadAtEveryOpeningAndKeepsTheTypedText)
{
    SaveProfile(store, CVLParams(), u"beta");
    SaveProfile(store, CVLParams(), u"Alpha");
    SetName(QStringLiteral("typed"));
    emit qobject_cast<CProfileComboBox*>(Combo(1070))->aboutToShowPopup();
    QStringList items;
    for (int i = 0; i < Combo(1070)->count(); ++i)
        items << Combo(1070)->itemText(i);
    EXPECT_EQ(items, (QStringList{"(前回終了時の値)", "Alpha", "beta"}));
    EXPECT_EQ(Name(), "typed");

    SaveProfile(store, CVLParams(), u"gamma");
    emit qobject_cast<CProfileComboBox*>(Combo(1070))->aboutToShowPopup();
    EXPECT_EQ(Combo(1070)->count(), 4) << "a profile written meanwhile appears";
}

TEST_F(ProfileControlsTest, TheLastExitEntryRestoresSettingsAndName)
{
    Type(1075, QStringLiteral("40"));
    ChooseFromList(QStringLiteral("(前回終了時の値)"));
    EXPECT_EQ(Params().fontSize, 40.0f) << "never exited: the parameters stay";
    EXPECT_EQ(Name(), "");
    EXPECT_TRUE(prompts.messages.isEmpty());

    CVLParams last;
    last.fontSize = 66;
    SaveLastExitValues(store, last, u"the name");
    ChooseFromList(QStringLiteral("(前回終了時の値)"));
    EXPECT_EQ(Params().fontSize, 66.0f);
    EXPECT_EQ(Edit(1075)->text(), "66.0");
    EXPECT_EQ(Name(), "the name") << "the posted update puts the stored name in the field";

    // And the dialog writes them when it goes away.
    SetName(QStringLiteral(" kept as typed "));
    Type(1075, QStringLiteral("12"));
    dialog->SaveLastExitValues();
    CVLParams read;
    std::u16string name;
    ASSERT_TRUE(ReadLastExitValues(store, read, name));
    EXPECT_EQ(read.fontSize, 12.0f);
    EXPECT_EQ(name, u" kept as typed ");
}

TEST_F(ProfileControlsTest, ChoosingAProfileLoadsIt)
{
    CVLParams stored;
    stored.SetStyle(CVLParams::kOutline2);
    stored.fontSize = 50;
    SaveProfile(store, stored, u"縁取り");
    ChooseFromList(QStringLiteral("縁取り"));
    EXPECT_EQ(Params().style, CVLParams::kOutline2);
    EXPECT_EQ(Combo(1013)->currentIndex(), 2);
    EXPECT_EQ(Name(), "縁取り");
    EXPECT_EQ(Buttons(), (std::array{true, true, true}));
}

}  // namespace
}  // namespace vitrelle::test
