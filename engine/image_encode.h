// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrelle {

class CVLBitmap;

// The file formats an image is written in.
enum class CVLImageFormat { Png, Webp, Jpeg };

// How EncodeImage writes an image.
struct CVLEncodeOptions {
    static constexpr int kDefaultJpegQuality = 90;

    CVLImageFormat format = CVLImageFormat::Png;
    // 0 to 100. WebP: lossy at this quality, lossless when unset. JPEG: kDefaultJpegQuality when
    // unset. PNG is always lossless and ignores it.
    std::optional<int> quality;
    // An opaque colour, 0xFFRRGGBB, under the whole image: the image is composited onto it and
    // written without alpha. Needed for JPEG, which holds no alpha, when the image has any.
    std::optional<std::uint32_t> flatten;
    // PNG: the slower encoding that makes smaller files, for files that are kept.
    bool smallPng = false;
};

enum class CVLEncodeStatus {
    Ok,
    Transparent,     // JPEG asked for an image with a pixel that is not opaque, and no flatten colour
    TooLarge,        // the image is larger than the format holds (WebP: kMaxWebpSide)
    Failed,          // the encoder failed (no memory)
    MissingLibrary,  // the library that writes the format cannot be loaded on this machine
};

// The largest side a WebP image may have, in pixels.
inline constexpr int kMaxWebpSide = 16383;

struct CVLEncoded {
    CVLEncodeStatus status = CVLEncodeStatus::Failed;
    std::vector<std::uint8_t> bytes;  // the whole file when status is Ok
    std::string library;              // MissingLibrary: the library's name and why it cannot be loaded

    bool Ok() const { return status == CVLEncodeStatus::Ok; }
};

// The bytes of a file holding `bitmap` (a valid one) in options.format. Colours are written
// straight (out of the bitmap's premultiplication); PNG and WebP keep alpha unless flattened.
CVLEncoded EncodeImage(const CVLBitmap& bitmap, const CVLEncodeOptions& options);

// The format a file name's extension names: .png, .webp, .jpg or .jpeg in any case; nullopt for
// another extension or none (see HasFileExtension).
std::optional<CVLImageFormat> ImageFormatOfPath(std::string_view path);
// Whether the last part of `path` has an extension (a dot that does not start it).
bool HasFileExtension(std::string_view path);
// The format named "png", "webp", "jpeg" or "jpg" (in any case).
std::optional<CVLImageFormat> ImageFormatNamed(std::string_view name);
// The extensions ImageFormatOfPath knows, for messages: ".png, .webp, .jpg and .jpeg".
std::string KnownImageExtensions();
// "PNG", "WebP" or "JPEG".
std::string ImageFormatName(CVLImageFormat format);

}  // namespace vitrelle
