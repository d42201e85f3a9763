// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace vitrelle {

// The picture formats textures may use. Each is known by its signature alone, never by the file
// name, so a file of another kind (SVG, XPM, PPM, ICO, TGA, WebP ...) is refused before any
// decoder sees it, whatever it is called.
enum class CPictureFormat { Unknown, Png, Jpeg, Gif, Bmp, Tiff };

// The longest signature SniffPictureFormat looks at, in bytes.
constexpr std::size_t kPictureSignatureBytes = 8;

// The format whose signature `head` (the file's first bytes) begins with.
CPictureFormat SniffPictureFormat(std::span<const std::uint8_t> head);

// The accepted formats as messages name them: "png, jpeg, gif, bmp or tiff".
constexpr const char* kAcceptedPictureFormats = "png, jpeg, gif, bmp or tiff";

}  // namespace vitrelle
