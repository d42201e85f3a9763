// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Planes of one bit per pixel and the rectangles of whole-pixel shifts they are moved along:
// the bookkeeping of combined outline copies (see CVLGraphics::DrawStringCopies).
namespace vitrelle::gfx {

struct CShiftRect {
    int k1, k2, m1, m2;  // inclusive ranges of whole-pixel shifts
};

// Groups a set of shifts into rectangles: runs of k per m, then rows with the same runs.
std::vector<CShiftRect> ShiftRects(std::vector<std::pair<int, int>> shifts);

// A rectangle of shifts added (sign 1) or taken away (sign -1 modulo 2^64).
using CSignedRect = std::pair<CShiftRect, std::uint64_t>;

// The shifts as few signed rectangles: a full rectangle, the ring of a rectangle around a
// rectangular hole as the two, anything else as its rectangles `rects`.
std::vector<CSignedRect> SignedRects(const std::vector<std::pair<int, int>>& shifts,
                                     const std::vector<CShiftRect>& rects);

// One bit per pixel in rows of whole 64-bit words, each row with `pad` words of zeros before and
// after it, so that shifted writes and reads a little outside a row need no tests.
class CBitRows {
public:
    CBitRows(int width, int height, int pad = 1)
        : width_(width),
          height_(height),
          pad_(std::size_t(pad)),
          words_(std::size_t(width + 63) / 64),
          rowWords_(words_ + 2 * pad_),
          bits_(rowWords_ * std::size_t(height), 0)
    {
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Words holding pixels, without the padding.
    std::size_t Words() const { return words_; }
    std::uint64_t* Row(int y) { return bits_.data() + std::size_t(y) * rowWords_ + pad_; }
    const std::uint64_t* Row(int y) const { return bits_.data() + std::size_t(y) * rowWords_ + pad_; }
    // Pixels x .. x + n - 1 of row y (0 < n <= 64) as bits 0 .. n - 1, where x lies at most the
    // padding less one word before the row and x + n at most that far after it.
    std::uint64_t Extract(int y, int x, int n) const
    {
        const std::uint64_t* row = Row(y);
        const int s = x & 63;
        const std::ptrdiff_t w = x >> 6;  // rounds down for negative x too
        std::uint64_t bits = row[w] >> s;
        if (s != 0)
            bits |= row[w + 1] << (64 - s);
        return n == 64 ? bits : bits & ((std::uint64_t(1) << n) - 1);
    }

private:
    int width_;
    int height_;
    std::size_t pad_;
    std::size_t words_;
    std::size_t rowWords_;
    std::vector<std::uint64_t> bits_;
};

// dst |= src moved `shift` (>= 0) pixels along; dst has room for src's words plus the shift.
void OrShifted(std::uint64_t* dst, const std::uint64_t* src, std::size_t srcWords, int shift);
// row |= row moved `shift` (> 0) pixels along, in place over `words` words.
void OrSelfShifted(std::uint64_t* row, std::size_t words, int shift);
// dst (all zeros, room for src's words plus `first + count`) becomes src moved along by first,
// first + 1, ... first + count - 1 pixels at once: the run doubles its length with every step.
void SpreadShifted(std::uint64_t* dst, std::size_t dstWords, const std::uint64_t* src, std::size_t srcWords, int first,
                   int count);

}  // namespace vitrelle::gfx
