// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace vitrelle {

// The part of the allocator's heap advised for transparent huge pages; empty when none is.
struct CHugePageHeap {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;

    bool Holds(const void* p) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return begin <= at && at < end;
    }
};

// Lays the allocator's heap from here on on memory advised for transparent huge pages: the next
// `room` bytes (whole huge pages) of it. A run of vitrelle-render touches a few mebibytes of
// small blocks (the font configuration, the fonts, Cairo's glyph cache and masks), and on virtual
// machines the first touch of each fresh 4 KiB page costs a fault of about 10 µs, a third of a
// small run's time there; a huge page fills 2 MiB at once for about the price of twenty. The heap
// then grows and keeps free at its top `room` at a time instead of 128 KiB: glibc cuts any block
// that fits in its top from there, so a small room keeps blocks of an image's size on mappings of
// their own, which go back to the system when freed. Only glibc's allocator is set up; under
// another one (a sanitizer's) nothing is done. Call once, early, before threads start.
CHugePageHeap PrepareHugePageHeap(std::size_t room);

}  // namespace vitrelle
