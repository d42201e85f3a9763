// SPDX-License-Identifier: MIT
#include "paint_helpers.h"

#include <QThreadPool>

namespace vitrelle {

void LimitPaintHelpers()
{
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

}  // namespace vitrelle
