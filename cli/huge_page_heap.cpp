// SPDX-License-Identifier: MIT
#include "huge_page_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VITRELLE_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VITRELLE_OWN_ALLOCATOR 0
#endif
#endif
#if !defined(VITRELLE_OWN_ALLOCATOR) && defined(__GLIBC__) && defined(MADV_HUGEPAGE) && \
    (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
#define VITRELLE_OWN_ALLOCATOR 1
#endif

namespace vitrelle {

#if VITRELLE_OWN_ALLOCATOR

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// glibc's default for how many blocks it maps on their own.
constexpr int kMostMappedBlocks = 65536;

std::uintptr_t RoundUp(std::uintptr_t n, std::uintptr_t unit)
{
    return (n + unit - 1) / unit * unit;
}

std::uintptr_t Break()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

// Blocks kept from the compiler, which may otherwise leave out a block nobody reads.
void* volatile keptBlock = nullptr;

// Where the next block cut from the heap starts: its top chunk's free room, which ends at the
// break, less the chunk's header. The header lies in the 16 bytes before the block, so that a
// block starting on a huge page boundary leaves that huge page untouched until it is advised.
std::uintptr_t NextBlock()
{
    return Break() - mallinfo2().keepcost + 2 * sizeof(std::size_t);
}

}  // namespace

CHugePageHeap PrepareHugePageHeap(std::size_t room)
{
    room = RoundUp(std::clamp<std::size_t>(room, kHugePage, std::size_t(INT_MAX) / 2), kHugePage);
    // Until the heap is set up every block comes from it, however large.
    mallopt(M_MMAP_MAX, 0);
    // Blocks that run up to the next huge page boundary, never freed, so that the heap goes on
    // from there: their pages stay untouched but for the first. A block of that size may come
    // from a free one lower down instead, hence a few tries.
    for (int i = 0; i < 4 && NextBlock() % kHugePage != 0; ++i) {
        std::uintptr_t gap = RoundUp(NextBlock(), kHugePage) - NextBlock();
        if (gap < 64)
            gap += kHugePage;
        keptBlock = std::malloc(gap - sizeof(std::size_t));
    }
    const std::uintptr_t begin = NextBlock();
    // The heap grows and is trimmed `room` at a time; grown once now, the room can be advised
    // before anything is written in it.
    mallopt(M_TOP_PAD, int(room));
    keptBlock = std::malloc(room);
    std::free(keptBlock);
    keptBlock = nullptr;
    mallopt(M_MMAP_MAX, kMostMappedBlocks);
    const std::uintptr_t end = std::min(Break() / kHugePage * kHugePage, begin + room);
    if (begin % kHugePage != 0 || end <= begin ||
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0)
        return {};
    return {begin, end};
}

#else

CHugePageHeap PrepareHugePageHeap(std::size_t)
{
    return {};
}

#endif

}  // namespace vitrelle
