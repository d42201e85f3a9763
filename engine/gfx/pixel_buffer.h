// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vitrelle {

// Bytes of pixels shared by their holder and the bitmaps that draw them in place. A new buffer
// is left unwritten: its pages cost nothing until a decoder fills them.
class CPixelBuffer {
public:
    CPixelBuffer() = default;

    // `size` bytes, or an empty buffer when there is no memory for them.
    static CPixelBuffer Allocate(std::size_t size);
    // Bytes someone else allocated; `owner` frees them when the last user lets go.
    static CPixelBuffer Adopt(std::shared_ptr<std::uint8_t> owner, std::size_t size);

    std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear();
    // Keeps the first `size` bytes in use; the memory behind the rest stays until the buffer goes.
    void Truncate(std::size_t size);
    // Keeps the bytes alive, for whatever draws them in place.
    std::shared_ptr<const void> Owner() const { return bytes_; }

private:
    std::shared_ptr<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

}  // namespace vitrelle
