// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

namespace pakrun {

// The outcome of one step of the bootstrapper: success, or the text to report.
class [[nodiscard]] CStepResult {
public:
    static CStepResult Ok() { return CStepResult(); }
    static CStepResult Fail(std::string message) { return CStepResult(std::move(message)); }

    bool IsOk() const { return ok_; }
    const std::string& Message() const { return message_; }

private:
    CStepResult() = default;
    explicit CStepResult(std::string message) : ok_(false), message_(std::move(message)) {}

    bool ok_ = true;
    std::string message_;
};

}  // namespace pakrun
