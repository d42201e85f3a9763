// SPDX-License-Identifier: MIT
// The interface in Japanese and in English: every window's texts fit their controls, English
// shows no Japanese, and Tab reaches every control in reading order, each with a name.
#include "app/app_test_fixture.h"
#include "color_dialog_base.h"
#include "color_picker_ctrl.h"
#include "color_sample_ctrl.h"
#include "commands.h"
#include "color_dialog_templates.h"
#include "dialog_builder.h"
#include "gradient_stops_editor.h"
#include "lightness_picker_ctrl.h"
#include "main_frame.h"
#include "vl_color_sample_ctrl.h"
#include "x_color_sample_ctrl.h"
#include "ui_language.h"
#include "vitrelle_frame_dialog.h"
#include "vitrelle_view.h"
#include "vl_select_color_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vitrelle::test {
namespace {

// Checks the interface language from the choice made out of a list of locale names to the finished
// windows and the names given to screen readers. For the windows, each language is paired with
// each entry of kShownWindows; the fixture installs the language, starts the program, and the
// entry opens its window and passes it to the test's callback. Helpers such as ClippedTexts(),
// JapaneseTexts() and TabChain() walk the window's child widgets and return what they find, and
// the tests turn that into failures. The installed language is shared by the whole process, so it
// must be set before the texts are made and put back to Japanese afterwards.
struct CLanguageCase {
    const char* name;
    QStringList preferred;
    CUiLanguage expected;
};

// The first entry that is Japanese or English decides, and others are passed over: "de-DE",
// "ja-JP" gives Japanese, while "en-GB", "ja-JP" stops at English. If none matches, as with "C" or
// an empty list, the answer is English.
const CLanguageCase kLanguageCases[] = {
    {"Japanese", {QStringLiteral("ja-JP"), QStringLiteral("ja")}, CUiLanguage::Japanese},
    {"JapaneseWithUnderscore", {QStringLiteral("ja_JP")}, CUiLanguage::Japanese},
    {"AmericanEnglish", {QStringLiteral("en-US"), QStringLiteral("en")}, CUiLanguage::English},
    {"EnglishBeforeJapanese", {QStringLiteral("en-GB"), QStringLiteral("ja-JP")}, CUiLanguage::English},
    {"GermanThenJapanese", {QStringLiteral("de-DE"), QStringLiteral("ja-JP")}, CUiLanguage::Japanese},
    {"GermanOnly", {QStringLiteral("de-DE"), QStringLiteral("de")}, CUiLanguage::English},
    {"CLocale", {QStringLiteral("C")}, CUiLanguage::English},
    {"NothingKnown", {}, CUiLanguage::English},
};

class ChooseLanguage : public ::testing::TestWithParam<CLanguageCase> {};

TEST_P(ChooseLanguage, FirstSpokenLanguageWins)
{
    EXPECT_EQ(ChooseUiLanguage(GetParam().preferred), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ChooseLanguage, ::testing::ValuesIn(kLanguageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run by CTest with locale variables set (see tests/app/CMakeLists.txt) and the language the
// program must choose for them; skipped when run without.
TEST(SystemLanguage, FollowsTheLocaleVariables)
{
    const QString expected = qEnvironmentVariable("VITRELLE_EXPECTED_UI_LANGUAGE");
    if (expected.isEmpty())
        GTEST_SKIP() << "run by CTest with the locale variables";
    // The variable has to hold exactly "ja" or "en". On failure the message lists the languages Qt
    // reports for the system.
    EXPECT_EQ(SystemUiLanguage() == CUiLanguage::Japanese ? QStringLiteral("ja") : QStringLiteral("en"), expected)
        << QLocale::system().uiLanguages().join(QLatin1Char(',')).toStdString();
}

// True if a single UTF-16 unit lies in one of two ranges: 0x3000 to 0x9FFF, which holds Japanese
// punctuation, kana and the common ideographs, or 0xFF00 to 0xFFEF, the full-width and half-width
// forms. One such character is enough, so "64bit版" counts.
bool HasJapanese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// The text as drawn: "&&" is an ampersand, a single "&" marks the mnemonic and takes no room.
QString Drawn(QString text)
{
    // The doubled ampersand is parked as \x01 first, since removing single ones would otherwise
    // take both halves. "A && &B" becomes "A \x01 &B", then "A \x01 B", then "A & B".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Splits at line breaks because a label's text may have several lines and only the longest sets
// the width. Empty text gives 0.
int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The width a control's text needs beside what the control draws itself (indicator, icon).
int NeededWidth(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const int textWidth = WidestLine(metrics, Drawn(text));
    const QStyle* style = widget->style();
    if (qobject_cast<const QCheckBox*>(widget) != nullptr)
        return textWidth + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, widget);
    if (qobject_cast<const QRadioButton*>(widget) != nullptr)
        return textWidth + style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, widget) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, widget);
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        // An icon adds its own width and 4 pixels, so one 16 pixels wide adds 20. The frame is
        // counted twice, for the left and right edges.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return textWidth + icon + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    }
    // Labels, group box titles and other buttons get the bare text width.
    return textWidth;
}

// Every visible text of a window whose control is too narrow (or, wrapped, too low) for it.
std::vector<std::string> ClippedTexts(QWidget* window)
{
    // Collects findings instead of failing at once, so that one run can list all the texts that do
    // not fit. An empty result means everything fits.
    std::vector<std::string> clipped;
    auto report = [&](const QWidget* w, const QString& text, int need, int have) {
        clipped.push_back(text.toStdString() + " needs " + std::to_string(need) + " px, has " + std::to_string(have) +
                          " (" + w->metaObject()->className() + " " + w->objectName().toStdString() + ")");
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Asks whether the control would show if the window did, so controls hidden for the
        // current settings are left out.
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            // The room inside the label's frame and margins, which can be smaller than the label.
            const QRect room = label->contentsRect();
            // A wrapping label breaks its lines to fit the width, so what can run out is height:
            // the height needed at the present width is compared with the actual one.
            if (label->wordWrap()) {
                const int need = label->heightForWidth(label->width());
                if (need > label->height())
                    report(w, label->text(), need, label->height());
            } else if (const int need = NeededWidth(w, label->text()); need > room.width()) {
                report(w, label->text(), need, room.width());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty())
                if (const int need = NeededWidth(w, button->text()); need > button->width())
                    report(w, button->text(), need, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (const int need = NeededWidth(w, group->title()); need > group->width())
                report(w, group->title(), need, group->width());
        }
    }
    return clipped;
}

// Every text a window shows or says of itself that is still Japanese.
std::vector<std::string> JapaneseTexts(QWidget* window)
{
    // Gathers tool tips, accessible names, captions, list entries and menu texts as well as the
    // title, since a translation can be forgotten in each of them separately. A text found by two
    // routes is listed twice.
    std::vector<std::string> found;
    auto check = [&](const QString& text) {
        if (HasJapanese(text))
            found.push_back(text.toStdString());
    };
    check(window->windowTitle());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        check(w->toolTip());
        check(w->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(w))
            check(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            check(button->text());
        // All entries are read, not just the current one, because the others appear only when the
        // list is opened.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                check(combo->itemText(i));
        // Catches names that a control works out when asked, which accessibleName() does not
        // return.
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w))
            check(face->text(QAccessible::Name));
    }
    // Only a main window has a menu bar; for dialogs the cast gives null and this part is skipped.
    // Menus are followed one level down.
    if (auto* frame = qobject_cast<QMainWindow*>(window))
        for (QAction* action : frame->menuBar()->actions()) {
            check(action->text());
            if (QMenu* menu = action->menu())
                for (QAction* item : menu->actions()) {
                    check(item->text());
                    check(item->statusTip());
                }
        }
    return found;
}

// Whether a control is named for screen readers by more than its value: its own words, a name
// set on it, or a label whose buddy it is.
bool NamedByItself(const QWidget* w, const QWidget* window)
{
    // Tries three sources in turn: a name set on the control, a caption with at least one letter,
    // and a label pointing to it as buddy. A button showing only "24" fails the second, since that
    // is a value and not a name; kana and ideographs do count as letters.
    if (!w->accessibleName().isEmpty())
        return true;
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QString text = button->text();
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
            return true;
    }
    const auto labels = window->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [w](const QLabel* label) { return label->buddy() == w && !label->text().isEmpty(); });
}

// The controls Tab reaches, in the order it reaches them, starting after the window itself.
std::vector<QWidget*> TabChain(QWidget* window)
{
    std::vector<QWidget*> chain;
    // Qt links the widgets of a window in a ring, so the walk ends on coming back to the window.
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain()) {
        const QWidget* parent = w->parentWidget();
        // A combo box's field stands in for the box, which is checked itself.
        if (parent != nullptr && (parent->focusProxy() == w || qobject_cast<const QComboBox*>(parent) != nullptr))
            continue;
        // TabFocus is one bit of the policy: StrongFocus contains it, ClickFocus does not. Hidden
        // or disabled controls and separate windows are dropped as well, because Tab does not stop
        // there.
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(window) && w->isEnabled() && !w->isWindow())
            chain.push_back(w);
    }
    return chain;
}

std::string Describe(const QWidget* w)
{
    // The cast is needed because Qt's query takes a non-const object; nothing is changed through
    // it. Without an interface the name is printed as "".
    const QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() + " \"" +
           (face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string()) + "\"";
}

using COpen = std::function<void(class Languages&, const std::function<void(QWidget*)>&)>;

// open brings the program into the right state and then calls the callback it was given while the
// window is showing. name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct CShownWindow {
    const char* name;
    COpen open;
};

struct CLanguageWindow {
    CUiLanguage language;
    CShownWindow window;
};

// Fixture for the window tests, with the steps that lead to each window. The helpers are public
// because the lambdas in kShownWindows call them from outside the class. A failed ASSERT in a
// helper leaves only that helper, so the callback is not run; the tests notice this through their
// checked flag.
class Languages : public AppTest, public ::testing::WithParamInterface<CLanguageWindow> {
public:
    CMainFrame* Frame() const { return app->MainFrame(); }
    CVitrelleFrameDialog* Dialog() const { return Frame()->View()->Dialog(); }
    void ChooseStyle(int index)
    {
        // Both steps are needed: the first moves the selection, the second stands for the user's
        // choice, which setCurrentIndex() does not signal.
        auto* styles = FindControl<QComboBox>(Frame(), CFrameId::kStyle);
        styles->setCurrentIndex(index);
        emit styles->activated(index);
    }
    void RunMenuDialog(int command, const std::function<void(QWidget*)>& check)
    {
        DriveModal([&] { Frame()->ExecuteCommand(command); }, check);
    }
    // Works without DriveModal(): the click returns with the window open, and the window is then
    // fetched by kind. The table uses kind 0 with the text colour button and 1 with the outline
    // colour button.
    void OpenColour(int button, std::size_t kind, const std::function<void(QWidget*)>& check)
    {
        QTest::mouseClick(FindControl<QAbstractButton>(Frame(), button), Qt::LeftButton);
        CColorDialogBase* window = Dialog()->ColorDialog(kind);
        ASSERT_NE(window, nullptr);
        check(window);
    }
    // The text colour as a gradient, with its stops editor open.
    void OpenGradientStops(const std::function<void(QWidget*)>& check)
    {
        // Goes through OpenColour() and works inside its callback, while the colour window is
        // open. The fill type is switched to gradient first, and only then is the details button
        // clicked, which must leave a stops editor behind.
        OpenColour(CFrameId::kTextColour, 0, [&](QWidget* window) {
            auto* colours = qobject_cast<CVLSelectColorDialog*>(window);
            ASSERT_NE(colours, nullptr);
            auto* kinds = FindControl<QComboBox>(colours, kIdFillTypeCombo);
            kinds->setCurrentIndex(CVLBrushInfo::kGradient);
            emit kinds->activated(CVLBrushInfo::kGradient);
            QTest::mouseClick(FindControl<QAbstractButton>(colours, kIdGradientDetailsButton), Qt::LeftButton);
            ASSERT_NE(colours->StopsEditor(), nullptr);
            check(colours->StopsEditor());
        });
    }
    // The window of the settings beyond the classic ones, as its button opens it.
    void OpenMoreSettings(const std::function<void(QWidget*)>& check)
    {
        QTest::mouseClick(FindControl<QAbstractButton>(Frame(), CFrameId::kMoreSettings), Qt::LeftButton);
        QWidget* window = Dialog()->MoreSettingsWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        check(window);
    }
    bool English() const { return GetParam().language == CUiLanguage::English; }
    std::filesystem::path TempPath() const { return temp.Path(); }
    CScriptedPrompts& Script() { return prompts; }

protected:
    void SetUp() override
    {
        // The language goes in before Start(), so that the windows are built with its texts. If
        // this fails, GoogleTest skips the test body but still calls TearDown().
        ASSERT_TRUE(InstallUiLanguage(GetParam().language));
        Start();
    }
    // The other tests of this program speak the source language.
    void TearDown() override { InstallUiLanguage(CUiLanguage::Japanese); }
};

// The names matter beyond the test output: ScreenshotWindows() and the Screenshots test look for
// "MainWindowShadows", "TextColour" and "MoreSettings" by spelling, so a renamed entry would
// silently lose its picture.
const CShownWindow kShownWindows[] = {
    {"MainWindowOutlines",
     [](Languages& t, const auto& check) {
         t.ChooseStyle(2);
         check(t.Frame());
     }},
    {"MainWindowShadows",
     [](Languages& t, const auto& check) {
         t.ChooseStyle(4);
         check(t.Frame());
     }},
    {"TextColour", [](Languages& t, const auto& check) { t.OpenColour(CFrameId::kTextColour, 0, check); }},
    {"OutlineColour",
     [](Languages& t, const auto& check) {
         t.ChooseStyle(1);
         t.OpenColour(CFrameId::kOutlineColour, 1, check);
     }},
    {"GradientStops", [](Languages& t, const auto& check) { t.OpenGradientStops(check); }},
    {"MoreSettings", [](Languages& t, const auto& check) { t.OpenMoreSettings(check); }},
    {"Export", [](Languages& t, const auto& check) { t.RunMenuDialog(kCommandExportSettings, check); }},
    {"Import",
     [](Languages& t, const auto& check) {
         const auto path = t.TempPath() / "empty.vitrprof";
         // The length is given because the third byte is zero and would end a C string early. The
         // unnamed stream is destroyed at the end of the statement, so the file is written and
         // closed before the import reads it.
         std::ofstream(path, std::ios::binary).write("\x43\x01\x00\x9F", 4);
         // The file name is scripted before the command runs, since the command asks for it on the
         // way to the dialog.
         t.Script().fileNames = {QString::fromStdString(path.string())};
         t.RunMenuDialog(kCommandImportSettings, check);
     }},
    {"About", [](Languages& t, const auto& check) { t.RunMenuDialog(kCommandAbout, check); }},
    {"SettingsRemoval", [](Languages& t, const auto& check) { t.RunMenuDialog(kCommandRemoveSettings, check); }},
};

std::vector<CLanguageWindow> AllLanguageWindows()
{
    // Ten windows in two languages give 20 cases, all the Japanese ones first.
    std::vector<CLanguageWindow> all;
    for (CUiLanguage language : {CUiLanguage::Japanese, CUiLanguage::English})
        for (const CShownWindow& window : kShownWindows)
            all.push_back({language, window});
    return all;
}

TEST_P(Languages, EveryTextFitsItsControl)
{
    // Set only inside the callback, so a window that did not open fails the test instead of
    // passing with nothing checked.
    bool checked = false;
    GetParam().window.open(*this, [&](QWidget* window) {
        checked = true;
        for (const std::string& text : ClippedTexts(window))
            ADD_FAILURE() << "clipped: " << text;
    });
    EXPECT_TRUE(checked);
}

TEST_P(Languages, EnglishShowsNoJapanese)
{
    bool checked = false;
    GetParam().window.open(*this, [&](QWidget* window) {
        checked = true;
        // Searched in both languages on purpose. The Japanese run must find something, which shows
        // that the search works and that an empty English result means something.
        const std::vector<std::string> japanese = JapaneseTexts(window);
        if (English())
            for (const std::string& text : japanese)
                ADD_FAILURE() << "untranslated: " << text;
        else
            EXPECT_FALSE(japanese.empty()) << "the Japanese interface shows no Japanese";
    });
    EXPECT_TRUE(checked);
}

TEST_P(Languages, TabReachesNamedControlsInReadingOrder)
{
    bool checked = false;
    GetParam().window.open(*this, [&](QWidget* window) {
        checked = true;
        const std::vector<QWidget*> chain = TabChain(window);
        EXPECT_FALSE(chain.empty());
        for (QWidget* w : chain) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(face, nullptr);
            EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << "no name: " << Describe(w);
            // The name above may be just the current value, which tells a listener nothing about
            // the control's purpose, so a lasting name is required too.
            EXPECT_TRUE(NamedByItself(w, window)) << "named only by its value: " << Describe(w);
        }
        // A mnemonic in a label works only through its buddy; without one it shows as "&".
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // Drawn() changes a text only if it holds an ampersand, so a difference marks the
            // labels to check.
            if (label->isVisibleTo(window) && Drawn(label->text()) != label->text()) {
                EXPECT_NE(label->buddy(), nullptr) << "mnemonic without buddy: " << label->text().toStdString();
            }
        }
        for (std::size_t i = 1; i < chain.size(); ++i) {
            // Both rectangles are put into the window's coordinates, because neighbours in the
            // chain may have different parents.
            const QRect a(chain[i - 1]->mapTo(window, QPoint()), chain[i - 1]->size());
            const QRect b(chain[i]->mapTo(window, QPoint()), chain[i]->size());
            // Two controls share a line if their vertical ranges touch: 10 to 29 and 15 to 34 do,
            // and then the later one must not lie wholly to the left. With 40 to 59 followed by 10
            // to 29 there is no overlap and the second is above, which fails. Tab may therefore
            // not jump from the foot of one column to the head of the next.
            const bool overlapping = b.top() <= a.bottom() && a.top() <= b.bottom();
            EXPECT_FALSE(b.bottom() < a.top())
                << Describe(chain[i]) << " is on a line above " << Describe(chain[i - 1]);
            EXPECT_FALSE(overlapping && b.right() < a.left())
                << Describe(chain[i]) << " is left of " << Describe(chain[i - 1]) << " on the same line";
        }
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Languages, Languages, ::testing::ValuesIn(AllLanguageWindows()), [](const auto& info) {
    return std::string(info.param.language == CUiLanguage::English ? "English" : "Japanese") + info.param.window.name;
});

// Takes over the language setup and the opening helpers, but is a suite of its own, so it can have
// a shorter list of windows and does not repeat the tests of Languages.
class Screenshots : public Languages {};

// With VITRELLE_SCREENSHOT_DIR set, the main window, the text colour window and the More Settings
// window in each language
// are saved there (docs/screenshots of the repository are made so); otherwise nothing is written.
TEST_P(Screenshots, WrittenOnlyWhenAsked)
{
    const QString folder = qEnvironmentVariable("VITRELLE_SCREENSHOT_DIR");
    const std::string name = GetParam().window.name;
    if (folder.isEmpty())
        GTEST_SKIP() << "screenshots only on request";
    GetParam().window.open(*this, [&](QWidget* window) {
        // Gives for example "more-settings-en.png" in the folder. Any name other than the two
        // tested for becomes "main-window", so a further window needs its own branch or it would
        // overwrite that picture. Passing all three values in one arg() call keeps a "%2" in the
        // folder's path from being replaced.
        const QString file = QStringLiteral("%1/%2-%3.png")
                                 .arg(folder,
                                      name == "TextColour"     ? QStringLiteral("colour-window")
                                      : name == "MoreSettings" ? QStringLiteral("more-settings")
                                                               : QStringLiteral("main-window"),
                                      English() ? QStringLiteral("en") : QStringLiteral("ja"));
        // save() does not create folders; mkpath() also succeeds if the folder is already there.
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().save(file));
    });
}

std::vector<CLanguageWindow> ScreenshotWindows()
{
    std::vector<CLanguageWindow> shots;
    // The names are C strings, so they are turned into std::string to compare the characters and
    // not the pointers. Three windows in two languages give six pictures.
    for (const CLanguageWindow& shown : AllLanguageWindows())
        if (std::string(shown.window.name) == "MainWindowShadows" || std::string(shown.window.name) == "TextColour" ||
            std::string(shown.window.name) == "MoreSettings")
            shots.push_back(shown);
    return shots;
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots, ::testing::ValuesIn(ScreenshotWindows()), [](const auto& info) {
    return std::string(info.param.language == CUiLanguage::English ? "English" : "Japanese") + info.param.window.name;
});

struct CSwatchCase {
    CUiLanguage language;
    ARGB colour;
    const char* expected;
};

class SwatchName : public ::testing::TestWithParam<CSwatchCase> {
protected:
    void TearDown() override { InstallUiLanguage(CUiLanguage::Japanese); }
};

TEST_P(SwatchName, SaysTheColourShownNow)
{
    ASSERT_TRUE(InstallUiLanguage(GetParam().language));
    // Declared before the swatch, so it is destroyed after it and the pointer passed to SetFill()
    // stays valid for the swatch's lifetime.
    CVLBrushInfo fill;
    fill.color = 0xFF000000;
    CColorSampleCtrl swatch;
    // The Japanese source text is the lookup key: in English it yields "Text colour", and in
    // Japanese it must come back unchanged. The lookup happens here, so the language has to be
    // installed already.
    swatch.SetCaption(QCoreApplication::translate("CFrameDialogColours", "文字の色"));
    swatch.SetFill(&fill);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&swatch);
    ASSERT_NE(face, nullptr);
    // The fill is changed in place and the swatch is not told. The new colour is expected all the
    // same, so the name must be worked out from the fill at the moment it is asked for.
    fill.color = GetParam().colour;
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(GetParam().expected));
}

// The alpha byte is left out of the colour code and shown as a percentage only if the colour is
// not fully opaque: 0x80 is 128 of 255, which rounds to 50%.
const CSwatchCase kSwatchCases[] = {
    {CUiLanguage::Japanese, 0xFFFF0000, "文字の色: #FF0000"},
    {CUiLanguage::English, 0xFFFF0000, "Text colour: #FF0000"},
    {CUiLanguage::English, 0xFF0080FF, "Text colour: #0080FF"},
    {CUiLanguage::English, 0x80FF0000, "Text colour: #FF0000 (50% opaque)"},
    {CUiLanguage::Japanese, 0x80FF0000, "文字の色: #FF0000 (不透明度 50%)"},
};

INSTANTIATE_TEST_SUITE_P(Table, SwatchName, ::testing::ValuesIn(kSwatchCases));

TEST(PickerName, FollowsThePickedValues)
{
    ASSERT_TRUE(InstallUiLanguage(CUiLanguage::English));
    CColorPickerCtrl hueSaturation;
    CLightnessPickerCtrl lightness;
    hueSaturation.SetHueSaturation(40, 200);
    lightness.SetLightness(90);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&hueSaturation)->text(QAccessible::Name),
              QStringLiteral("Hue 40, saturation 200"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&lightness)->text(QAccessible::Name),
              QStringLiteral("Lightness 90"));
    // The second pair of values makes sure the name is not fixed at the first query.
    hueSaturation.SetHueSaturation(160, 10);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&hueSaturation)->text(QAccessible::Name),
              QStringLiteral("Hue 160, saturation 10"));
    // Put back by hand, as there is no fixture to do it. The checks after the install are EXPECTs,
    // so this line is reached even if one fails.
    InstallUiLanguage(CUiLanguage::Japanese);
}

TEST(ColourWindowSampleName, FollowsTheColourOrFill)
{
    ASSERT_TRUE(InstallUiLanguage(CUiLanguage::English));
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    CXColorSampleCtrl colour;
    colour.SetColor(0xFF00FF00);
    EXPECT_EQ(name(&colour), QStringLiteral("Sample: #00FF00"));
    // Alpha 0x40 is 64 of 255, hence 25%.
    colour.SetColor(0x4000FF00);
    EXPECT_EQ(name(&colour), QStringLiteral("Sample: #00FF00 (25% opaque)"));
    CVLBrushInfo fill;
    fill.fillType = CVLBrushInfo::kGradient;
    fill.gradientColor1 = 0xFF0000FF;
    fill.gradientColor2 = 0xFF00FF00;
    CVLColorSampleCtrl brush;
    brush.SetFill(&fill);
    EXPECT_EQ(name(&brush), QStringLiteral("Sample: gradient from #0000FF to #00FF00"));
    // Again changed behind the control's back, without a second SetFill(). A texture is named
    // without colours, although the gradient colours are still set.
    fill.fillType = CVLBrushInfo::kTexture;
    EXPECT_EQ(name(&brush), QStringLiteral("Sample: texture"));
    InstallUiLanguage(CUiLanguage::Japanese);
}

}  // namespace
}  // namespace vitrelle::test
