#pragma once

namespace vitrelle {

// Makes Qt's own words (standard buttons, file dialogs, context menus) Japanese whatever the
// system language, as the rest of the interface is. Safe to call more than once; true when
// Qt's Japanese translations were found and installed.
bool InstallJapaneseTranslations();

}  // namespace vitrelle
