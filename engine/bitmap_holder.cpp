// SPDX-License-Identifier: MIT
#include "bitmap_holder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace vitrelle {

// The holder's B, G, R, A bytes are Cairo's native-endian 0xAARRGGBB words on such machines,
// which lets a bitmap draw them in place.
static_assert(std::endian::native == std::endian::little, "pixel bytes are laid out for little-endian machines");

// First step of LoadFromBitmap and LoadOpaqueFromBitmap: replaces any earlier image with straight
// B, G, R, A pixels and leaves hasTransparency at 0. The caller then either scans the alpha or
// compacts it away.
bool CBitmapHolder::CopyStraight(const CVLBitmap& source)
{
    Clear();
    width = source.Width();
    height = source.Height();
    pixelCount = width * height;
    stride = width * 4;
    // A 0 x 5 source stops here with its height still set, so HasImage tests pixelCount and not
    // the sides.
    if (pixelCount == 0)
        return false;
    pixels = CPixelBuffer::Allocate(std::size_t(stride) * std::size_t(height));
    if (pixels.empty()) {
        Clear();
        return false;
    }
    const std::vector<ARGB> straight = source.StraightPixels();
    for (std::size_t i = 0; i < straight.size(); ++i) {
        const ARGB c = straight[i];
        // Rows have no padding here (stride is width * 4), so pixel i starts at byte i * 4: at
        // width 10, pixel (3, 2) is i = 23, byte 92 = 2 * 40 + 12.
        std::uint8_t* p = pixels.data() + i * 4;
        p[0] = BlueOf(c);
        p[1] = GreenOf(c);
        p[2] = RedOf(c);
        p[3] = AlphaOf(c);
    }
    return true;
}

// Needs the 32-bit layout with unpadded rows, since it steps 4 bytes at a time straight across row
// ends. The answer decides in Bitmap() whether the pixels can be drawn where they lie.
void CBitmapHolder::ScanTransparency()
{
    // In memory order, until a pixel is not opaque.
    const std::uint8_t* p = pixels.data();
    const std::size_t bytes = std::size_t(stride) * std::size_t(height);
    hasTransparency = 0;
    for (std::size_t i = 3; i < bytes; i += 4)
        if (p[i] != 255) {
            hasTransparency = 1;
            return;
        }
}

void CBitmapHolder::Clear()
{
    pixels.clear();
    // Has to go together with the pixels: Bitmap() returns a non-null bitmap_ without looking
    // further, so a kept one would go on drawing the old image.
    bitmap_.reset();
    layout_ = Layout::Bgra;
    width = height = pixelCount = stride = 0;
    hasTransparency = 0;
}

bool CBitmapHolder::LoadFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    ScanTransparency();
    return true;
}

CPictureLoad CBitmapHolder::LoadPicture(const std::string& path, std::int64_t maxPixels)
{
    Clear();
    // The caller can lower the limit but not raise it above kMaxFilePixels.
    CDecodedPicture picture = ReadPictureFile(path, std::min(maxPixels, kMaxFilePixels));
    if (!picture.load.Ok())
        return picture.load;
    width = std::int32_t(picture.load.width);
    height = std::int32_t(picture.load.height);
    // Within 64 Mi pixels both this product and width * 4 (at most 2^28) fit in 32 bits.
    pixelCount = width * height;
    stride = width * 4;
    // Takes over the decoded buffer instead of copying it; only the pixels are moved out, so
    // picture.load can still be returned below.
    pixels = std::move(picture.pixels);
    pixels.Truncate(std::size_t(stride) * std::size_t(height));
    ScanTransparency();
    return picture.load;
}

bool CBitmapHolder::LoadOpaqueFromBitmap(const CVLBitmap& source)
{
    if (!CopyStraight(source))
        return false;
    CompactToRgb();
    return true;
}

bool CBitmapHolder::LoadOpaqueFromHolder(const CBitmapHolder& source)
{
    // Clear() would destroy the very image to be shared, so a holder refuses itself and stays
    // unchanged.
    if (&source == this)
        return false;
    Clear();
    // A refused source leaves this holder empty, as Clear() has already run.
    if (!source.HasImage() || source.layout_ != Layout::Bgra)
        return false;
    width = source.width;
    height = source.height;
    pixelCount = source.pixelCount;
    stride = source.stride;
    pixels = source.pixels;
    // hasTransparency stays 0 from Clear() although the shared bytes still carry alpha, because
    // this layout never draws it.
    layout_ = Layout::BgrIgnoringAlpha;
    return true;
}

// Rewrites the buffer in place, so no other holder may share it; LoadOpaqueFromBitmap calls this
// right after CopyStraight allocated a new one.
void CBitmapHolder::CompactToRgb()
{
    // Rounds 3 bytes a pixel up to a multiple of 4: width 5 gives 15, then 16, against 20 before.
    const int newStride = (width * 3 + 3) / 4 * 4;
    // Every target lies at or before its source, so the move works in place.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memmove(pixels.data() + std::size_t(y) * std::size_t(newStride) + std::size_t(x) * 3,
                         pixels.data() + std::size_t(y) * std::size_t(stride) + std::size_t(x) * 4, 3);
    // Changed only after the loop, which still finds its source rows by the old stride.
    stride = newStride;
    pixels.Truncate(std::size_t(stride) * std::size_t(height));
    layout_ = Layout::Bgr;
}

// Const, yet the first call fills the mutable cache, so threads sharing a holder must not make
// that call at the same time. The reference is to the member itself, which the next load resets;
// copy the pointer to keep the bitmap.
const std::shared_ptr<CVLBitmap>& CBitmapHolder::Bitmap() const
{
    if (bitmap_ || !HasImage())
        return bitmap_;
    switch (layout_) {
        case Layout::Bgra:
            // At alpha 255 straight and premultiplied colours are equal, so opaque pixels are
            // wrapped. Otherwise a colour must be scaled first: red 200 at alpha 128 becomes about
            // 100.
            bitmap_ =
                hasTransparency
                    ? CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Argb32)
                    : CVLBitmap::Wrap(pixels.Owner(), pixels.data(), width, height, stride, CVLBitmap::Format::Argb32);
            break;
        case Layout::BgrIgnoringAlpha:
            // Cairo's 24-bit format ignores the fourth byte: the straight colours draw as they are.
            bitmap_ = CVLBitmap::Wrap(pixels.Owner(), pixels.data(), width, height, stride, CVLBitmap::Format::Rgb24);
            break;
        case Layout::Bgr:
            // Cairo's 24-bit format takes 4 bytes a pixel, so these 3-byte pixels cannot be
            // wrapped and are converted into a copy.
            bitmap_ = CVLBitmap::FromStraightPixels(pixels.data(), width, height, stride, CVLBitmap::Format::Rgb24);
            break;
    }
    return bitmap_;
}

}  // namespace vitrelle
