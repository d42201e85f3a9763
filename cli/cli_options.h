// SPDX-License-Identifier: MIT
#pragma once

#include "colour_argument.h"
#include "image_encode.h"
#include "encode_png.h"
#include "params.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vitrelle {

struct CCommandLineOption;

// What one run of vitrelle-render is asked to do.
struct CRenderRequest {
    enum class Action { Render, Help, Version, ListProfiles, ExportProfiles, ImportProfiles, DeleteProfile };

    Action action = Action::Render;
    std::string actionArgument;            // the file or name of a profile action
    std::optional<std::string> text;       // UTF-8, from --text or the argument
    std::optional<std::string> textFile;   // "-" reads standard input
    bool batch = false;                    // one image per input line
    std::string output = "vitrelle.png";   // "-" writes to standard output
    std::optional<CVLImageFormat> format;  // --format; otherwise the output's extension decides
    CVLEncodeOptions encode;               // its format is set by ChooseOutputFormat
    std::unique_ptr<CVLParams> params = std::make_unique<CVLParams>();
    float scale = 1.0f;                   // --scale: the design drawn this many times larger
    bool fontGiven = false;               // --font named the family
    std::optional<std::string> fontFile;  // --font-file: a font to use without installing it

    std::vector<std::string> profiles;       // --profile names, UTF-8, in order
    std::optional<std::string> profileFile;  // --profile-file: profiles come from an export file
    std::optional<std::string> saveProfile;  // --save-profile: store the effective settings
    // Settings options given after --profile, replayed over the loaded profile.
    std::vector<std::pair<const CCommandLineOption*, std::string>> editsAfterProfile;

    // True when the settings start from a profile rather than the defaults.
    bool RendersFromProfile() const { return action == Action::Render && !profiles.empty(); }
};

// Parses the command line into `request`. Returns an empty string on success, otherwise the
// message for the user (without the program name).
std::string ParseCommandLine(int argc, const char* const* argv, CRenderRequest& request);

// Makes `profile` the request's settings, then applies again the settings options that followed
// --profile on the command line, so that they override the profile's fields.
void ApplyProfile(CRenderRequest& request, const CVLParams& profile);

// The format to write `output` in: --format when given, else the extension of `output` (PNG for
// standard output and for a name without an extension). Returns an error for an extension that
// names no format, or "".
std::string ChooseOutputFormat(CRenderRequest& request, const std::string& output);

// One line for each translucent fill or outline colour of the request's settings that their
// style draws opaque, naming the option and the style.
std::vector<std::string> IgnoredAlphaWarnings(const CVLParams& params);

// The text of --help.
std::string UsageText();

// `s` in double quotes, for messages, with what a terminal would act on escaped (see Printable).
std::string Quote(std::string_view s);

// A fill: a colour, "gradient:COLOR1,COLOR2" or "texture:FILE[,tile|whole|line]", applied to
// `fill`. Returns an error or "". A texture fill is left naming its file, its picture not yet
// loaded: LoadRequestedTextures loads it.
std::string ParseFillArgument(std::string_view text, CVLBrushInfo& fill);

}  // namespace vitrelle
