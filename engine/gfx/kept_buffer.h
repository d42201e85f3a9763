// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

// Work buffers a thread keeps from one call to the next (thread_local vectors): fresh pages cost
// more than much of the work done in them.
namespace vitrelle::gfx {

// At least `count` elements of `buffer`, grown when it is short; what it held is not kept.
template <typename T>
T* Scratch(std::vector<T>& buffer, std::size_t count)
{
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer.data();
}

// Lets the buffer's memory go when it holds more than `keptBytes`, after a large picture.
template <typename T>
void Release(std::vector<T>& buffer, std::size_t keptBytes)
{
    if (buffer.capacity() * sizeof(T) > keptBytes)
        std::vector<T>().swap(buffer);
}

}  // namespace vitrelle::gfx
