// SPDX-License-Identifier: MIT
#include "gfx/bit_rows.h"

#include <algorithm>
#include <limits>
#include <map>

namespace vitrelle::gfx {

// Describes a set of pixel shifts by few rectangles and moves rows of bits along by such shifts.
// ShiftRects sorts the shifts, drops duplicates, joins neighbours into runs and stacks equal runs
// of adjoining rows; SignedRects may then replace its result by a box less a hole. The row
// functions work on 64-bit words in which a higher bit is a pixel further along, and SpreadShifted
// builds a whole run of shifts from the other two.
std::vector<CShiftRect> ShiftRects(std::vector<std::pair<int, int>> shifts)
{
    std::sort(shifts.begin(), shifts.end(),
              [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    shifts.erase(std::unique(shifts.begin(), shifts.end()), shifts.end());
    std::map<int, std::vector<std::pair<int, int>>> runsByRow;
    for (std::size_t i = 0; i < shifts.size();) {
        const int m = shifts[i].second;
        int k1 = shifts[i].first;
        int k2 = k1;
        std::size_t j = i + 1;
        while (j < shifts.size() && shifts[j].second == m && shifts[j].first == k2 + 1)
            k2 = shifts[j++].first;
        runsByRow[m].emplace_back(k1, k2);
        i = j;
    }
    std::vector<CShiftRect> rects;
    std::vector<std::pair<int, int>> openRuns;
    std::vector<std::size_t> openRects;
    int lastRow = std::numeric_limits<int>::min();
    for (const auto& [m, runs] : runsByRow) {
        // Rows merge only when directly adjoining and when all their runs are equal, so
        // `openRects` always names the rectangles that end at the row before.
        if (m == lastRow + 1 && runs == openRuns) {
            for (std::size_t r : openRects)
                rects[r].m2 = m;
        } else {
            openRects.clear();
            for (const auto& [k1, k2] : runs) {
                openRects.push_back(rects.size());
                rects.push_back({k1, k2, m, m});
            }
            openRuns = runs;
        }
        lastRow = m;
    }
    return rects;
}

std::vector<CSignedRect> SignedRects(const std::vector<std::pair<int, int>>& shifts,
                                     const std::vector<CShiftRect>& rects)
{
    std::vector<CSignedRect> out;
    for (const CShiftRect& r : rects)
        out.emplace_back(r, 1);
    // A box and its hole are two rectangles as well, so nothing could be gained.
    if (rects.size() <= 2)
        return out;
    CShiftRect box = rects.front();
    for (const CShiftRect& r : rects)
        box = {std::min(box.k1, r.k1), std::max(box.k2, r.k2), std::min(box.m1, r.m1), std::max(box.m2, r.m2)};
    const int boxW = box.k2 - box.k1 + 1;
    // `shifts` must be the set `rects` was made from: the box comes from the rectangles, and a
    // shift outside it would write outside this grid.
    std::vector<char> present(std::size_t(boxW) * std::size_t(box.m2 - box.m1 + 1), 0);
    for (const auto& [k, m] : shifts)
        present[std::size_t(m - box.m1) * std::size_t(boxW) + std::size_t(k - box.k1)] = 1;
    std::vector<std::pair<int, int>> holes;
    for (int m = box.m1; m <= box.m2; ++m)
        for (int k = box.k1; k <= box.k2; ++k)
            if (!present[std::size_t(m - box.m1) * std::size_t(boxW) + std::size_t(k - box.k1)])
                holes.emplace_back(k, m);
    const std::vector<CShiftRect> hole = ShiftRects(holes);
    // A 3 x 3 square without its centre is four rectangles, but only two as box and hole. The
    // weight of all ones is -1 modulo 2^64.
    if (hole.size() == 1)
        return {{box, 1}, {hole.front(), ~std::uint64_t(0)}};
    return out;
}
void OrShifted(std::uint64_t* dst, const std::uint64_t* src, std::size_t srcWords, int shift)
{
    const std::size_t q = std::size_t(shift) >> 6;
    const int r = shift & 63;
    // Whole words are moved separately because shifting a 64-bit value by 64 - 0 is undefined.
    if (r == 0) {
        for (std::size_t w = 0; w < srcWords; ++w)
            dst[w + q] |= src[w];
        return;
    }
    for (std::size_t w = 0; w < srcWords; ++w) {
        dst[w + q] |= src[w] << r;
        dst[w + q + 1] |= src[w] >> (64 - r);
    }
}

void OrSelfShifted(std::uint64_t* row, std::size_t words, int shift)
{
    const std::size_t q = std::size_t(shift) >> 6;
    const int r = shift & 63;
    // From the top down, so that every word read is still unmoved.
    for (std::size_t w = words; w-- > q;) {
        std::uint64_t moved = row[w - q] << r;
        if (r != 0 && w > q)
            moved |= row[w - q - 1] >> (64 - r);
        row[w] |= moved;
    }
}

// Each step is at most the length already covered, so no gap opens. A count of 5 grows as 1, 2, 4,
// 5, the last step being cut to 1.
void SpreadShifted(std::uint64_t* dst, std::size_t dstWords, const std::uint64_t* src, std::size_t srcWords, int first,
                   int count)
{
    OrShifted(dst, src, srcWords, first);
    for (int covered = 1; covered < count;) {
        const int step = std::min(covered, count - covered);
        OrSelfShifted(dst, dstWords, step);
        covered += step;
    }
}
}  // namespace vitrelle::gfx
