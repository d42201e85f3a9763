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
    // The room as one block, whose header lies before it and whose successor's after it, so that
    // it is advised before a byte of it is written; then a small block after it for good, so that
    // the room once freed is a free block of its own and not the heap's top, which glibc gives
    // back to the system beyond 128 KiB.
    void* roomBlock = std::malloc(room + sizeof(std::size_t));
    keptBlock = roomBlock;
    const bool advised = reinterpret_cast<std::uintptr_t>(roomBlock) == begin && begin % kHugePage == 0 &&
                         madvise(roomBlock, room, MADV_HUGEPAGE) == 0;
    // A block that glibc takes from a free one lower down is not the one after the room: larger
    // ones until one is.
    const std::uintptr_t after = begin + room + 2 * sizeof(std::size_t);
    bool fenced = false;
    for (std::size_t size = 4096; advised && !fenced && size <= (std::size_t(1) << 20); size *= 2) {
        void* fence = std::malloc(size);
        fenced = reinterpret_cast<std::uintptr_t>(fence) == after;
        if (fenced)
            keptBlock = fence;
        else
            std::free(fence);
    }
    mallopt(M_MMAP_MAX, kMostMappedBlocks);
    std::free(roomBlock);
    if (!fenced)
        return {};
    return {begin, begin + room};
}

#else

CHugePageHeap PrepareHugePageHeap(std::size_t)
{
    return {};
}

#endif

}  // namespace vitrelle
