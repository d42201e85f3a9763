// SPDX-License-Identifier: MIT
#include "profile_check_list_dialog.h"

#include "dialog_builder.h"
#include "dialog_units.h"
#include "editor/profile_dialog_fixture.h"
#include "export_profile_dialog.h"
#include "import_profile_dialog.h"
#include "profile_store.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <string_view>

namespace vitrelle::test {
namespace {

// Runs the same checks on the export and the import check-list dialog, with one table entry for
// each. Make() builds the dialog over the fixture's store from three names given out of order, and
// the tests then look up its controls by numeric id, compare their places with dialog units mapped
// to pixels, and click the buttons. Explanation() finds the one text that has no id to look it up
// by.
struct DialogCase {
    const char* name;
    // Expected object name of the dialog; it also selects the class Make() builds and goes into
    // the screenshot's file name.
    const char* id;
    const char* caption;
    const char* explanation;
    // In dialog units, and only a minimum: the label may be taller when its wrapped text needs
    // more room.
    int explanationHeight;
    const char* okText;
};

const DialogCase kExportCase{"Export",
                             "327",
                             "設定のエクスポート",
                             "エクスポートする設定名にチェックをつけてください。",
                             16,
                             "出力ファイルを指定"};
const DialogCase kImportCase{"Import",
                             "328",
                             "設定のインポート",
                             "インポートする設定名にチェックをつけてください。\n\n*"
                             "がついている設定名はインポートすると既存の設定が上書きされます。",
                             36,
                             "インポート"};

class CheckListDialog : public ProfileDialogTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    // Compared as string_view because == on two const char* would compare addresses, not
    // characters.
    static bool IsExport() { return std::string_view(GetParam().id) == "327"; }

    // The dialog of the case, listing "a", "b" and "c", the import one read from a file.
    std::unique_ptr<CProfileCheckListDialog> Make()
    {
        // Saved as c, a, b, so a list that merely kept the order of saving would fail the sorting
        // test.
        if (IsExport()) {
            for (const char16_t* name : {u"c", u"a", u"b"}) {
                EXPECT_TRUE(SaveProfile(store, *Record(1), name));
            }
            return std::make_unique<CExportProfileDialog>(store, prompts);
        }
        // Nothing is saved to the store here, so none of the imported names exists there yet. The
        // file must be written before ReadExportFile() can fill the list.
        WriteExportFile("in.vitrprof", {{u"c", 1}, {u"a", 2}, {u"b", 3}});
        auto dialog = std::make_unique<CImportProfileDialog>(store, prompts);
        EXPECT_TRUE(dialog->ReadExportFile(PathText("in.vitrprof")));
        return dialog;
    }

    // Returns the first label without an object name, so any other label in these dialogs has to
    // carry one. Gives null if there is none, which callers assert against before use.
    static QLabel* Explanation(const QWidget& dialog)
    {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->objectName().isEmpty()) {
                return label;
            }
        }
        return nullptr;
    }
};

TEST_P(CheckListDialog, TemplateTextsAndPlaces)
{
    const DialogCase& c = GetParam();
    const auto dialog = Make();
    EXPECT_EQ(dialog->objectName(), QString::fromUtf8(c.id));
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
    // Measured from the dialog's own font, so the expected pixels follow whatever font the machine
    // provides.
    const CDialogUnits units = CDialogUnits::FromFont(dialog->font());
    EXPECT_EQ(dialog->size(), units.MapDialogSize(333, 180));

    struct Place {
        int id;
        const char* text;
        QRect rect;
    };
    // A null text skips the caption check, as the list is not a button.
    const Place places[] = {
        {CProfileCheckListDialog::kProfileList, nullptr, units.ControlRect(12, 16, 124, 132)},
        {kOkButtonId, c.okText, units.ControlRect(16, 156, 120, 14)},
        {kCancelButtonId, "キャンセル", units.ControlRect(148, 156, 50, 14)},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        QWidget* control = FindControl(dialog.get(), place.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), place.rect);
        if (place.text != nullptr) {
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(), QString::fromUtf8(place.text));
        }
    }
    EXPECT_TRUE(FindControl<QPushButton>(dialog.get(), kOkButtonId)->isDefault());
    EXPECT_EQ(dialog->List()->selectionMode(), QAbstractItemView::NoSelection);

    QLabel* explanation = Explanation(*dialog);
    ASSERT_NE(explanation, nullptr);
    EXPECT_EQ(explanation->text(), QString::fromUtf8(c.explanation));
    EXPECT_TRUE(explanation->wordWrap());
    // Corner and width must match the template exactly, while the height may exceed it.
    const QRect templateRect = units.ControlRect(152, 16, 168, c.explanationHeight);
    EXPECT_EQ(explanation->geometry().topLeft(), templateRect.topLeft());
    EXPECT_EQ(explanation->width(), templateRect.width());
    EXPECT_GE(explanation->height(), templateRect.height());
    EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width())) << "no line is cut off";
}

// Japanese text is wider than the Latin letters the units are measured by: the explanation may grow
// and push the two buttons down, and the buttons may widen, but each text is shown whole.
TEST_P(CheckListDialog, ButtonsShowTheirWholeTextBelowTheExplanation)
{
    const auto dialog = Make();
    const CDialogUnits units = CDialogUnits::FromFont(dialog->font());
    const QLabel* explanation = Explanation(*dialog);
    ASSERT_NE(explanation, nullptr);
    // How far the label outgrew its template height, 0 if the text fits. With a template bottom at
    // pixel 50 and a real one at 64, both buttons are expected 14 pixels lower.
    const int pushedDown =
        explanation->geometry().bottom() - units.ControlRect(152, 16, 168, GetParam().explanationHeight).bottom();
    struct Button {
        int id;
        const char* text;
        QRect rect;
    };
    const Button buttons[] = {
        {CProfileCheckListDialog::kCheckAll, "すべてチェック", units.ControlRect(152, 56, 50, 14)},
        {CProfileCheckListDialog::kUncheckAll, "すべて外す", units.ControlRect(152, 76, 50, 14)},
    };
    // Negative until the first button is measured, so the equal-width check starts with the
    // second.
    int width = -1;
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.id);
        const auto* button = FindControl<QPushButton>(dialog.get(), b.id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(button->pos(), b.rect.topLeft() + QPoint(0, pushedDown));
        EXPECT_EQ(button->height(), b.rect.height());
        EXPECT_GE(button->width(), std::max(b.rect.width(), button->sizeHint().width()));
        // bottom() is the last pixel row inside the label, so strictly greater means no overlap.
        EXPECT_GT(button->y(), explanation->geometry().bottom());
        EXPECT_TRUE(width < 0 || width == button->width()) << "both buttons keep one width";
        width = button->width();
    }
}

TEST_P(CheckListDialog, ListIsSortedAndTheButtonsTickAndUntickEverything)
{
    const auto dialog = Make();
    // open() returns at once, unlike exec(), so the test can go on clicking while the dialog is
    // shown.
    dialog->open();
    // Import rows are expected with a blank after the name, export rows without.
    const QStringList sorted = IsExport() ? QStringList{"a", "b", "c"} : QStringList{"a ", "b ", "c "};
    ASSERT_EQ(Texts(*dialog), sorted);
    // One row is already clear before the click, so a button that flipped each tick would fail.
    dialog->List()->item(1)->setCheckState(Qt::Unchecked);

    FindControl<QPushButton>(dialog.get(), CProfileCheckListDialog::kUncheckAll)->click();
    EXPECT_EQ(Ticks(*dialog), std::vector<bool>(3, false));
    EXPECT_TRUE(dialog->CheckedTexts().empty());

    // Ticked bottom row first, yet the expected texts run from the top: CheckedTexts() follows row
    // order, not the order of ticking.
    dialog->List()->item(2)->setCheckState(Qt::Checked);
    dialog->List()->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog->CheckedTexts(),
              (std::vector<std::u16string>{sorted[0].toStdU16String(), sorted[2].toStdU16String()}));

    // Rows 0 and 2 are still ticked here and must stay so while row 1 gains its tick.
    FindControl<QPushButton>(dialog.get(), CProfileCheckListDialog::kCheckAll)->click();
    EXPECT_EQ(Ticks(*dialog), std::vector<bool>(3, true));
    EXPECT_TRUE(dialog->isVisible()) << "neither button closes the dialog";
}

// Compares no pixels: it fails only if the picture cannot be saved, and leaves one image per case
// to look at.
TEST_P(CheckListDialog, ScreenshotGoesToTheBuildFolder)
{
    const auto dialog = Make();
    dialog->List()->item(1)->setCheckState(Qt::Unchecked);
    dialog->show();
    // The folder macro must expand to a string literal, since it is joined to the file name at
    // compile time.
    const QString file =
        QStringLiteral(VITRELLE_TEST_OUTPUT_DIR "/profile_dialog_%1.png").arg(QString::fromUtf8(GetParam().id));
    EXPECT_TRUE(dialog->grab().save(file)) << file.toStdString();
}

// The case name becomes the end of the test name, so it must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Table, CheckListDialog, ::testing::Values(kExportCase, kImportCase),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vitrelle::test
