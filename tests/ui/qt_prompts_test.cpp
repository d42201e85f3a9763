// SPDX-License-Identifier: MIT
// The file dialog's check box: shown as the choice's flag says, and its state handed back only
// when a file is chosen.
#include "qt_prompts.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QTimer>

#include <optional>

namespace vitrelle::test {
namespace {

// Drives a real modal file dialog from inside its own event loop. Each case sets the flag, queues
// a callback, and opens the dialog; the callback records the state of the check box, clicks it,
// and then accepts or rejects. Afterwards the test compares the recorded state, the returned path
// and the flag with the case.
struct OptionCase {
    const char* label;
    bool startsChecked;
    bool accept;
    bool flagAfter;
};

class FileDialogOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(FileDialogOption, StartsAsTheFlagAndReportsTheBoxWhenAFileIsChosen)
{
    const OptionCase& c = GetParam();
    CTempFolder temp;
    const QString path = QString::fromStdString((temp / "chosen.png").string());
    bool flag = c.startsChecked;
    CFileChoice choice{{{QStringLiteral("png"), QStringLiteral("*.png")}}, path, QStringLiteral("png")};
    choice.optionLabel = QStringLiteral("Also at twice the size");
    choice.option = &flag;
    std::optional<bool> shown;
    // Must be queued before ChooseSaveFile, which blocks until the dialog closes. The timer fires
    // once the event loop of the dialog runs, and by then the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == choice.optionLabel) {
                // Read before the click, which flips it. The click happens in the cancelled case
                // as well: there the box goes from clear to checked, and the flag must still be
                // false afterwards.
                shown = box->isChecked();
                box->click();
            }
        // QFileDialog's own accept (protected there) checks the name as a click on Save does.
        QDialog* asDialog = dialog;
        if (c.accept)
            asDialog->accept();
        else
            asDialog->reject();
    });
    CQtPrompts prompts;
    const std::optional<QString> chosen = prompts.ChooseSaveFile(nullptr, choice);
    ASSERT_TRUE(shown.has_value()) << "no check box with the label";
    EXPECT_EQ(*shown, c.startsChecked);
    EXPECT_EQ(chosen.has_value(), c.accept);
    EXPECT_EQ(flag, c.flagAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, FileDialogOption,
                         ::testing::Values(OptionCase{"CheckedWhenChosen", false, true, true},
                                           OptionCase{"UncheckedWhenChosen", true, true, false},
                                           OptionCase{"CancelledKeepsTheFlag", false, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle::test
