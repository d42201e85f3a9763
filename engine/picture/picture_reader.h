// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/pixel_buffer.h"
#include "picture/picture_format.h"

#include <cstdint>
#include <string>

namespace vitrelle {

// Why a picture file could not be used.
enum class CPictureError {
    None,
    NotFound,           // no such file
    NotRegularFile,     // a folder, FIFO, device ...
    Unreadable,         // there, but it cannot be opened or read
    UnsupportedFormat,  // its signature is not that of a png, jpeg, gif, bmp or tiff file
    TooLarge,           // its header claims more than kMaxPicturePixels, or more than kMaxPictureSide a side
    OverBudget,         // its header claims more pixels than the caller has left for pictures
    Damaged,            // the header or the data cannot be decoded, or the file is cut short
    NoMemory,           // decoding it would take more memory than a picture may use, or there is none
    MissingLibrary,     // the library that decodes its format cannot be loaded on this machine
};

// The outcome of reading a picture file. The size is the header's once it has been read, so a
// refusal for size can name it.
struct CPictureLoad {
    CPictureError error = CPictureError::None;
    CPictureFormat format = CPictureFormat::Unknown;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelsAllowed = 0;  // what the caller allowed this picture
    std::string library;             // MissingLibrary: the library's name and why it cannot be loaded

    bool Ok() const { return error == CPictureError::None; }
};

// The largest picture a file may decode to: 64 Mi pixels (256 MiB as 32-bit pixels), at most
// 32767 pixels a side.
constexpr std::int64_t kMaxPicturePixels = std::int64_t(1) << 26;
constexpr std::int64_t kMaxPictureSide = 32767;

// A decoded picture: straight (not premultiplied) B, G, R, A bytes, width x 4 bytes a row, colour
// kept under transparent pixels where the format stores it.
struct CDecodedPicture {
    CPictureLoad load;
    CPixelBuffer pixels;
};

// Reads a png, jpeg, gif, bmp or tiff file, recognised by its signature. Only a regular file is
// opened (a FIFO would block the read). The size comes from the header before anything is
// decoded: more than kMaxPicturePixels or `maxPixels` pixels is refused at once. Decoding writes
// straight into the buffer that is returned; besides it a decoder uses at most what keeps the
// whole read within 1.3 times the 32-bit size of the largest picture allowed.
CDecodedPicture ReadPictureFile(const std::string& path, std::int64_t maxPixels = kMaxPicturePixels);

}  // namespace vitrelle
