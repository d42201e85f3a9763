// SPDX-License-Identifier: MIT
// Any bytes as a profile export file. A file that parses must write out and parse again to the
// same names and records.
#include "archive.h"
#include "export_file.h"
#include "fuzz_sandbox.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

using namespace vitrelle;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CImportProfileItems items;
    if (!ParseExportBytes(std::span<const std::uint8_t>(data, size), items)) {
        if (!items.empty())
            std::abort();  // a refused file gives no items
        return 0;
    }
    std::vector<std::pair<std::u16string, const CVLParams*>> entries;
    for (const auto& item : items) {
        (void)item->DisplayText();
        entries.emplace_back(item->name, &item->params);
    }
    std::vector<std::uint8_t> written;
    if (!WriteExportBytes(entries, written))
        std::abort();
    CImportProfileItems again;
    if (!ParseExportBytes(written, again) || again.size() != items.size())
        std::abort();
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::vector<std::uint8_t> a, b;
        if (again[i]->name != items[i]->name || !WriteParams(items[i]->params, a) ||
            !WriteParams(again[i]->params, b) || a != b)
            std::abort();
    }
    return 0;
}
