// SPDX-License-Identifier: MIT
#include "ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

// Resources of a static library must be registered by name, outside any namespace.
static void InitTranslationResources()
{
    Q_INIT_RESOURCE(vitrelle_translations);
}

namespace vitrelle {

namespace {

// The translators installed last; the application object owns them.
std::vector<QTranslator*>& Installed()
{
    static std::vector<QTranslator*> translators;
    return translators;
}

void RemoveInstalled()
{
    for (QTranslator* translator : Installed()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    Installed().clear();
}

bool Install(const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder) || !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    translator->setParent(QCoreApplication::instance());
    Installed().push_back(translator.release());
    return true;
}

}  // namespace

CUiLanguage ChooseUiLanguage(const QStringList& preferred)
{
    for (const QString& name : preferred) {
        const QString language = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == QLatin1String("ja")) {
            return CUiLanguage::Japanese;
        }
        if (language == QLatin1String("en")) {
            return CUiLanguage::English;
        }
    }
    return CUiLanguage::English;
}

bool InstallUiLanguage(CUiLanguage language)
{
    InitTranslationResources();
    RemoveInstalled();
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (language) {
        case CUiLanguage::Japanese:
            // The source texts are Japanese; only Qt's own words need a translation.
            return Install(QStringLiteral("qtbase_ja"), qtFolder);
        case CUiLanguage::English:
            // Qt's own words are English already.
            return Install(QStringLiteral("vitrelle_en"), QStringLiteral(":/i18n"));
    }
    return false;
}

CUiLanguage SystemUiLanguage()
{
    return ChooseUiLanguage(QLocale::system().uiLanguages());
}

}  // namespace vitrelle
