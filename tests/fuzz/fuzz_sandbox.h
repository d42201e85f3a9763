// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vitrelle::fuzz {

// Makes a private folder holding two small texture pictures (t.png, 8 x 8 with transparency, and
// o.png, 3 x 5 opaque) and makes it the working folder, so that texture paths a fuzzer writes
// resolve there. Called once from LLVMFuzzerInitialize; aborts when the folder cannot be made.
void EnterSandbox();

}  // namespace vitrelle::fuzz
