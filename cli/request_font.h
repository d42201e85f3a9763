// SPDX-License-Identifier: MIT
#pragma once

#include "cli_options.h"

#include <string>

namespace vitrelle {

// What settling the request's font family gave: a message for the user, or an error.
struct CFontSettlement {
    std::string error;    // why the run cannot go on; "" when it can
    std::string warning;  // one line naming the family used in place of a missing one, or ""
};

// Adds the --font-file font to this process and makes its family the one to render with, unless
// --font names another installed family. Names the substitute of a missing family that the user
// asked for (through --font, or a profile holding another family than the built-in default); the
// built-in default is replaced quietly.
CFontSettlement SettleRequestedFont(CRenderRequest& request);

}  // namespace vitrelle
