// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QWidget;

namespace vitrelle {

// One entry of a file dialog's type list: what the user reads, and the patterns it matches.
struct CFileFilter {
    QString description;
    QString patterns;  // separated by blanks, e.g. "*.png"
};

// What a file dialog offers: its type list, the name it starts with and the extension it adds,
// and optionally a check box beside them.
struct CFileChoice {
    std::vector<CFileFilter> filters;
    QString initialName;
    QString defaultExtension;  // without the dot
    // With a label and a flag: the box starts as the flag says, and a file chosen sets the flag
    // to what the user left it at.
    QString optionLabel = QString();
    bool* option = nullptr;
};

// Everything the program asks the user in a modal window, or hands to the desktop; tests replace it.
class CPrompts {
public:
    enum class CAnswer { Ok, Yes, No, Cancel };
    enum class CQuestion { YesNo, YesNoCancel };

    virtual ~CPrompts() = default;

    // A message with an OK button and an exclamation icon.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A question with Yes/No (or Yes/No/Cancel) buttons and a question icon.
    virtual CAnswer Ask(QWidget* parent, const QString& text, CQuestion buttons) = 0;
    // The chosen path, or nothing when the user cancelled. Saving asks before overwriting a file.
    virtual std::optional<QString> ChooseSaveFile(QWidget* parent, const CFileChoice& choice) = 0;
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const CFileChoice& choice) = 0;
    // Opens an address in the user's browser; false when nothing could open it.
    virtual bool OpenUrl(const QUrl& url) = 0;
};

}  // namespace vitrelle
