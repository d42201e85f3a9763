// SPDX-License-Identifier: MIT
#include "profile_check_list_dialog.h"

#include "dialog_builder.h"
#include "fixed_window_size.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QString>

#include <algorithm>

namespace vitrelle {

namespace {

// Turns a dialog template into a check list of names. The constructor runs the builder with
// MakeControl, which makes the list and the labels and returns null to leave other controls to the
// builder. FitTexts then adjusts the built controls, so it has to follow the build. After that the
// list widget itself holds the state: the tick methods write check marks into its rows, and
// CheckedTexts reads them back.
QWidget* MakeControl(const CDialogTemplate& dialogTemplate, const CDialogControl& control, QWidget* parent)
{
    if (control.id == CProfileCheckListDialog::kProfileList) {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setSortingEnabled(true);
        list->setFocusPolicy(Qt::StrongFocus);
        list->setAccessibleName(QCoreApplication::translate("CProfileCheckListDialog", "設定名の一覧"));
        return list;
    }
    if (control.kind == CDialogControlKind::Label) {
        // A static text of a dialog template wraps at its right edge.
        auto* label = new QLabel(CDialogBuilder::Text(dialogTemplate, control.text), parent);
        // Plain text keeps Qt from interpreting anything in the wording as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // FitTexts depends on the wrapping: it asks the label how high its text becomes at a given
        // width.
        label->setWordWrap(true);
        return label;
    }
    return nullptr;
}

// The template's units come from the font's Latin letters, and Japanese text is wider than that:
// the wrapped explanation may need more lines than its height holds, and a button more width.
// The explanation then grows and the buttons below it move down; the buttons widen, together.
void FitTexts(QWidget* dialog)
{
    // The explanation carries kNoControlId in the template and is recognised by its empty object
    // name. If several labels have none, the last one found is used.
    QLabel* explanation = nullptr;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->objectName().isEmpty()) {
            explanation = label;
        }
    }
    // For example, a label 32 pixels high whose text needs 48 gives 16. The result is negative
    // when the text needs less room; the label then keeps its height.
    const int extraHeight = explanation ? explanation->heightForWidth(explanation->width()) - explanation->height() : 0;
    if (extraHeight > 0) {
        explanation->resize(explanation->width(), explanation->height() + extraHeight);
    }
    QPushButton* buttons[] = {FindControl<QPushButton>(dialog, CProfileCheckListDialog::kCheckAll),
                              FindControl<QPushButton>(dialog, CProfileCheckListDialog::kUncheckAll)};
    // With both buttons 75 wide and size hints of 90 and 70, both end up 90 wide. Neither becomes
    // narrower than it was built.
    int width = 0;
    for (const QPushButton* button : buttons) {
        width = std::max({width, button->width(), button->sizeHint().width()});
    }
    for (QPushButton* button : buttons) {
        // Clamping at zero keeps the buttons from moving up when the explanation has height to
        // spare.
        button->setGeometry(button->x(), button->y() + std::max(extraHeight, 0), width, button->height());
    }
}

}  // namespace

CProfileCheckListDialog::CProfileCheckListDialog(const CDialogTemplate& dialogTemplate, CSettingsStore& store,
                                                 CPrompts& prompts, QWidget* parent)
    : QDialog(parent), store_(store), prompts_(prompts)
{
    setObjectName(QString::number(dialogTemplate.id));
    setWindowTitle(CDialogBuilder::Caption(dialogTemplate));
    CDialogBuilder::Build(dialogTemplate, this, [&dialogTemplate](const CDialogControl& control, QWidget* host) {
        return MakeControl(dialogTemplate, control, host);
    });
    // Only child controls move here; the dialog itself does not grow. In the shared layout the
    // lower tick button ends at 90 and the bottom row starts at 156, which leaves 66 template
    // units for the shift.
    FitTexts(this);
    FixWindowSize(this, size());
    list_ = FindControl<QListWidget>(this, kProfileList);
    if (auto* checkAll = FindControl<QPushButton>(this, kCheckAll)) {
        connect(checkAll, &QPushButton::clicked, this, [this] { SetAllChecked(true); });
    }
    if (auto* uncheckAll = FindControl<QPushButton>(this, kUncheckAll)) {
        connect(uncheckAll, &QPushButton::clicked, this, [this] { SetAllChecked(false); });
    }
    // accept is virtual, so a derived dialog that overrides it gets its own version run by this
    // button.
    if (auto* ok = FindControl<QPushButton>(this, kOkButtonId)) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    if (auto* cancel = FindControl<QPushButton>(this, kCancelButtonId)) {
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
}

std::vector<std::u16string> CProfileCheckListDialog::CheckedTexts() const
{
    std::vector<std::u16string> texts;
    for (int row = 0; row < list_->count(); ++row) {
        // Sorting separates a row number from the order of adding, so the text is what identifies
        // an entry.
        const QListWidgetItem* item = list_->item(row);
        if (item->checkState() == Qt::Checked) {
            texts.push_back(item->text().toStdU16String());
        }
    }
    return texts;
}

void CProfileCheckListDialog::AddCheckedItems(const std::vector<std::u16string>& texts)
{
    for (const std::u16string& text : texts) {
        auto* item = new QListWidgetItem(QString::fromStdU16String(text));
        // Leaving out the selectable and editable flags means the user can change the tick but not
        // the name.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The list takes ownership of the item and sorts it into place. Equal texts are not
        // merged: each gets its own row.
        list_->addItem(item);
    }
}

void CProfileCheckListDialog::SetAllChecked(bool checked)
{
    for (int row = 0; row < list_->count(); ++row) {
        list_->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace vitrelle
