#pragma once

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
    std::string actionArgument;           // the file or name of a profile action
    std::optional<std::string> text;      // UTF-8, from --text or the argument
    std::optional<std::string> textFile;  // "-" reads standard input
    bool batch = false;                   // one image per input line
    std::string output = "vitrelle.png";  // "-" writes to standard output
    CVLPngOptions png = CVLPngOptions::Fast();
    std::unique_ptr<CVLParams> params = std::make_unique<CVLParams>();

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

// The text of --help.
std::string UsageText();

// `s` in double quotes, for messages, with what a terminal would act on escaped (see Printable).
std::string Quote(std::string_view s);

// A colour as "#RRGGBB" or "#AARRGGBB" (the "#" may be left out); six digits mean opaque.
std::optional<ARGB> ParseColorArgument(std::string_view text);
// A fill: a colour, "gradient:COLOR1,COLOR2" or "texture:FILE[,tile|whole|line]", applied to
// `fill`. Returns an error or "". A texture fill is left naming its file, its picture not yet
// loaded: LoadRequestedTextures loads it.
std::string ParseFillArgument(std::string_view text, CVLBrushInfo& fill);

}  // namespace vitrelle
