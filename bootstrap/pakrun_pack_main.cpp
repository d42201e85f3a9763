// SPDX-License-Identifier: MIT
#include "pack_command.h"
#include "packer.h"

#include <cstdio>

// Turns the command line into one packing run and its result into an exit code: 0 for a written
// file or the help text, 1 for a failure on a file, and 2 for an invalid command line or a
// refusal. Help goes to standard output, errors to standard error.
int main(int argc, char** argv)
{
    using pakrun::CPackCommand;
    using pakrun::CPackResult;

    const CPackCommand command = CPackCommand::Parse(argc, argv);
    switch (command.action) {
        case CPackCommand::Action::Help:
            std::fputs(CPackCommand::Usage(), stdout);
            return 0;
        case CPackCommand::Action::Invalid:
            std::fprintf(stderr, "pakrun-pack: %s\nTry 'pakrun-pack --help' for more information.\n",
                         command.error.c_str());
            return 2;
        case CPackCommand::Action::Pack:
            break;
    }

    const CPackResult result = pakrun::CPacker::Pack(command.request);
    switch (result.status) {
        case CPackResult::Status::Written:
            return 0;
        case CPackResult::Status::Failed:
            std::fprintf(stderr, "pakrun-pack: %s\n", result.message.c_str());
            return 1;
        case CPackResult::Status::Refused:
            break;
    }
    // Only a refusal gets here, as the other two statuses have returned.
    std::fprintf(stderr, "pakrun-pack: refused: %s\n", result.message.c_str());
    return 2;
}
