// SPDX-License-Identifier: MIT
#include "support/ink.h"

#include "gfx/png_writer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vitrelle::test {

// Helps pixel tests find and judge colours in a bitmap, and saves the bitmap as a PNG when a
// picture is wanted. FindInk scans the pixels row by row with a caller's predicate, for which
// IsOpaque and IsNear are building blocks.
CInkBox FindInk(const CVLBitmap& bitmap, const std::function<bool(ARGB)>& matches)
{
    // Starts inside out so that the first match sets all four sides: a match at (3, 5) gives left
    // = right = 3 and top = bottom = 5.
    CInkBox box{bitmap.Width(), bitmap.Height(), -1, -1};
    const auto pixels = bitmap.StraightPixels();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (matches(pixels[std::size_t(y) * std::size_t(bitmap.Width()) + std::size_t(x)])) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    // Without a match the inside-out box still carries the bitmap's size, so the default empty box
    // is returned instead.
    if (box.right < 0)
        return CInkBox{};
    return box;
}

bool IsOpaque(ARGB c)
{
    return AlphaOf(c) == 255;
}

bool IsNear(ARGB c, ARGB e, int t)
{
    // The tolerance is inclusive and applies to each channel separately, alpha included: with t =
    // 2, 100 matches 102 but not 103.
    auto near = [t](int a, int b) { return std::abs(a - b) <= t; };
    return near(AlphaOf(c), AlphaOf(e)) && near(RedOf(c), RedOf(e)) && near(GreenOf(c), GreenOf(e)) &&
           near(BlueOf(c), BlueOf(e));
}

std::string SaveForInspection(const CVLBitmap& bitmap, const std::string& name)
{
    // Parameterised tests have a slash in their names.
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '-');
    const std::filesystem::path folder = VITRELLE_FAILED_IMAGES_DIR;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / (file + ".png")).string();
    // If encoding fails no file is written, yet the path is still returned; a returned path does
    // not prove that the picture exists.
    if (const auto png = EncodePng(bitmap, CVLPngColor::Rgba32)) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    return path;
}

}  // namespace vitrelle::test
