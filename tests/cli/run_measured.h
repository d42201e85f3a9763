// SPDX-License-Identifier: MIT
#pragma once

#include "run_render.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vitrelle {

using CChildRun = CRun;

// Runs vitrelle-render with `args` in `folder`, the store under `folder`/config; the child's own
// peak resident size comes from wait4.
inline CChildRun RunMeasured(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    return RunRenderFrom(args, folder, "", {}, folder / "config");
}

}  // namespace vitrelle
