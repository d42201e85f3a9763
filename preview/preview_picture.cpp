// SPDX-License-Identifier: MIT
#include "preview_picture.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vitrelle {
namespace {

// x * a / 255 on each of the four bytes, rounded as Qt's own source-over rounds.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xff00ffU) * a;
    t = ((t + ((t >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
    x = ((x >> 8) & 0xff00ffU) * a;
    x = (x + ((x >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return x | t;
}

// Premultiplied `p` over the opaque `under`.
inline std::uint32_t Over(std::uint32_t p, std::uint32_t under)
{
    const std::uint32_t alpha = p >> 24;
    if (alpha == 0)
        return under + p;
    return alpha == 255 ? p : p + ByteMul(under, 255 - alpha);
}

#ifdef __SSE2__
// Over on four pixels, with ByteMul's rounding on every byte.
inline __m128i Over4(__m128i p, __m128i under)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(p, 24));
    inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
    __m128i redBlue = _mm_mullo_epi16(_mm_and_si128(under, lowBytes), inverse);
    __m128i alphaGreen = _mm_mullo_epi16(_mm_srli_epi16(under, 8), inverse);
    redBlue = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(redBlue, _mm_srli_epi16(redBlue, 8)), half), 8);
    alphaGreen = _mm_add_epi16(_mm_add_epi16(alphaGreen, _mm_srli_epi16(alphaGreen, 8)), half);
    alphaGreen = _mm_andnot_si128(lowBytes, alphaGreen);
    return _mm_add_epi8(p, _mm_or_si128(alphaGreen, redBlue));
}
#endif

int Mod(int value, int divisor)
{
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

}  // namespace

QRegion CPreviewPicture::SetImage(const QImage& image)
{
    const QImage previous = std::exchange(image_, image);
    const QRegion everything = QRegion(previous.rect()) + image_.rect();
    QRegion kept;
    QRegion changed = everything;
    if (Keeps() && !previous.isNull() && !image_.isNull() && previous.format() == image_.format()) {
        const QRect common = previous.rect() & image_.rect();
        const QRect differing = Differing(previous, image_, common);
        kept = (composedValid_ & common) - differing;
        changed = (everything - common) + differing;
    }
    composedValid_ = QRegion();
    if (std::int64_t(image_.width()) * image_.height() > kMaxBlendedPixels) {
        composed_ = QImage();
        return everything;
    }
    // Only grows, with room for a few more letters: typing changes the size by a letter at a
    // time, and fresh memory costs a page fault per page on its first write, more than the
    // blending itself.
    if (composed_.width() < image_.width() || composed_.height() < image_.height()) {
        const auto roomy = [](int now, int needed) { return now >= needed ? now : needed + needed / 8; };
        composed_ = QImage(roomy(composed_.width(), image_.width()), roomy(composed_.height(), image_.height()),
                           QImage::Format_RGB32);
        return everything;
    }
    composedValid_ = kept;
    return changed;
}

QRect CPreviewPicture::Differing(const QImage& a, const QImage& b, const QRect& area)
{
    int left = area.right() + 1;
    int right = area.left() - 1;
    int top = area.bottom() + 1;
    int bottom = area.top() - 1;
    const std::size_t rowBytes = std::size_t(area.width()) * sizeof(std::uint32_t);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y)) + area.left();
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y)) + area.left();
        if (std::memcmp(rowA, rowB, rowBytes) == 0)
            continue;
        int first = 0;
        while (rowA[first] == rowB[first])
            ++first;
        int last = area.width() - 1;
        while (rowA[last] == rowB[last])
            --last;
        left = std::min(left, area.left() + first);
        right = std::max(right, area.left() + last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void CPreviewPicture::SetColours(ARGB base, ARGB cell)
{
    if (base == base_ && cell == cell_)
        return;
    base_ = base;
    cell_ = cell;
    board_ = QImage();
    composedValid_ = QRegion();
}

void CPreviewPicture::EnsureBoard(QSize size)
{
    const int width = size.width() + kTile;
    const int height = size.height() + kTile;
    if (board_.width() >= width && board_.height() >= height)
        return;
    // Only grows, to whole tiles, so that a resize by a few pixels keeps it.
    const auto tiles = [](int n) { return (n + kTile - 1) / kTile * kTile; };
    board_ =
        QImage(tiles(std::max(width, board_.width())), tiles(std::max(height, board_.height())), QImage::Format_RGB32);
    for (int y = 0; y < board_.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(board_.scanLine(y));
        for (int x = 0; x < board_.width(); ++x)
            row[x] = ((x / kCell + y / kCell) % 2 == 0 ? cell_ : base_) | 0xFF000000U;
    }
}

void CPreviewPicture::Blend(const QRect& r)
{
    const int bx = Mod(r.left() + kBorder, kTile);
    const bool opaque = !image_.hasAlphaChannel();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* boardRow = reinterpret_cast<const std::uint32_t*>(board_.constScanLine(Mod(y + kBorder, kTile)));
        const auto* source = reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y)) + r.left();
        auto* target = reinterpret_cast<std::uint32_t*>(composed_.scanLine(y)) + r.left();
        // Text images are mostly clear: the board's row first, then only the pixels that cover it.
        if (opaque) {
            // The top byte of an opaque picture's pixels is unused and need not be set.
            for (int x = 0; x < r.width(); ++x)
                target[x] = source[x] | 0xFF000000U;
            continue;
        }
        std::memcpy(target, boardRow + bx, std::size_t(r.width()) * sizeof(std::uint32_t));
        int x = 0;
#ifdef __SSE2__
        // Four pixels at a time; clear ones leave the board as it is.
        for (; x + 4 <= r.width(); x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_setzero_si128())) == 0xFFFF)
                continue;
            auto* at = reinterpret_cast<__m128i*>(target + x);
            _mm_storeu_si128(at, Over4(p, _mm_loadu_si128(at)));
        }
#endif
        for (; x < r.width(); ++x)
            target[x] = Over(source[x], target[x]);
    }
    blendedPixels_ += std::uint64_t(r.width()) * std::uint64_t(r.height());
}

void CPreviewPicture::Draw(QPainter& painter, const QRect& view, QPoint origin, QPoint scroll)
{
    if (view.isEmpty())
        return;
    EnsureBoard(view.size());
    QRegion rest(view);
    if (!image_.isNull()) {
        // Image pixel p lies at view pixel p + kBorder - scroll.
        const QPoint imageToView(kBorder - scroll.x(), kBorder - scroll.y());
        const QRect shown = view & image_.rect().translated(imageToView);
        if (!shown.isEmpty() && !Keeps()) {
            // Board and image drawn here and now.
            const QPoint corner(Mod(view.left() + scroll.x(), kTile), Mod(view.top() + scroll.y(), kTile));
            painter.drawImage(view.topLeft() - origin, board_, QRect(corner, view.size()));
            painter.drawImage(shown.topLeft() - origin, image_, shown.translated(-imageToView));
            return;
        }
        if (!shown.isEmpty()) {
            const QRect source = shown.translated(-imageToView);
            const QRegion missing = QRegion(source) - composedValid_;
            for (const QRect& r : missing)
                Blend(r);
            composedValid_ += missing;
            painter.drawImage(shown.topLeft() - origin, composed_, source);
            rest -= shown;
        }
    }
    for (const QRect& r : rest) {
        // The board's pixel (0, 0) is a tile corner, as is every content multiple of kTile.
        const QPoint corner(Mod(r.left() + scroll.x(), kTile), Mod(r.top() + scroll.y(), kTile));
        painter.drawImage(r.topLeft() - origin, board_, QRect(corner, r.size()));
    }
}

}  // namespace vitrelle
