// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/gfx_types.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vitrelle::test {

// A picture to write: its size and the straight ARGB colour of each pixel. Without `at` every
// pixel is 0 (transparent black), and the uncompressed layouts leave their pixel data as a hole
// in the file, so that a picture at the size limit costs no disk.
struct CTestPicture {
    int width = 0;
    int height = 0;
    std::function<ARGB(int x, int y)> at;

    ARGB At(int x, int y) const { return at ? at(x, y) : 0; }
};

// The layouts the writers make, each the way common programs write it.
enum class CTestLayout {
    Png24,              // RGB
    Png32,              // RGBA, colour under alpha 0 kept
    JpegBaseline,       // quality 95, 4:2:0
    JpegProgressive,    // the same, progressive
    Gif,                // one frame, a colour table of the picture's colours, alpha 0 transparent
    Tiff24,             // uncompressed RGB, strips of 64 rows
    Tiff32,             // uncompressed RGBA, unassociated alpha
    Bmp24,              // BITMAPINFOHEADER, bottom-up
    Bmp24TopDown,       // negative height
    Bmp24Core,          // the 12-byte OS/2 header
    Bmp32,              // BI_RGB with the fourth byte 0, as most writers leave it
    Bmp32Alpha,         // BI_RGB with alpha in the fourth byte
    Bmp32AlphaMasks,    // BITMAPV5HEADER, BI_BITFIELDS with an alpha mask
    Bmp16,              // BI_RGB 5-5-5
    Bmp16MasksPalette,  // BI_BITFIELDS 5-6-5 with a palette the pixels do not use
    Bmp8,               // 256-colour palette
    Bmp1,               // two colours
    Bmp8Rle,            // RLE8: runs, literal runs, and deltas over transparent pixels
    Bmp4Rle,            // RLE4, the same
};

// Writes `picture` in `layout` row by row, never holding it whole. False when the picture does
// not fit the layout (too many colours for a palette) or the file cannot be written.
bool WriteTestPicture(const std::filesystem::path& path, const CTestPicture& picture, CTestLayout layout);

// The file a writer makes, as bytes, for small pictures.
std::string TestPictureBytes(const CTestPicture& picture, CTestLayout layout);

}  // namespace vitrelle::test
