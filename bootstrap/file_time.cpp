// SPDX-License-Identifier: MIT
#include "file_time.h"

#include <limits>

namespace pakrun {

// Converts between timespec and FILETIME by shifting the epoch and regrouping seconds and 100-ns
// units: Unix second 1 with 500 ns becomes 116,444,736,010,000,005.
std::uint64_t FileTimeFromTimespec(const timespec& time)
{
    const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kFileTimeEpochToUnixEpoch;
    if (seconds < 0)
        return 0;
    const auto whole = static_cast<std::uint64_t>(seconds);
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // The bound stays one second below the limit, so adding the fraction cannot wrap.
    if (whole > max / kFileTimeUnitsPerSecond - 1)
        return max;
    return whole * kFileTimeUnitsPerSecond + static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

timespec TimespecFromFileTime(std::uint64_t fileTime)
{
    timespec time{};
    // The subtraction is signed, so times before 1970 give negative seconds.
    time.tv_sec =
        static_cast<time_t>(static_cast<std::int64_t>(fileTime / kFileTimeUnitsPerSecond) - kFileTimeEpochToUnixEpoch);
    time.tv_nsec = static_cast<long>(fileTime % kFileTimeUnitsPerSecond) * 100;
    return time;
}

}  // namespace pakrun
