// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace pakrun {

// What the packer is asked to build; the names are UTF-8 as given on the command line.
struct CPackRequest {
    std::string stubPath;
    std::string installerPath;
    std::string packagePath;
    std::string caption;
    std::string folderName;
    std::string installerName;  // defaults to the installer's base name
    std::string packageName;    // defaults to the package's base name
    std::string outputPath;
};

// The packer's command line, parsed.
struct CPackCommand {
    enum class Action { Pack, Help, Invalid };

    Action action = Action::Invalid;
    CPackRequest request;
    std::string error;  // for Invalid: what was wrong

    static CPackCommand Parse(int argc, const char* const* argv);
    static const char* Usage();
};

}  // namespace pakrun
