// SPDX-License-Identifier: MIT
#include "gfx/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace vitrelle {

namespace {

std::size_t RoundUp(std::size_t n, std::size_t unit)
{
    return (n + unit - 1) / unit * unit;
}

}  // namespace

std::unique_ptr<CZeroedPages> CZeroedPages::Allocate(std::size_t size, bool hugePages)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    if (size == 0 || size > SIZE_MAX / 2)
        return nullptr;
    std::size_t length = RoundUp(size, page);
    // Whole huge pages over the block; the last, partial one only when it wastes at most an
    // eighth of the block (a 4.5 MiB canvas keeps its last half mebibyte in small pages, so its
    // peak memory does not grow).
    std::size_t huge = hugePages ? length / kHugePage * kHugePage : 0;
    if (hugePages && huge < length && RoundUp(length, kHugePage) - length <= length / 8)
        huge = length = RoundUp(length, kHugePage);
    return Map(size, length, huge);
}

std::unique_ptr<CZeroedPages> CZeroedPages::AllocateDenseHead(std::size_t size, std::size_t denseBytes)
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    if (size == 0 || size > SIZE_MAX / 2)
        return nullptr;
    const std::size_t dense = std::min(denseBytes, size);
    const std::size_t huge = dense == 0 ? 0 : std::max(dense / kHugePage * kHugePage, kHugePage);
    // A huge page lies whole inside its mapping or is not one.
    return Map(size, std::max(RoundUp(size, page), huge), huge);
}

std::unique_ptr<CZeroedPages> CZeroedPages::Map(std::size_t size, std::size_t length, std::size_t huge)
{
    // Laid on a huge page boundary: map a huge page more and give back the ends.
    const std::size_t slack = huge > 0 ? kHugePage : 0;
    void* mapping = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::uint8_t*>(mapping);
    if (slack > 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(mapping);
        auto* aligned = reinterpret_cast<std::uint8_t*>(RoundUp(address, kHugePage));
        const std::size_t head = std::size_t(aligned - start);
        if (head > 0)
            munmap(start, head);
        if (slack - head > 0)
            munmap(aligned + length, slack - head);
        start = aligned;
    }
    std::unique_ptr<CZeroedPages> block(new CZeroedPages());
    block->mapping_ = start;
    block->mappingSize_ = length;
    block->data_ = start;
    block->size_ = size;
#if defined(MADV_HUGEPAGE)
    if (huge > 0 && madvise(start, huge, MADV_HUGEPAGE) == 0)
        block->hugeAdvised_ = huge;
#endif
    return block;
}

CZeroedPages::~CZeroedPages()
{
    if (mapping_ != nullptr)
        munmap(mapping_, mappingSize_);
}

}  // namespace vitrelle
