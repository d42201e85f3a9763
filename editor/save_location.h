// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace vitrelle {

// Where the save dialog starts when nothing was chosen yet in this run: the folder and the name
// it offers.
class CSaveLocation {
public:
    // The longest name the suggestion keeps from the text, in bytes of UTF-8: well inside the
    // 255 bytes of a file name, with room for the extension and for file systems that encrypt
    // names (eCryptfs allows 143).
    static constexpr int kMaxStemBytes = 100;

    // The file name offered for an image of `text`: its first line, trimmed, with the characters
    // that file names cannot hold or that trouble shells, file managers and memory cards replaced,
    // cut to kMaxStemBytes without splitting a character, then ".png". "vitrelle.png" when no
    // text is left.
    static QString SuggestedFileName(const QString& text);

    // Where the @2x companion of an image saved at `path` goes: "@2x" before the name's
    // extension (name.png -> name@2x.png), or after a name without one.
    static QString CompanionFileName(const QString& path);

    // The first of these that is an existing folder: `lastFolder` (where the user saved last),
    // `pictures`, `home`. Empty when none is.
    static QString StartFolder(const QString& lastFolder, const QString& pictures, const QString& home);
    // StartFolder with the user's own Pictures and home folders.
    static QString StartFolder(const QString& lastFolder);
};

}  // namespace vitrelle
