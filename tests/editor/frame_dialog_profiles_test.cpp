#include "frame_dialog_test_fixture.h"

#include "profile_combo_box.h"
#include "profile_store.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QTest>

#include <functional>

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

// The name box used with the keyboard and the mouse on a shown, active dialog: only a pick from
// the list loads; typing, Enter, leaving the box and opening the list only change the buttons.
class ProfileBoxInUse : public ProfileControlsTest {
protected:
    void SetUp() override
    {
        ProfileControlsTest::SetUp();
        CVLParams stored;
        stored.fontSize = 20;
        ASSERT_TRUE(SaveProfile(store, stored, u"B"));
        dialog->show();
        Activate();
        // The edit the user is about to lose.
        Edit(1075)->setFocus(Qt::MouseFocusReason);
        Edit(1075)->selectAll();
        QTest::keyClicks(Edit(1075), QStringLiteral("50"));
        ASSERT_EQ(Params().fontSize, 50.0f);
    }

public:
    QComboBox* Box() const { return Combo(1070); }
    // Opens the list with a click on the box's arrow.
    void OpenListWithMouse()
    {
        QTest::mouseClick(Box(), Qt::LeftButton, {}, QPoint(Box()->width() - 6, Box()->height() / 2));
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
    }
    void OpenListWithKeys()
    {
        Box()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Box(), Qt::Key_F4);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
    }
    void CloseListWithEscape()
    {
        QTest::keyClick(Box()->view(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
        // The offscreen platform activates the list's own window; a desktop gives the dialog back.
        Activate();
    }
    void Activate()
    {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // Replaces the box's text by typing it (ASCII only).
    void TypeName(const QString& text)
    {
        Box()->setFocus(Qt::MouseFocusReason);
        Box()->lineEdit()->selectAll();
        QTest::keyClicks(Box(), text);
    }
    // Replaces the box's text by pasting it over everything with Ctrl+V.
    void PasteName(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        Box()->setFocus(Qt::MouseFocusReason);
        Box()->lineEdit()->selectAll();
        QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    }
    void ClickButton(int id)
    {
        QTest::mouseClick(Button(id), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

struct BoxSequence {
    const char* name;
    std::function<void(ProfileBoxInUse&)> steps;
    QString text;  // the box's text afterwards
};

class ProfileBoxSequences : public ProfileBoxInUse, public ::testing::WithParamInterface<BoxSequence> {};

TEST_P(ProfileBoxSequences, TypingAListedNameNeverLoadsIt)
{
    GetParam().steps(*this);
    QCoreApplication::processEvents();
    EXPECT_EQ(Params().fontSize, 50.0f) << "the edited settings stay";
    EXPECT_EQ(Edit(1075)->text(), "50");
    EXPECT_EQ(Name(), GetParam().text) << "the box keeps what was typed";
    EXPECT_TRUE(prompts.messages.isEmpty());
    const bool exists = GetParam().text == "B";
    EXPECT_EQ(Buttons(), (std::array{exists, true, exists}));
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileBoxSequences,
                         ::testing::Values(BoxSequence{"EnterOnAListedName",
                                                       [](ProfileBoxInUse& t) {
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                           t.TypeName(QStringLiteral("B"));
                                                           QTest::keyClick(t.Box(), Qt::Key_Return);
                                                       },
                                                       QStringLiteral("B")},
                                           BoxSequence{"LeavingTheBoxOnAListedName",
                                                       [](ProfileBoxInUse& t) {
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                           t.TypeName(QStringLiteral("B"));
                                                           QTest::keyClick(t.Box(), Qt::Key_Tab);
                                                       },
                                                       QStringLiteral("B")},
                                           BoxSequence{"OpeningTheListAndEscaping",
                                                       [](ProfileBoxInUse& t) {
                                                           t.TypeName(QStringLiteral("B"));
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                       },
                                                       QStringLiteral("B")},
                                           BoxSequence{"LeavingOnANameInOtherCase",
                                                       [](ProfileBoxInUse& t) {
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                           t.TypeName(QStringLiteral("b"));
                                                           QTest::keyClick(t.Box(), Qt::Key_Tab);
                                                       },
                                                       QStringLiteral("b")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileBoxInUse, SavingOverATypedNameSavesTheEditedSettings)
{
    OpenListWithMouse();
    CloseListWithEscape();
    TypeName(QStringLiteral("B"));
    prompts.answers = {CPrompts::CAnswer::Yes};
    ClickButton(1073);
    EXPECT_EQ(prompts.questions, QStringList{"Bを上書きしますか？"});
    EXPECT_EQ(Params().fontSize, 50.0f);
    CVLParams stored;
    ASSERT_TRUE(LoadProfile(store, stored, u"B"));
    EXPECT_EQ(stored.fontSize, 50.0f) << "the edit was saved, not the profile's old values";
}

TEST_F(ProfileBoxInUse, APastedLastExitEntryIsRefusedBySaveAndStaysInTheBox)
{
    CVLParams last;
    last.fontSize = 66;
    SaveLastExitValues(store, last, u"");
    OpenListWithMouse();
    CloseListWithEscape();
    PasteName(QString::fromStdU16String(std::u16string(kLastExitEntry)));
    ClickButton(1073);
    EXPECT_EQ(prompts.messages, QStringList{"(で始まる名前は使えません。"});
    EXPECT_EQ(Name(), QString::fromStdU16String(std::u16string(kLastExitEntry)));
    EXPECT_EQ(Params().fontSize, 50.0f);
}

struct PickCase {
    const char* name;
    bool withMouse;
};

class ProfileListPick : public ProfileBoxInUse, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ProfileListPick, ChoosingAnEntryFromTheListLoadsIt)
{
    OpenListWithKeys();
    QAbstractItemView* list = Box()->view();
    const int row = Box()->findText(QStringLiteral("B"));
    ASSERT_GE(row, 0);
    if (GetParam().withMouse) {
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        while (list->currentIndex().row() != row)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Params().fontSize, 20.0f) << "the profile was loaded";
    EXPECT_EQ(Edit(1075)->text(), "20.0");
    EXPECT_EQ(Name(), "B");
    EXPECT_EQ(Buttons(), (std::array{true, true, true}));
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileListPick, ::testing::Values(PickCase{"Keys", false}, PickCase{"Mouse", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
