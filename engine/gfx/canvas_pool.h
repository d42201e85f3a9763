// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/zeroed_pages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vitrelle {

// Canvas memory handed back by the bitmaps made through it, for the next canvas of about the
// same size. A program that renders after every keystroke then draws into memory that is already
// resident, where a fresh canvas would fault in every page anew (about 10 µs a page on a virtual
// machine, more than drawing twenty lines) and give it all back when the shown image is replaced.
// It keeps one block: while one image is shown and the next is drawn, the image before them has
// just gone. Bitmaps may go on any thread.
class CCanvasPool {
public:
    // A fresh block has this much room over the canvas asked for (an eighth), so that a canvas a
    // letter wider still fits into it.
    static constexpr std::size_t kHeadroomDivisor = 8;

    // A block of at least `size` zeroed bytes: the kept one, cleared, when it is large enough and
    // at most twice as large (with a fresh block's headroom), otherwise a fresh one with
    // headroom; null when the system has no room.
    std::unique_ptr<CZeroedPages> Take(std::size_t size);
    // Keeps `block` for the next Take, in place of the one kept until now.
    void Give(std::unique_ptr<CZeroedPages> block);

    // Blocks taken from the pool again and blocks made fresh, since the pool was made.
    std::uint64_t Reused() const;
    std::uint64_t Fresh() const;
    // The size of the block kept now, 0 when none.
    std::size_t KeptBytes() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<CZeroedPages> kept_;
    std::uint64_t reused_ = 0;
    std::uint64_t fresh_ = 0;
};

}  // namespace vitrelle
