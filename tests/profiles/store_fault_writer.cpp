// SPDX-License-Identifier: MIT
// The writer process of the store fault tests:
//   store_fault_writer cycle FOLDER FIRST_ROUND
//       writes every entry of store_fault_entries.h, round after round from FIRST_ROUND, until it
//       is killed; after each write returns it says "ENTRY ROUND" on standard output.
//   store_fault_writer bulk FOLDER PREFIX COUNT
//       saves COUNT profiles PREFIX-0 ... and the last-exit values after each; exits 0 when every
//       write was taken.
#include "support/store_fault_entries.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace vitrelle;

namespace {

void Say(int entry, std::int32_t round)
{
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%d %d\n", entry, round);
    // Unbuffered, so that what the test reads is what happened before the kill.
    if (::write(1, line, std::size_t(n)) != n)
        std::_Exit(4);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "cycle") {
        CSettingsStore store{std::filesystem::path(argv[2])};
        if (!store.IsOpen())
            return 2;
        for (std::int32_t round = std::atoi(argv[3]);; ++round)
            for (int entry = 0; entry < test::kFaultEntries; ++entry) {
                if (!test::WriteFaultEntry(store, entry, round))
                    return 3;
                Say(entry, round);
            }
    }
    if (argc == 5 && std::string(argv[1]) == "bulk") {
        CSettingsStore store{std::filesystem::path(argv[2])};
        const int count = std::atoi(argv[4]);
        if (!store.IsOpen()) {
            std::fprintf(stderr, "store_fault_writer: %s\n", store.OpenError().c_str());
            return 1;
        }
        int failures = 0;
        for (int i = 0; i < count; ++i) {
            std::u16string name;
            for (char c : std::string(argv[3]) + "-" + std::to_string(i))
                name.push_back(char16_t(c));
            CVLParams p;
            test::FillRound(p, i);
            failures += SaveProfile(store, p, name) ? 0 : 1;
            failures += SaveLastExitValues(store, p, name) ? 0 : 1;
        }
        return failures == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: store_fault_writer cycle FOLDER FIRST_ROUND | bulk FOLDER PREFIX COUNT\n");
    return 2;
}
