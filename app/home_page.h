#pragma once

#include <QString>
#include <QUrl>

namespace vitrelle {

// The home page's base address as the build set it; it ends in "?ver=".
QString HomePageBase();
// The home page with the version as its query: the base address followed by "1.0.0.1".
QUrl HomePageUrl(const QString& base = HomePageBase());

}  // namespace vitrelle
