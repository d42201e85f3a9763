// SPDX-License-Identifier: MIT
#pragma once

#include "cli_options.h"

#include <filesystem>
#include <iosfwd>

namespace vitrelle {

// The outcome of a profile step: an exit status (0, 1 or 2 as vitrelle-render uses them) and,
// when it is not 0, the message for the user.
struct CCommandResult {
    int status = 0;
    std::string message;

    bool Ok() const { return status == 0; }
};

// Runs --list-profiles, --export-profiles, --import-profiles or --delete-profile against the
// store in `storeFolder`. Listings and reports of replaced profiles go to `out`.
CCommandResult RunProfileAction(const CRenderRequest& request, const std::filesystem::path& storeFolder,
                                std::ostream& out);

// Loads the profile the request names (from the store, or from --profile-file) and applies it
// with the options that followed it. Does nothing when the request names none.
CCommandResult LoadRequestedProfile(CRenderRequest& request, const std::filesystem::path& storeFolder);

// Stores the request's effective settings under --save-profile's name; `out` hears when an
// existing profile was replaced.
CCommandResult SaveRequestedProfile(const CRenderRequest& request, const std::filesystem::path& storeFolder,
                                    std::ostream& out);

}  // namespace vitrelle
