// SPDX-License-Identifier: MIT
#pragma once

#include "brush_info.h"
#include "gfx/bitmap.h"
#include "gfx/pixel_buffer.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vitrelle {

// A private copy of an image's pixels, with alpha (32 bits per pixel, bytes B, G, R, A, not
// premultiplied) or without (24 bits, B, G, R, rows padded to 4 bytes), the bitmap drawn from
// that copy and whether any pixel is transparent. Texture fills and the clipboard copy share
// holders. Pixels that need no premultiplying are drawn where they lie, so a picture costs one
// copy of its pixels; only a translucent one drawn translucently needs a second.
class CBitmapHolder {
public:
    CBitmapHolder() = default;
    CBitmapHolder(const CBitmapHolder&) = delete;
    CBitmapHolder& operator=(const CBitmapHolder&) = delete;
    virtual ~CBitmapHolder() = default;

    // 32-bit copy of `source` with the transparency scan; false when it has no pixel.
    bool LoadFromBitmap(const CVLBitmap& source);
    // 24-bit copy of `source`; the colour under transparent pixels is kept. False when empty.
    bool LoadOpaqueFromBitmap(const CVLBitmap& source);
    // Another holder's 32-bit pixels, shared, with their alpha left out: the colour its
    // transparent pixels hold shows (a premultiplied bitmap would have lost it). The stride
    // stays 4 bytes a pixel. False when the source holds no 32-bit image.
    bool LoadOpaqueFromHolder(const CBitmapHolder& source);
    // Decodes a picture file (png, jpeg, gif, bmp or tiff, known by its signature) with its
    // straight alpha and the colour under transparent pixels. A picture whose header claims
    // more than kMaxFilePixels or `maxPixels` pixels is refused before it is decoded. On failure
    // the holder is empty and the outcome says why.
    CPictureLoad LoadPicture(const std::string& path, std::int64_t maxPixels = kMaxFilePixels);
    // LoadPicture within kMaxFilePixels; true when it succeeded.
    bool LoadFile(const std::string& path) { return LoadPicture(path).Ok(); }

    // The largest picture a file may decode to: 64 Mi pixels, 256 MiB as 32-bit pixels.
    static constexpr std::int64_t kMaxFilePixels = kMaxPicturePixels;

    // The bitmap that draws the image: over `pixels` themselves when they need no premultiplying
    // (every pixel opaque, or alpha left out), otherwise a premultiplied copy made on the first
    // call. Null when the holder holds no image; invalid when there was no memory for the copy.
    const std::shared_ptr<CVLBitmap>& Bitmap() const;

    CPixelBuffer pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pixelCount = 0;
    std::int32_t stride = 0;
    bool32 hasTransparency = 0;

    bool HasImage() const { return pixelCount > 0 && !pixels.empty(); }

private:
    // How `pixels` are laid out: B, G, R, A; the same with A ignored; or B, G, R.
    enum class Layout { Bgra, BgrIgnoringAlpha, Bgr };

    bool CopyStraight(const CVLBitmap& source);
    void ScanTransparency();
    void CompactToRgb();
    void Clear();

    Layout layout_ = Layout::Bgra;
    mutable std::shared_ptr<CVLBitmap> bitmap_;
};

}  // namespace vitrelle
