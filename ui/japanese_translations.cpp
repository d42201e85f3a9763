#include "japanese_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace vitrelle {

bool InstallJapaneseTranslations()
{
    static bool installed = false;
    if (installed) {
        return true;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    // The application object owns the translator from here on, for the rest of the process.
    translator.release()->setParent(QCoreApplication::instance());
    installed = true;
    return true;
}

}  // namespace vitrelle
