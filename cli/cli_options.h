#pragma once

#include "gfx/png_writer.h"
#include "params.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vitrelle {

// What one run of vitrelle-render is asked to do.
struct CRenderRequest {
    enum class Action { Render, Help, Version };

    Action action = Action::Render;
    std::optional<std::string> text;      // UTF-8, from --text or the argument
    std::optional<std::string> textFile;  // "-" reads standard input
    bool batch = false;                   // one image per input line
    std::string output = "vitrelle.png";  // "-" writes to standard output
    CVLPngOptions png = CVLPngOptions::Fast();
    std::unique_ptr<CVLParams> params = std::make_unique<CVLParams>();
};

// Parses the command line into `request`. Returns an empty string on success, otherwise the
// message for the user (without the program name).
std::string ParseCommandLine(int argc, const char* const* argv, CRenderRequest& request);

// The text of --help.
std::string UsageText();

// A colour as "#RRGGBB" or "#AARRGGBB" (the "#" may be left out); six digits mean opaque.
std::optional<ARGB> ParseColorArgument(std::string_view text);
// A fill: a colour, "gradient:COLOR1,COLOR2" or "texture:FILE[,tile|whole|line]", applied to
// `fill`. Returns an error or "".
std::string ParseFillArgument(std::string_view text, CVLBrushInfo& fill);

}  // namespace vitrelle
