// SPDX-License-Identifier: MIT
#include "gfx/canvas_pool.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace vitrelle {

std::unique_ptr<CZeroedPages> CCanvasPool::Take(std::size_t size)
{
    if (size > SIZE_MAX / 4)
        return nullptr;
    const std::size_t headroom = size / kHeadroomDivisor;
    std::unique_ptr<CZeroedPages> block;
    bool fits = false;
    {
        const std::lock_guard lock(mutex_);
        block = std::move(kept_);
        fits = block && block->size() >= size && block->size() <= 2 * (size + headroom);
        ++(fits ? reused_ : fresh_);
    }
    if (fits) {
        // Every canvas clears the bytes it covers; whatever lies beyond them is never read.
        std::memset(block->data(), 0, size);
        return block;
    }
    // A block that does not fit goes back to the system before the fresh one is made.
    block.reset();
    return CZeroedPages::Allocate(size + headroom);
}

void CCanvasPool::Give(std::unique_ptr<CZeroedPages> block)
{
    std::unique_ptr<CZeroedPages> replaced;
    const std::lock_guard lock(mutex_);
    replaced = std::exchange(kept_, std::move(block));
    // `replaced` is unmapped after the lock is let go: it is declared before the guard.
}

std::uint64_t CCanvasPool::Reused() const
{
    const std::lock_guard lock(mutex_);
    return reused_;
}

std::uint64_t CCanvasPool::Fresh() const
{
    const std::lock_guard lock(mutex_);
    return fresh_;
}

std::size_t CCanvasPool::KeptBytes() const
{
    const std::lock_guard lock(mutex_);
    return kept_ ? kept_->size() : 0;
}

}  // namespace vitrelle
