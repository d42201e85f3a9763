// SPDX-License-Identifier: MIT
// Any bytes as the command line's colour or fill argument (hex, names, rgb() and rgba()). Texture fills name files,
// which are then loaded as vitrelle-render loads them, so the fuzzer keeps to colours and gradients and to texture
// names inside its sandbox folder (no "/").
#include "cli_options.h"
#include "fuzz_sandbox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace vitrelle;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    if (const auto colour = ParseColorArgument(text, &why)) {
        // What was read prints back as #AARRGGBB and reads again as the same colour.
        char printed[16];
        std::snprintf(printed, sizeof printed, "#%08X", unsigned(*colour));
        if (ParseColorArgument(printed) != colour)
            std::abort();
    } else if (why.empty() || ColourErrorMessage(text).find("#AARRGGBB (alpha first") == std::string::npos) {
        // Every refusal says why and how colours are written.
        std::abort();
    }
    if (text.starts_with("texture:") && text.find('/') != std::string_view::npos)
        return 0;
    CVLParams params;
    for (CVLBrushInfo* fill : {&params.textFill, &params.canvasFill}) {
        const CVLBrushInfo before(*fill);
        const std::string error = ParseFillArgument(text, *fill);
        // A refused colour or gradient leaves the fill as it was.
        if (!error.empty() && !text.starts_with("texture:") &&
            (fill->fillType != before.fillType || !fill->IsSame(before)))
            std::abort();
        if (error.empty() && fill->fillType == CVLBrushInfo::kTexture)
            fill->LoadTexture();
    }
    return 0;
}
