// SPDX-License-Identifier: MIT
#include "store_result.h"

#include "settings_store.h"

#include <cstdio>

namespace vitrelle {
namespace {

// Turns a CStoreResult into the phrase shown to the user. DescribeStoreFailure picks the wording
// by failure kind and fills in the fields that kind uses, with PlainQuote as the quoting when the
// caller gives none and Seconds for the wait.
std::string PlainQuote(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text);
    quoted.push_back('"');
    return quoted;
}

// 15000 -> "15", 250 -> "0.25"
std::string Seconds(int ms)
{
    char text[32];
    // Whole seconds avoid %g, which keeps six significant digits: it would print 1000000 s as
    // "1e+06".
    if (ms % 1000 == 0)
        std::snprintf(text, sizeof text, "%d", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

}  // namespace

std::string DescribeStoreFailure(const CStoreResult& result, CQuoteFunction quote)
{
    if (quote == nullptr)
        quote = PlainQuote;
    // Quoted even when empty, so the cases below must test result.path and not this string, which
    // then still holds the quotes.
    const std::string path = quote(result.path.string());
    switch (result.failure) {
        case CStoreFailure::None:
            return {};
        case CStoreFailure::Locked:
            return "the settings store is locked by another program (waited " + Seconds(result.waitedMs) + " s)";
        case CStoreFailure::NotAStore:
            return "the file " + path + " is not a settings store (" + result.detail + ")";
        case CStoreFailure::DiskFull:
            // ClassifyStoreError fills in the path, but a result without one still gives a
            // complete phrase.
            return result.path.empty() ? "no space left on the disk"
                                       : "no space left on the disk for the settings store " + path;
        case CStoreFailure::NameTooLong:
            return "the name is too long for the settings store (" + std::to_string(result.nameUnits) +
                   " code units; at most " + std::to_string(CSettingsStore::kMaxNameUnits) + ")";
        case CStoreFailure::ForeignOwner:
            return std::string(result.isFolder ? "the settings folder " : "the settings file ") + path +
                   " belongs to another user (uid " + std::to_string(result.owner) + "); not using it";
        case CStoreFailure::SymbolicLink:
            return std::string(result.isFolder ? "the settings folder " : "the settings file ") + path +
                   " is a symbolic link; not using it";
        case CStoreFailure::Failed:
            break;
    }
    // Failed ends up here: its detail is already the whole message.
    return result.detail;
}

}  // namespace vitrelle
