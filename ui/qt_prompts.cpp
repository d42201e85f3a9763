// SPDX-License-Identifier: MIT
#include "qt_prompts.h"

#include "app_identity.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QStringList>

namespace vitrelle {

namespace {

// Asks the user through modal Qt dialogs and turns the outcome into the plain answers callers
// expect. Opening and saving share RunFileDialog, which differs only by accept mode and builds its
// type list here. The dialogs live on the stack, so each call blocks until the user is done and
// anything needed from a dialog is read before returning.
QStringList NameFilters(const CFileChoice& choice)
{
    QStringList filters;
    for (const CFileFilter& filter : choice.filters) {
        // Qt reads the patterns from the last parentheses; the description is shown without them.
        filters << filter.description + QStringLiteral(" (") + filter.patterns + QLatin1Char(')');
    }
    return filters;
}

std::optional<QString> RunFileDialog(QWidget* parent, const CFileChoice& choice, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = NameFilters(choice);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(choice.defaultExtension);
    // A name typed without an extension gets the chosen type's, so that the type decides the format.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& selected) {
        // The list keeps the order of choice.filters, so a position in one is valid in the other.
        // The captured locals must outlive exec() below.
        const qsizetype index = filters.indexOf(selected);
        if (index < 0)
            return;
        // Only the first pattern counts: "*.jpg *.jpeg" gives the suffix "jpg". A pattern not
        // starting with "*.", or with nothing after it, falls back to the default extension.
        const QString first = choice.filters[std::size_t(index)].patterns.section(QLatin1Char(' '), 0, 0);
        if (first.startsWith(QStringLiteral("*.")) && first.size() > 2)
            dialog.setDefaultSuffix(first.mid(2));
        else
            dialog.setDefaultSuffix(choice.defaultExtension);
    });
    QCheckBox* option = nullptr;
    if (choice.option != nullptr && !choice.optionLabel.isEmpty()) {
        // A desktop's own dialog takes no widgets of ours: the box needs Qt's dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // This has to follow the switch to Qt's dialog, whose grid takes the box. Without a grid,
        // option stays null and the caller's flag is never touched.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            option = new QCheckBox(choice.optionLabel, &dialog);
            option->setChecked(*choice.option);
            // The box gets a new row below the existing ones and spans all columns.
            grid->addWidget(option, grid->rowCount(), 0, 1, -1);
        }
    }
    if (!choice.initialName.isEmpty()) {
        dialog.selectFile(choice.initialName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Reached only after a file was accepted, so cancelling leaves the caller's flag as it was.
    if (option != nullptr)
        *choice.option = option->isChecked();
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void CQtPrompts::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

CPrompts::CAnswer CQtPrompts::Ask(QWidget* parent, const QString& text, CQuestion buttons)
{
    QMessageBox::StandardButtons standard = QMessageBox::Yes | QMessageBox::No;
    if (buttons == CQuestion::YesNoCancel) {
        standard |= QMessageBox::Cancel;
    }
    QMessageBox box(QMessageBox::Question, ApplicationTitle(), text, standard, parent);
    // Enter answers Yes unless the user moves to another button.
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return CAnswer::Yes;
        case QMessageBox::No:
            return CAnswer::No;
        default:
            // Closing the box without a button is a cancel where there is one, a no otherwise.
            return buttons == CQuestion::YesNoCancel ? CAnswer::Cancel : CAnswer::No;
    }
}

std::optional<QString> CQtPrompts::ChooseSaveFile(QWidget* parent, const CFileChoice& choice)
{
    return RunFileDialog(parent, choice, QFileDialog::AcceptSave);
}

std::optional<QString> CQtPrompts::ChooseOpenFile(QWidget* parent, const CFileChoice& choice)
{
    return RunFileDialog(parent, choice, QFileDialog::AcceptOpen);
}

bool CQtPrompts::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace vitrelle
