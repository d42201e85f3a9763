// SPDX-License-Identifier: MIT
#include "reporter.h"

#include "display_text.h"

#include <unistd.h>

#include <cerrno>

namespace pakrun {

void CReporter::SetCaption(std::string_view caption)
{
    caption_ = Printable(caption);
}

void CReporter::Report(std::string_view message)
{
    reported_ = true;
    std::string line;
    if (!caption_.empty()) {
        line += caption_;
        line += ": ";
    }
    line += message;
    line += '\n';
    // One write per message keeps it whole next to the installer's own output.
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace pakrun
