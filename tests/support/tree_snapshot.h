// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vitrelle::test {

// Every entry under `root` with its type, mode, owner and bytes (or link target), one a line in
// name order, to show that nothing was created, changed or removed.
inline std::string TreeSnapshot(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::ostringstream line;
        line << fs::relative(entry.path(), root).string() << " mode " << std::oct << info.st_mode << std::dec << " uid "
             << info.st_uid << " ";
        if (S_ISLNK(info.st_mode)) {
            line << "-> " << fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            line << bytes.size() << " bytes " << std::hash<std::string>()(bytes);
        }
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& line : lines)
        all += line + "\n";
    return all;
}

}  // namespace vitrelle::test
