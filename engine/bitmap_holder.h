#pragma once

#include "brush_info.h"
#include "gfx/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vitrelle {

// A private copy of an image's pixels, with alpha (32 bits per pixel, bytes B, G, R, A, not
// premultiplied) or without (24 bits, B, G, R, rows padded to 4 bytes), a bitmap drawn from that
// copy and whether any pixel is transparent. Texture fills and the clipboard copy share holders.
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
    // 24-bit copy of another holder's 32-bit pixels, keeping the colour its transparent pixels
    // hold (a bitmap drawn from it would have lost that colour to premultiplication).
    bool LoadOpaqueFromHolder(const CBitmapHolder& source);
    // Decodes a picture file (png, jpeg, gif, bmp, tiff and what else gdk-pixbuf reads) with
    // its straight alpha and the colour under transparent pixels. A file that cannot be decoded,
    // is empty, is not a regular file or is larger than kMaxFilePixels leaves the holder empty
    // and gives false.
    bool LoadFile(const std::string& path);

    // The largest picture a file may decode to: 64 Mi pixels, 256 MiB as 32-bit pixels.
    static constexpr std::int64_t kMaxFilePixels = std::int64_t(1) << 26;

    std::vector<std::uint8_t> pixels;
    std::shared_ptr<CVLBitmap> bitmap;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pixelCount = 0;
    std::int32_t stride = 0;
    bool32 hasTransparency = 0;

    bool HasImage() const { return pixelCount > 0 && bitmap && bitmap->IsValid(); }

private:
    bool CopyStraight(const CVLBitmap& source);
    void ScanAndWrap();
    void CompactToRgb();
    void Clear();
};

}  // namespace vitrelle
