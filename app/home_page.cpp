// SPDX-License-Identifier: MIT
#include "home_page.h"

#include "app_identity.h"

namespace vitrelle {

QString HomePageBase()
{
    // Spaces around the build's value are dropped, so a value of blanks alone becomes the empty
    // base.
    return QStringLiteral(VITRELLE_HOME_PAGE).trimmed();
}

bool OffersHomePage(const QString& base)
{
    return !base.trimmed().isEmpty();
}

QUrl HomePageUrl(const QString& base)
{
    return QUrl(base.trimmed() + QString::fromUtf8(kVersionText));
}

}  // namespace vitrelle
