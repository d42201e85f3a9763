// SPDX-License-Identifier: MIT
#pragma once
// What the kernel says of a process's memory: whether transparent huge pages are offered, and the
// mappings of /proc/PID/smaps with their VmFlags (" hg": advised for huge pages).
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vitrelle::test {

// True when the kernel offers transparent huge pages to memory that asks for them.
inline bool HugePagesOffered()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return in && modes.find("[never]") == std::string::npos;
}

struct CMemoryMapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    std::string name;
    std::string flags;  // the VmFlags line
};

// The mappings an smaps file lists (this process's by default).
inline std::vector<CMemoryMapping> MemoryMappings(const std::string& smapsPath = "/proc/self/smaps")
{
    std::ifstream smaps(smapsPath);
    std::vector<CMemoryMapping> mappings;
    for (std::string line; std::getline(smaps, line);) {
        CMemoryMapping m;
        char dash = 0;
        std::string permissions, offset, device, inode;
        std::istringstream head(line);
        if (head >> std::hex >> m.begin >> dash >> m.end >> permissions >> offset >> device >> inode && dash == '-') {
            head >> m.name;
            mappings.push_back(m);
        } else if (!mappings.empty() && line.rfind("VmFlags:", 0) == 0) {
            mappings.back().flags = line;
        }
    }
    return mappings;
}

// The one of `mappings` that holds `p`, or null.
inline const CMemoryMapping* MappingHolding(const std::vector<CMemoryMapping>& mappings, const void* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (const CMemoryMapping& m : mappings)
        if (m.begin <= at && at < m.end)
            return &m;
    return nullptr;
}

}  // namespace vitrelle::test
