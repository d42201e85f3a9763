// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace vitrelle {

// The languages the interface speaks. Japanese is the language of the source texts; English comes
// from the translation built into the program.
enum class CUiLanguage {
    Japanese,
    English,
};

// The interface language for the user's preferred languages, most wanted first (BCP 47 names such
// as QLocale::uiLanguages() gives): the first of them the interface speaks, English when none is.
CUiLanguage ChooseUiLanguage(const QStringList& preferred);

// Installs the translations of a language for the rest of the process, replacing those of the
// language installed before: the program's own texts and Qt's (standard buttons, file dialogs).
// False when a translation the language needs could not be loaded.
bool InstallUiLanguage(CUiLanguage language);

// The language the system's locale settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) ask for.
CUiLanguage SystemUiLanguage();

}  // namespace vitrelle
