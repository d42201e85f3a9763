// SPDX-License-Identifier: MIT
#include "unregister_dialog.h"

#include "app_identity.h"
#include "dialog_builder.h"
#include "fixed_window_size.h"

#include <QCheckBox>
#include <QPushButton>

namespace vitrelle {

namespace {

using K = CDialogControlKind;

// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves it unchanged here. Its
// context has to stay equal to the last field of kTemplate.
constexpr CDialogControl kControls[] = {
    {CUnregisterDialog::kRemoveOnExitBox, K::CheckBox,
     QT_TRANSLATE_NOOP("CUnregisterDialog", "終了時レジストリから設定を削除"), 16, 12, 140, 10, kStyleTabStop},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CUnregisterDialog", "アンインストール時にチェックしてください。"), 16,
     32, 176, 8},
    {kOkButtonId, K::PushButton, "OK", 72, 72, 50, 14, kStyleDefaultButton | kStyleTabStop},
    {kCancelButtonId, K::PushButton, QT_TRANSLATE_NOOP("CUnregisterDialog", "キャンセル"), 132, 72, 50, 14,
     kStyleTabStop},
};

constexpr CDialogTemplate kTemplate{329, kApplicationTitle, "MS Shell Dlg", 8, 213, 96, kControls, "CUnregisterDialog"};

}  // namespace

CUnregisterDialog::CUnregisterDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplate.id));
    setWindowTitle(ApplicationTitle());
    CDialogBuilder::Build(kTemplate, this);
    // The size is read after the controls are built, so the finished dialog's size is the one
    // passed on.
    FixWindowSize(this, size());
    if (auto* ok = FindControl<QPushButton>(this, kOkButtonId)) {
        connect(ok, &QPushButton::clicked, this, &CUnregisterDialog::accept);
    }
    if (auto* cancel = FindControl<QPushButton>(this, kCancelButtonId)) {
        // Cancel goes straight to the base class, so removeOnExit_ keeps the value given to
        // SetRemoveOnExit whatever the box shows.
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
}

void CUnregisterDialog::SetRemoveOnExit(bool remove)
{
    // The field is set apart from the box, so RemoveOnExit() answers correctly even before the
    // dialog is run.
    removeOnExit_ = remove;
    if (auto* box = FindControl<QCheckBox>(this, kRemoveOnExitBox)) {
        box->setChecked(remove);
    }
}

void CUnregisterDialog::accept()
{
    // The box is read before the base class ends exec(), so the caller finds the new choice as
    // soon as exec() returns Accepted. Opened with false and then ticked, the dialog yields true
    // after OK and still false after Cancel.
    if (auto* box = FindControl<QCheckBox>(this, kRemoveOnExitBox)) {
        removeOnExit_ = box->isChecked();
    }
    QDialog::accept();
}

}  // namespace vitrelle
