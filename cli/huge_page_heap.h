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

// Gives the allocator's heap a free block of `room` bytes (whole huge pages) advised for
// transparent huge pages, from which the blocks that follow are cut while it lasts. A run of
// vitrelle-render touches a few mebibytes of small blocks (the font configuration, the fonts,
// Cairo's glyph cache and masks), and on virtual machines the first touch of each fresh 4 KiB page
// costs a fault of about 10 µs, a third of a small run's time there; a huge page fills 2 MiB at
// once for about the price of twenty. The room stays the heap's once touched, but the heap's top
// lies past it and is given back as before, so that larger blocks still come and go on mappings of
// their own. Only glibc's allocator is set up; under another one (a sanitizer's) nothing is done.
// Call once, early, before threads start.
CHugePageHeap PrepareHugePageHeap(std::size_t room);

}  // namespace vitrelle
