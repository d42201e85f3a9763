// SPDX-License-Identifier: MIT
#pragma once

#include <time.h>

#include <cstdint>

namespace pakrun {

// The anchor's time stamps are Windows FILETIMEs: 100-ns units since 1601-01-01 UTC.
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10'000'000;
constexpr std::int64_t kFileTimeEpochToUnixEpoch = 11'644'473'600;  // seconds

// Sub-100-ns digits are dropped; times before 1601 become 0 and times past the FILETIME range
// its maximum, since a FILETIME cannot hold them.
std::uint64_t FileTimeFromTimespec(const timespec& time);

timespec TimespecFromFileTime(std::uint64_t fileTime);

}  // namespace pakrun
