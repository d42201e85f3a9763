// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/gfx_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vitrelle::test {

// A decoded PNG as straight ARGB values, and what its header said.
struct CDecodedPng {
    int width = 0;
    int height = 0;
    int colorType = 0;  // 2 RGB, 6 RGBA
    std::vector<ARGB> pixels;
    ARGB At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

std::optional<CDecodedPng> DecodePng(const std::vector<std::uint8_t>& bytes);
std::optional<CDecodedPng> ReadPngFile(const std::string& path);
// Writes straight RGBA pixels as given (colour under alpha 0 included), for fixture pictures.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<ARGB>& pixels);

}  // namespace vitrelle::test
