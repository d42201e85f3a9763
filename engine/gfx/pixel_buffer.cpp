// SPDX-License-Identifier: MIT
#include "gfx/pixel_buffer.h"

#include <new>

namespace vitrelle {

// Makes, adopts and shrinks shared pixel storage; each function here that ends with size zero also
// leaves the pointer null, so empty or failed requests give a default buffer.
CPixelBuffer CPixelBuffer::Allocate(std::size_t size)
{
    CPixelBuffer buffer;
    if (size == 0)
        return buffer;
    // Default-initialised, not zeroed: zeroing would touch every page at once.
    std::uint8_t* bytes = new (std::nothrow) std::uint8_t[size];
    if (bytes == nullptr)
        return buffer;
    // The array deleter is needed: a shared_ptr to a single byte would otherwise call plain delete
    // on new[] memory.
    buffer.bytes_ = std::shared_ptr<std::uint8_t>(bytes, std::default_delete<std::uint8_t[]>());
    buffer.size_ = size;
    return buffer;
}

CPixelBuffer CPixelBuffer::Adopt(std::shared_ptr<std::uint8_t> owner, std::size_t size)
{
    CPixelBuffer buffer;
    if (!owner || size == 0)
        return buffer;
    buffer.bytes_ = std::move(owner);
    buffer.size_ = size;
    return buffer;
}

void CPixelBuffer::clear()
{
    bytes_.reset();
    size_ = 0;
}

void CPixelBuffer::Truncate(std::size_t size)
{
    // Never grows: 100 bytes truncated to 200 stay 100.
    if (size < size_)
        size_ = size;
    if (size_ == 0)
        bytes_.reset();
}

}  // namespace vitrelle
