// SPDX-License-Identifier: MIT
// Any bytes as a stored parameter record, and as the stored extra settings beside one. What
// reads must write out and read back to the same bytes: what the store or an export file
// accepted once, it accepts again unchanged.
#include "archive.h"
#include "fuzz_sandbox.h"
#include "params.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

using namespace vitrelle;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

namespace {

void CheckExtraSettings(std::span<const std::uint8_t> bytes)
{
    CVLExtraParams extra;
    extra.letterSpacing = 77;
    if (!ReadExtraParams(bytes, extra)) {
        if (extra.letterSpacing != 77)
            std::abort();  // a failed read must leave the settings alone
        return;
    }
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    CVLExtraParams again;
    if (!WriteExtraParams(extra, first) || !ReadExtraParams(first, again) || !(again == extra) ||
        !WriteExtraParams(again, second) || first != second)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    CheckExtraSettings(bytes);
    CVLParams live;
    live.fontName = u"unchanged";
    if (!ReadParamsInto(bytes, live)) {
        if (live.fontName != u"unchanged")
            std::abort();  // a failed read must leave the live record alone
        return 0;
    }
    std::vector<std::uint8_t> first;
    if (!WriteParams(live, first))
        std::abort();
    CVLParams again;
    std::vector<std::uint8_t> second;
    if (!ReadParams(first, again) || !WriteParams(again, second) || first != second)
        std::abort();
    return 0;
}
