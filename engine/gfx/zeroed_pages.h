// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vitrelle {

// A large block of zeroed memory mapped straight from the system, for a canvas of a few megabytes
// and more. The first write to each fresh page costs a fault, and on virtual machines a fault is
// dear (about 13 µs each measured here, 15 ms for a 4.5 MiB canvas); the block is therefore laid
// on 2 MiB boundaries and advised for transparent huge pages, which fill in one fault per 2 MiB.
// Where huge pages are off the block behaves like any other zeroed memory.
class CZeroedPages {
public:
    // Blocks smaller than this gain nothing from huge pages and are left to malloc.
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    // `size` zeroed bytes, or null when the system has no room for them. Without `hugePages` the
    // block keeps small pages: for memory written only here and there, of which a huge page would
    // make all 2 MiB resident.
    static std::unique_ptr<CZeroedPages> Allocate(std::size_t size, bool hugePages = true);

    // `size` zeroed bytes whose first `denseBytes` are written nearly all and soon (the state of
    // deflate streams): the whole huge pages among them are advised, and at least the first one
    // even when they fill only part of it, since one huge page costs about as much time as twenty
    // small pages' faults. A last partial huge page beyond the first keeps small pages: it would
    // add up to 2 MiB to a large image's peak. The bytes after the dense ones keep small pages
    // too, for memory written only here and there, but for those inside an advised huge page.
    static std::unique_ptr<CZeroedPages> AllocateDenseHead(std::size_t size, std::size_t denseBytes);

    CZeroedPages(const CZeroedPages&) = delete;
    CZeroedPages& operator=(const CZeroedPages&) = delete;
    ~CZeroedPages();

    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // How many bytes from data() on were advised for huge pages: 0 when the system refused, at
    // most size() rounded up to a huge page.
    std::size_t HugeAdvised() const { return hugeAdvised_; }

private:
    CZeroedPages() = default;

    // `length` bytes (a whole number of pages) of which the first `huge` (whole huge pages) are
    // advised, for a block of `size`.
    static std::unique_ptr<CZeroedPages> Map(std::size_t size, std::size_t length, std::size_t huge);

    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t hugeAdvised_ = 0;
};

}  // namespace vitrelle
