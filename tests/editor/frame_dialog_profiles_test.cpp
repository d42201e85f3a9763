// SPDX-License-Identifier: MIT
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

// Drives the profile name box and its load, save and delete buttons on a real dialog, then checks
// the outcome in the dialog's parameters, the settings store and the scripted prompts.
// ProfileControlsTest acts on the widgets directly, setting text, clicking and emitting the popup
// signals by hand, so it needs no shown window. ProfileBoxInUse builds on it with a shown, active
// dialog and simulated keys and mouse. Each of its tests starts with an edited font size of 50
// beside a stored profile "B" of size 20, so the size alone tells whether a load happened. Answers
// to questions have to be set before the click that asks.
class ProfileControlsTest : public FrameDialogTest {
protected:
    void SetName(const QString& name) { Combo(CFrameId::kProfileName)->setEditText(name); }
    QString Name() const { return Combo(CFrameId::kProfileName)->currentText(); }
    void Click(int id) { Button(id)->click(); }
    // The order is load, save, delete, and every expected array in these tests is read that way.
    std::array<bool, 3> Buttons() const
    {
        return {Button(CFrameId::kLoadProfile)->isEnabled(), Button(CFrameId::kSaveProfile)->isEnabled(),
                Button(CFrameId::kDeleteProfile)->isEnabled()};
    }
    // Opens the list, chooses the entry with this text and lets the posted name update run.
    void ChooseFromList(const QString& text)
    {
        // The box refills its items on this signal, so it has to come before findText; a profile
        // stored since the last opening would not be found otherwise.
        emit qobject_cast<CProfileComboBox*>(Combo(CFrameId::kProfileName))->aboutToShowPopup();
        const int index = Combo(CFrameId::kProfileName)->findText(text);
        // findText gives -1 for a missing entry. Stopping here keeps that from reaching
        // setCurrentIndex, where -1 means no selection.
        ASSERT_GE(index, 0) << text.toStdString();
        Combo(CFrameId::kProfileName)->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // helper emits it itself.
        emit Combo(CFrameId::kProfileName)->activated(index);
        QCoreApplication::processEvents();
    }
};

TEST_F(ProfileControlsTest, SaveLoadAndDeleteWithTheirQuestionsAndButtons)
{
    EXPECT_EQ(Buttons(), (std::array{false, false, false}));
    // The space and the slash are both escaped in the store, giving a%20b%2Fc, while the questions
    // further down show the name as typed.
    SetName(QStringLiteral("a b/c"));
    // The name is usable but nothing is stored under it yet, so there is something to save and
    // nothing to load or delete.
    EXPECT_EQ(Buttons(), (std::array{false, true, false}));

    Type(CFrameId::kFontSize, QStringLiteral("48"));
    Click(CFrameId::kSaveProfile);
    EXPECT_TRUE(store.GetBinary(kProfilesSection, u"a%20b%2Fc")) << "stored under the escaped name";
    EXPECT_EQ(Buttons(), (std::array{true, true, true})) << "load and delete are enabled at once";
    // A first save under a new name overwrites nothing and therefore asks nothing.
    EXPECT_TRUE(prompts.questions.isEmpty());

    // Saving over it asks; anything but Yes writes nothing.
    Type(CFrameId::kFontSize, QStringLiteral("20"));
    prompts.answers = {CPrompts::CAnswer::No};
    Click(CFrameId::kSaveProfile);
    EXPECT_EQ(prompts.questions.last(), "a b/cを上書きしますか？");
    // Loading is how the test looks at the stored record: the field was just set to 20, so a 48
    // can only come from the store.
    Click(CFrameId::kLoadProfile);
    EXPECT_EQ(Params().fontSize, 48.0f) << "the No kept the stored 48";
    // A load rewrites the field in the dialog's own format, hence "48.0" where "48" was typed.
    EXPECT_EQ(Edit(CFrameId::kFontSize)->text(), "48.0");

    prompts.answers = {CPrompts::CAnswer::Yes};
    Click(CFrameId::kDeleteProfile);
    EXPECT_EQ(prompts.questions.last(), "a b/cを削除しますか？");
    EXPECT_FALSE(ProfileExists(store, u"a b/c"));
    // Deleting also empties the name box, which takes all three buttons back to their state at the
    // start.
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(Buttons(), (std::array{false, false, false}));
}

TEST_F(ProfileControlsTest, RefusedNamesAndFailedLoadsSayWhy)
{
    // Each case puts a name in the box, presses one button and expects exactly one message.
    struct Case {
        QString name;
        int button;
        QString message;
    };
    // This value exists in the profiles section but is a string, so loading it fails although the
    // buttons treat the name as present.
    store.WriteString(kProfilesSection, u"text", std::u16string_view(u"not a record"));
    const std::vector<Case> cases = {
        {QString(), CFrameId::kSaveProfile, "設定名欄に入力してください。"},
        {QStringLiteral("(前回終了時の値)"), CFrameId::kSaveProfile, "(で始まる名前は使えません。"},
        {QStringLiteral("(前回終了時の値)"), CFrameId::kLoadProfile, "ロードできませんでした。"},
        {QStringLiteral("text"), CFrameId::kLoadProfile, "ロードできませんでした。"},
        // The store says why it refused the save.
        {QString(16384, QLatin1Char('n')), CFrameId::kSaveProfile,
         "セーブに失敗しました。\nthe name is too long for the settings store (16384 code units; at most 16383)"},
    };
    for (const Case& c : cases) {
        // Without this the list would still hold the previous case's message and the comparison
        // with a single message would fail.
        prompts.messages.clear();
        SetName(c.name);
        Button(c.button)->setEnabled(true);  // the message is the button's answer, enabled or not
        Click(c.button);
        EXPECT_EQ(prompts.messages, QStringList{c.message}) << c.name.toStdString();
    }
    SetName(QStringLiteral("text"));
    EXPECT_EQ(Buttons(), (std::array{true, true, true})) << "a value of another type still counts as existing";
    // The one value is the "text" written at the start, so none of the refused saves left anything
    // behind.
    EXPECT_EQ(store.EnumValues(kProfilesSection).size(), 1u);
}

TEST_F(ProfileControlsTest, TheListIsReadAtEveryOpeningAndKeepsTheTypedText)
{
    // Stored in the reverse of the expected order, so the check below sees the list's own ordering
    // and not the order of writing.
    SaveProfile(store, CVLParams(), u"beta");
    SaveProfile(store, CVLParams(), u"Alpha");
    SetName(QStringLiteral("typed"));
    emit qobject_cast<CProfileComboBox*>(Combo(CFrameId::kProfileName))->aboutToShowPopup();
    QStringList items;
    for (int i = 0; i < Combo(CFrameId::kProfileName)->count(); ++i)
        items << Combo(CFrameId::kProfileName)->itemText(i);
    // The last-exit entry comes first even though no last-exit values have been stored.
    EXPECT_EQ(items, (QStringList{"(前回終了時の値)", "Alpha", "beta"}));
    EXPECT_EQ(Name(), "typed");

    SaveProfile(store, CVLParams(), u"gamma");
    emit qobject_cast<CProfileComboBox*>(Combo(CFrameId::kProfileName))->aboutToShowPopup();
    // Four is the last-exit entry plus Alpha, beta and gamma.
    EXPECT_EQ(Combo(CFrameId::kProfileName)->count(), 4) << "a profile written meanwhile appears";
}

TEST_F(ProfileControlsTest, TheLastExitEntryRestoresSettingsAndName)
{
    // A typed 40 makes a difference visible if choosing the entry were to reset or replace the
    // parameters.
    Type(CFrameId::kFontSize, QStringLiteral("40"));
    ChooseFromList(QStringLiteral("(前回終了時の値)"));
    EXPECT_EQ(Params().fontSize, 40.0f) << "never exited: the parameters stay";
    EXPECT_EQ(Name(), "");
    // Choosing the entry from the list with nothing stored is silent, whereas the load button
    // answers the same name with a message.
    EXPECT_TRUE(prompts.messages.isEmpty());

    CVLParams last;
    last.fontSize = 66;
    SaveLastExitValues(store, last, u"the name");
    ChooseFromList(QStringLiteral("(前回終了時の値)"));
    EXPECT_EQ(Params().fontSize, 66.0f);
    EXPECT_EQ(Edit(CFrameId::kFontSize)->text(), "66.0");
    EXPECT_EQ(Name(), "the name") << "the posted update puts the stored name in the field";

    // And the dialog writes them when it goes away.
    SetName(QStringLiteral(" kept as typed "));
    Type(CFrameId::kFontSize, QStringLiteral("12"));
    dialog->SaveLastExitValues();
    CVLParams read;
    std::u16string name;
    // Reads the values back from the store into fresh variables, so the checks do not depend on
    // the dialog's own state.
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
    // Row 2 of the style box stands for kOutline2, so the control follows the loaded record as
    // well as the parameters.
    EXPECT_EQ(Combo(CFrameId::kStyle)->currentIndex(), 2);
    EXPECT_EQ(Name(), "縁取り");
    EXPECT_EQ(Buttons(), (std::array{true, true, true}));
}

// The name box used with the keyboard and the mouse on a shown, active dialog: only a pick from
// the list loads; typing, Enter, leaving the box and opening the list only change the buttons.
class ProfileBoxInUse : public ProfileControlsTest {
protected:
    // The base SetUp comes first because it creates the dialog. A failed assertion in here keeps
    // the test body from running, so each test can rely on the starting state of 50 edited and 20
    // stored.
    void SetUp() override
    {
        ProfileControlsTest::SetUp();
        CVLParams stored;
        stored.fontSize = 20;
        ASSERT_TRUE(SaveProfile(store, stored, u"B"));
        // Keyboard focus and popups need a window that is shown and active, which the base fixture
        // does not provide.
        dialog->show();
        Activate();
        // The edit the user is about to lose.
        Edit(CFrameId::kFontSize)->setFocus(Qt::MouseFocusReason);
        Edit(CFrameId::kFontSize)->selectAll();
        QTest::keyClicks(Edit(CFrameId::kFontSize), QStringLiteral("50"));
        // Confirms the keystrokes reached the parameters; otherwise a later check for 50 would say
        // nothing about loading.
        ASSERT_EQ(Params().fontSize, 50.0f);
    }

public:
    // The helpers from here on are public because the step functions in the table are not members
    // and reach them through a reference to the fixture.
    QComboBox* Box() const { return Combo(CFrameId::kProfileName); }
    // Opens the list with a click on the box's arrow.
    void OpenListWithMouse()
    {
        // Six pixels in from the right edge, at half height, lies over the arrow; the rest of an
        // editable box is the text field.
        QTest::mouseClick(Box(), Qt::LeftButton, {}, QPoint(Box()->width() - 6, Box()->height() / 2));
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
    }
    void OpenListWithKeys()
    {
        // F4 opens the list of the combo box that has the focus, so the focus is set first.
        Box()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Box(), Qt::Key_F4);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list is open";
    }
    void CloseListWithEscape()
    {
        // While the list is open its view takes the keys, so Escape is sent there and not to the
        // box.
        QTest::keyClick(Box()->view(), Qt::Key_Escape);
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "the list is closed";
        // The offscreen platform activates the list's own window; a desktop gives the dialog back.
        Activate();
    }
    void Activate()
    {
        dialog->activateWindow();
        // Activation arrives through the event loop. Focus changes made before it would not take
        // full effect, so the helper waits for it.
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
        // The clipboard carries text that keyClicks cannot type, such as the Japanese last-exit
        // entry.
        QGuiApplication::clipboard()->setText(text);
        Box()->setFocus(Qt::MouseFocusReason);
        Box()->lineEdit()->selectAll();
        QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    }
    void ClickButton(int id)
    {
        QTest::mouseClick(Button(id), Qt::LeftButton);
        // Lets updates posted by the click run before the caller checks anything.
        QCoreApplication::processEvents();
    }
};

// One way of using the box without picking from the list. The expected text also decides which
// buttons the test expects to be enabled.
struct BoxSequence {
    const char* name;
    std::function<void(ProfileBoxInUse&)> steps;
    QString text;  // the box's text afterwards
};

class ProfileBoxSequences : public ProfileBoxInUse, public ::testing::WithParamInterface<BoxSequence> {};

TEST_P(ProfileBoxSequences, TypingAListedNameNeverLoadsIt)
{
    GetParam().steps(*this);
    // A wrongly posted load or name update would run here, before the checks, and not slip past
    // them.
    QCoreApplication::processEvents();
    EXPECT_EQ(Params().fontSize, 50.0f) << "the edited settings stay";
    // "50" without a decimal shows that the field still holds the keystrokes; a load would have
    // rewritten it as "20.0".
    EXPECT_EQ(Edit(CFrameId::kFontSize)->text(), "50");
    EXPECT_EQ(Name(), GetParam().text) << "the box keeps what was typed";
    EXPECT_TRUE(prompts.messages.isEmpty());
    // The comparison is case-sensitive. "B" is stored, so all three buttons are on; "b" is not, so
    // only save is.
    const bool exists = GetParam().text == "B";
    EXPECT_EQ(Buttons(), (std::array{exists, true, exists}));
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileBoxSequences,
                         ::testing::Values(BoxSequence{"EnterOnAListedName",
                                                       [](ProfileBoxInUse& t) {
                                                           // Opening the list once fills the box with items, so
                                                           // the "B" typed afterwards equals a listed one.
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
                                                           // Here the name is typed before the list is filled,
                                                           // so it is the refill that must neither select the
                                                           // matching item nor replace the text.
                                                           t.TypeName(QStringLiteral("B"));
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                       },
                                                       QStringLiteral("B")},
                                           BoxSequence{"LeavingOnANameInOtherCase",
                                                       [](ProfileBoxInUse& t) {
                                                           t.OpenListWithMouse();
                                                           t.CloseListWithEscape();
                                                           // The text differs from the listed "B" only in case;
                                                           // it must neither be changed to "B" nor count as
                                                           // that profile.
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
    ClickButton(CFrameId::kSaveProfile);
    EXPECT_EQ(prompts.questions, QStringList{"Bを上書きしますか？"});
    EXPECT_EQ(Params().fontSize, 50.0f);
    CVLParams stored;
    // Reads the store directly: 50 means the edit was written, 20 would mean the profile had been
    // loaded before the save.
    ASSERT_TRUE(LoadProfile(store, stored, u"B"));
    EXPECT_EQ(stored.fontSize, 50.0f) << "the edit was saved, not the profile's old values";
}

TEST_F(ProfileBoxInUse, APastedLastExitEntryIsRefusedBySaveAndStaysInTheBox)
{
    CVLParams last;
    // 66 differs from the edited 50, so it would show if the pasted text were taken for a pick of
    // the last-exit entry.
    last.fontSize = 66;
    SaveLastExitValues(store, last, u"");
    OpenListWithMouse();
    CloseListWithEscape();
    PasteName(QString::fromStdU16String(std::u16string(kLastExitEntry)));
    ClickButton(CFrameId::kSaveProfile);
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
    // Both cases open the list by keyboard and differ only in how the entry is picked.
    OpenListWithKeys();
    QAbstractItemView* list = Box()->view();
    const int row = Box()->findText(QStringLiteral("B"));
    ASSERT_GE(row, 0);
    if (GetParam().withMouse) {
        // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        const QRect item = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        // Down only moves forward. It reaches "B" because that row comes after the last-exit entry
        // at the top.
        while (list->currentIndex().row() != row)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Params().fontSize, 20.0f) << "the profile was loaded";
    EXPECT_EQ(Edit(CFrameId::kFontSize)->text(), "20.0");
    EXPECT_EQ(Name(), "B");
    EXPECT_EQ(Buttons(), (std::array{true, true, true}));
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileListPick, ::testing::Values(PickCase{"Keys", false}, PickCase{"Mouse", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
