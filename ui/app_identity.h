// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>
#include <QString>

namespace vitrelle {

// The program's name as users see it: window captions, message boxes, the settings folder.
inline constexpr char kApplicationTitle[] = QT_TRANSLATE_NOOP("Vitrelle", "ヴィトレル");
// kApplicationTitle in the user's language (the settings folder keeps the Japanese name).
inline QString ApplicationTitle()
{
    return QCoreApplication::translate("Vitrelle", kApplicationTitle);
}
// The version shown in the about box and sent to the home page.
inline constexpr char kVersionText[] = "1.0.0.1";
// The application's reverse-DNS ID: the desktop entry's base name, the metainfo's and the
// installed icon's name.
inline constexpr char kDesktopFileName[] = "com.quillmere.Vitrelle";

}  // namespace vitrelle
