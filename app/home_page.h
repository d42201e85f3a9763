// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

namespace vitrelle {

// The home page's base address as the build set it; it ends in "?ver=". Empty when the build
// gives the program no home page.
QString HomePageBase();
// Whether the program offers a home page for this base address: a blank one means none, and the
// menu item and the about box's button that would open it are not shown.
bool OffersHomePage(const QString& base);
// The home page with the version as its query: the base address followed by "1.0.0.1".
QUrl HomePageUrl(const QString& base = HomePageBase());

}  // namespace vitrelle
