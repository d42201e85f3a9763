// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vitrelle::encode {

// The encoders behind EncodeImage, on straight 8-bit rows without padding, top to bottom.

// WebP of R, G, B, A rows (or R, G, B rows when `channels` is 3): lossless keeping every value,
// colours under alpha 0 too, when `quality` is unset, otherwise lossy at 0 to 100 with lossless
// alpha. Empty when libwebp fails.
std::optional<std::vector<std::uint8_t>> EncodeWebp(const std::uint8_t* rows, int width, int height, int channels,
                                                    std::optional<int> quality);

// JPEG of R, G, B rows at `quality` 0 to 100 (4:2:0 below 90, 4:4:4 from 90, so that coloured
// text edges stay clean at the default). Empty when libjpeg fails.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const std::uint8_t* rows, int width, int height, int quality);

}  // namespace vitrelle::encode
