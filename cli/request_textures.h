// SPDX-License-Identifier: MIT
#pragma once

#include "cli_options.h"

#include <string>

namespace vitrelle {

// Loads the pictures of the request's texture fills that name a file but hold no picture yet
// (those the command line gave; a profile's come loaded), canvas first, then glyphs and shadows.
// Together with the pictures already held they stay within the record's texture budget. Returns
// "" or the message for the first picture that cannot be used.
std::string LoadRequestedTextures(CRenderRequest& request);

// Why a picture cannot be used, as a message names it.
std::string DescribePictureError(const CPictureLoad& load);

}  // namespace vitrelle
