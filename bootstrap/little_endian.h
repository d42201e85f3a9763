// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace pakrun {

// The anchor's integers are little-endian whatever the host; these read and write them bytewise.

inline std::uint64_t LoadLe(const std::uint8_t* p, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i-- > 0;)
        value = (value << 8) | p[i];
    return value;
}

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(LoadLe(p, 4));
}
inline std::uint64_t LoadLe64(const std::uint8_t* p)
{
    return LoadLe(p, 8);
}

inline void StoreLe(std::uint8_t* p, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i, value >>= 8)
        p[i] = static_cast<std::uint8_t>(value & 0xFF);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t value)
{
    StoreLe(p, value, 4);
}
inline void StoreLe64(std::uint8_t* p, std::uint64_t value)
{
    StoreLe(p, value, 8);
}

}  // namespace pakrun
