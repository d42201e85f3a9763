#include "home_page.h"

#include "app_identity.h"

namespace vitrelle {

QString HomePageBase()
{
    return QStringLiteral(VITRELLE_HOMEPAGE_BASE);
}

QUrl HomePageUrl(const QString& base)
{
    return QUrl(base + QString::fromUtf8(kVersionText));
}

}  // namespace vitrelle
