// SPDX-License-Identifier: MIT
#pragma once

#include "store_result.h"

#include <QString>

namespace vitrelle {

// A message about the settings store: the program's own text, then on a line of its own why the
// store failed, when that is known.
inline QString WithStoreReason(const QString& text, const CStoreResult& result)
{
    const std::string reason = DescribeStoreFailure(result);
    return reason.empty() ? text : text + QLatin1Char('\n') + QString::fromStdString(reason);
}

}  // namespace vitrelle
