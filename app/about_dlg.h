// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

namespace vitrelle {

// The about box (dialog 100): the program's name, version and legal notice, and a way to its home page.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // The label that shows the version text.
    static constexpr int kVersionLabel = 1151;

    // Without a home page (`offersHomePage` false) its button is hidden.
    explicit CAboutDlg(QWidget* parent = nullptr, bool offersHomePage = true);

    // "Version 1.0.0.1 64bit版": the version text and the build's word size.
    static QString VersionText();

signals:
    // The home-page button: the application opens the page and the box stays open.
    void homePageRequested();
};

}  // namespace vitrelle
