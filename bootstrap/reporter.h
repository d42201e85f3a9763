#pragma once

#include <string>
#include <string_view>

namespace pakrun {

// Shows the bootstrapper's messages on standard error, each prefixed with the caption once the
// anchor has given one, and remembers whether anything was reported.
class CReporter {
public:
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    const std::string& Caption() const { return caption_; }

    void Report(std::string_view message);
    bool HasReported() const { return reported_; }

private:
    std::string caption_;
    bool reported_ = false;
};

}  // namespace pakrun
