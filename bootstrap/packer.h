// SPDX-License-Identifier: MIT
#pragma once

#include "pack_command.h"

#include <string>

namespace pakrun {

// The outcome of packing: written, refused before anything was written, or failed on a file.
struct CPackResult {
    enum class Status { Written, Refused, Failed };

    Status status = Status::Written;
    std::string message;
};

// Builds a bootstrapper: the stub, the installer right after it, zeros up to a multiple of 8,
// the package, zeros up to a multiple of 128, then the anchor. It refuses whatever the
// bootstrapper's own anchor search would reject, and checks the written file with that search.
class CPacker {
public:
    static CPackResult Pack(const CPackRequest& request);
};

}  // namespace pakrun
