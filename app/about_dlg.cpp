// SPDX-License-Identifier: MIT
#include "about_dlg.h"

#include "app_identity.h"
#include "commands.h"
#include "dialog_builder.h"
#include "fixed_window_size.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace vitrelle {

namespace {

using K = CDialogControlKind;

// The two rows with their own ids that the constructor fills or wires are found again by id after
// building. The text of kVersionLabel is a placeholder that the constructor replaces.
constexpr CDialogControl kControls[] = {
    {kNoControlId, K::Icon, "", 14, 14, 20, 20},
    {kNoControlId, K::Label, QT_TRANSLATE_NOOP("CAboutDlg", "ヴィトレル"), 48, 12, 114, 8},
    {CAboutDlg::kVersionLabel, K::Label, "Version ", 48, 20, 114, 8},
    {kNoControlId, K::Label, "Copyright (C) Quillmere", 48, 32, 114, 8},
    {kOkButtonId, K::PushButton, "OK", 184, 12, 50, 14, kStyleDefaultButton | kStyleTabStop},
    {kCommandHomePage, K::PushButton, QT_TRANSLATE_NOOP("CAboutDlg", "ホームページ"), 184, 32, 50, 14, kStyleTabStop},
};

constexpr CDialogTemplate kTemplate{
    100, QT_TRANSLATE_NOOP("CAboutDlg", "バージョン情報"), "MS UI Gothic", 9, 240, 58, kControls, "CAboutDlg"};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, bool offersHomePage) : QDialog(parent)
{
    setObjectName(QString::number(kTemplate.id));
    setWindowTitle(CDialogBuilder::Caption(kTemplate));
    // Build has to run before the FindControl calls, which look among the dialog's children, and
    // before size() is read to fix the window.
    CDialogBuilder::Build(kTemplate, this);
    FixWindowSize(this, size());
    if (auto* version = FindControl<QLabel>(this, kVersionLabel)) {
        version->setText(VersionText());
    }
    if (auto* ok = FindControl<QPushButton>(this, kOkButtonId)) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    if (auto* homePage = FindControl<QPushButton>(this, kCommandHomePage)) {
        // A push button in a QDialog is auto-default unless told otherwise, and would take the
        // Enter key from OK when focused.
        homePage->setAutoDefault(false);
        homePage->setVisible(offersHomePage);
        connect(homePage, &QPushButton::clicked, this, &CAboutDlg::homePageRequested);
    }
}

QString CAboutDlg::VersionText()
{
    // Pointer size decides the word: 8 bytes give 64, 4 bytes give 32.
    constexpr int kWordBits = static_cast<int>(sizeof(void*) * 8);
    // The first arg fills %1 and the second %2, so the calls keep this order.
    return QCoreApplication::translate("CAboutDlg", "Version %1 %2bit版")
        .arg(QString::fromUtf8(kVersionText))
        .arg(kWordBits);
}

}  // namespace vitrelle
