// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pakrun {

// Shows the bootstrapper's messages on standard error, each prefixed with the caption once the
// anchor has given one, and remembers whether anything was reported. The caption comes from the
// file and is shown escaped; messages escape their own paths.
class CReporter {
public:
    void SetCaption(std::string_view caption);
    const std::string& Caption() const { return caption_; }

    void Report(std::string_view message);
    bool HasReported() const { return reported_; }

private:
    std::string caption_;
    bool reported_ = false;
};

}  // namespace pakrun
