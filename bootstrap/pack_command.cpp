// SPDX-License-Identifier: MIT
#include "pack_command.h"

#include "display_text.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace pakrun {

namespace {

// Turns the command line into a CPackRequest, driven by one table of options. Parse looks up each
// argument in the table, stores its value through the row's member pointer and marks the row as
// seen. After the last argument it checks the required rows and derives the two optional names
// from the input paths. The first error ends parsing. The values themselves are not judged here.
struct COptionRow {
    std::string_view longName;
    std::string_view shortName;
    std::string CPackRequest::*field;
    bool required;
};

// The row index also selects the flag in seen, which takes its size from this table, so a new
// option needs a row here but no change to the parsing loop.
constexpr std::array kOptions = {
    COptionRow{"--stub", "", &CPackRequest::stubPath, true},
    COptionRow{"--installer", "", &CPackRequest::installerPath, true},
    COptionRow{"--package", "", &CPackRequest::packagePath, true},
    COptionRow{"--caption", "", &CPackRequest::caption, true},
    COptionRow{"--folder", "", &CPackRequest::folderName, true},
    COptionRow{"--installer-name", "", &CPackRequest::installerName, false},
    COptionRow{"--package-name", "", &CPackRequest::packageName, false},
    COptionRow{"--output", "-o", &CPackRequest::outputPath, true},
};

// Starts from a fresh command, so the values parsed before the error are not handed to the caller.
CPackCommand Invalid(std::string error)
{
    CPackCommand command;
    command.error = std::move(error);
    return command;
}

// "/media/setup.bin" gives "setup.bin"; a path that ends in a slash gives an empty name.
std::string BaseName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace

CPackCommand CPackCommand::Parse(int argc, const char* const* argv)
{
    CPackCommand command;
    // Tracks presence separately from the value, so "--caption=" counts as given although its text
    // is empty.
    std::array<bool, kOptions.size()> seen{};
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Help returns before the check for missing options, but an error in an earlier argument
        // still comes first.
        if (arg == "-h" || arg == "--help") {
            command.action = Action::Help;
            return command;
        }
        std::string_view name = arg;
        std::string_view value;
        bool inlineValue = false;
        // Splits at the first '=', so "--caption=a=b" gives the value "a=b". Short options are not
        // split: "-o=x" is looked up whole and reported as unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        std::size_t row = 0;
        // The test for an empty short name matters for an empty argument, which would otherwise
        // match the first row without a short name.
        while (row < kOptions.size() && name != kOptions[row].longName &&
               (kOptions[row].shortName.empty() || name != kOptions[row].shortName))
            ++row;
        if (row == kOptions.size())
            return Invalid(arg.starts_with("-") ? "unknown option '" + Printable(name) + "'"
                                                : "unexpected argument '" + Printable(arg) + "'");
        // Checked per row, so "-o" followed by "--output" is also a repetition.
        if (seen[row])
            return Invalid("option " + std::string(kOptions[row].longName) + " given twice");
        if (!inlineValue) {
            if (i + 1 >= argc)
                return Invalid("option " + std::string(kOptions[row].longName) + " needs a value");
            // The next argument is taken as it stands, even if it looks like an option: "--caption
            // -h" sets the caption to "-h" and shows no help. Advancing i keeps it from being
            // parsed again.
            value = argv[++i];
        }
        seen[row] = true;
        command.request.*kOptions[row].field = std::string(value);
    }
    for (std::size_t row = 0; row < kOptions.size(); ++row) {
        if (kOptions[row].required && !seen[row])
            return Invalid("missing option " + std::string(kOptions[row].longName));
    }
    // Finds the row by its member pointer, so the defaults below do not depend on the order of the
    // table.
    const auto given = [&seen](std::string CPackRequest::*field) {
        for (std::size_t row = 0; row < kOptions.size(); ++row) {
            if (kOptions[row].field == field)
                return seen[row];
        }
        return false;
    };
    CPackRequest& request = command.request;
    // Asks whether the option was given, not whether the name is empty, so an explicit
    // "--installer-name=" stays empty and is not replaced by the default.
    if (!given(&CPackRequest::installerName))
        request.installerName = BaseName(request.installerPath);
    if (!given(&CPackRequest::packageName))
        request.packageName = BaseName(request.packagePath);
    // Set last, so only a command that passed every check asks for packing.
    command.action = Action::Pack;
    return command;
}

// Returns a string literal, which the caller must not free. The text is not built from kOptions,
// so a change to the table has to be repeated here.
const char* CPackCommand::Usage()
{
    return "Usage: pakrun-pack --stub FILE --installer FILE --package FILE --caption TEXT\n"
           "                   --folder NAME [--installer-name NAME] [--package-name NAME]\n"
           "                   -o FILE\n"
           "\n"
           "Writes a setup bootstrapper: a copy of the pakrun program followed by the installer,\n"
           "the package and the payload anchor that names them. When run, the bootstrapper\n"
           "extracts both files into a private folder of the temporary folder, starts the\n"
           "installer, waits for it and deletes what it extracted.\n"
           "\n"
           "  --stub FILE            the pakrun program that will carry the payload\n"
           "  --installer FILE       the installer; an ELF program or a \"#!\" script is run\n"
           "                         directly, anything else is opened with xdg-open\n"
           "  --package FILE         the package the installer installs\n"
           "  --caption TEXT         the product title that prefixes the bootstrapper's messages\n"
           "  --folder NAME          the folder made in the user's temporary folder\n"
           "  --installer-name NAME  the extracted installer's file name\n"
           "                         (default: the installer's base name)\n"
           "  --package-name NAME    the extracted package's file name\n"
           "                         (default: the package's base name)\n"
           "  -o, --output FILE      the bootstrapper to write; it appears complete or not at all\n"
           "  -h, --help             show this help\n"
           "\n"
           "Options also take the form --option=VALUE. Texts and names are UTF-8; names must be\n"
           "plain file names (not empty, no '/', not '.' or '..', at most 255 bytes) and the two\n"
           "file names must differ. The extracted files get the modification times of the given\n"
           "files. Messages show control characters and '\\' escaped (\\n, \\e, \\\\).\n"
           "\n"
           "Exit status: 0 written; 1 a file could not be read or written; 2 bad usage, or input\n"
           "the bootstrapper could not use (the output is then not written).\n";
}

}  // namespace pakrun
