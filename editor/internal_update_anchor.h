// SPDX-License-Identifier: MIT
#pragma once

namespace vitrelle {

// Raises a counter for as long as it lives, so that the change notifications the dialog causes
// while it writes its own controls are told apart from the user's edits.
class CInternalUpdateAnchor {
public:
    explicit CInternalUpdateAnchor(int& counter) : counter_(counter) { ++counter_; }
    virtual ~CInternalUpdateAnchor() { --counter_; }
    CInternalUpdateAnchor(const CInternalUpdateAnchor&) = delete;
    CInternalUpdateAnchor& operator=(const CInternalUpdateAnchor&) = delete;

private:
    int& counter_;
};

}  // namespace vitrelle
