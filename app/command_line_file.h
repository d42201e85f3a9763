// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace vitrelle {

// A file named on the desktop program's command line, as a terminal or a file manager passes it
// (a path, relative or absolute, or a file:// address), and what the program does with it.
struct CCommandLineFile {
    enum class CKind {
        Profiles,     // a profile export file: the import dialog opens for it
        Image,        // an image of the kinds the program saves: it names the document
        Missing,      // nothing of that name
        Folder,       // a folder
        NotProfiles,  // a file of another kind, or an export file that cannot be read
        Unreadable,   // a file the program may not read
        NotLocal,     // an address of something other than a local file
    };

    CKind kind = CKind::Missing;
    QString path;  // the absolute local path; for NotLocal the argument as given

    // Looks at the argument's file; an export file is recognised by its contents, whatever its name.
    static CCommandLineFile Examine(const QString& argument);

    bool Usable() const { return kind == CKind::Profiles || kind == CKind::Image; }
    // What the program says about a file it cannot use: a sentence for the message box, and one
    // line for standard error that starts with "vitrelle: " and names the file. Empty when usable.
    QString UserMessage() const;
    QString TerminalMessage() const;
};

}  // namespace vitrelle
