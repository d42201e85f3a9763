// SPDX-License-Identifier: MIT
#include "gfx/coverage_simd.h"

#if defined(VITRELLE_WIDE_LOOPS)

#include <immintrin.h>

#include <algorithm>

namespace vitrelle::gfx::simd {

using Sample = BlurSample;

namespace {

// Only called from functions for AVX2, whose vectors pass between them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
__attribute__((target("avx2"))) __m256i Load16(const Sample* p)
{
    // Unaligned, because the loops load from arbitrary offsets such as m + i - 1.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Divides each 16-bit lane by 255, rounded to nearest, for products of two bytes: the largest,
// 65025, still fits its lane after adding 128. An x of 127 gives 255 * 257 >> 16 = 0, and 128
// gives 256 * 257 >> 16 = 1.
__attribute__((target("avx2"))) __m256i Div255x16(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Two rows of 12-bit samples weighed wa : wb (of 2 ^ log), as 16-bit samples.
__attribute__((target("avx2"))) __m256i MixAvx2(__m256i a, __m256i b, int wa, int wb, int log)
{
    // The weights passed here add up to at most 8, so 4095 * 8 + 4 stays within 16 bits; wider
    // samples would wrap.
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_set1_epi16(short(wa))),
                                         _mm256_mullo_epi16(b, _mm256_set1_epi16(short(wb))));
    const __m256i rounded = _mm256_add_epi16(sum, _mm256_set1_epi16(short(1 << (log - 1))));
    // With a = 0, b = 4080 and weights 3 : 5 of 8, 20404 >> 3 is 2550, and the shift by 4 makes it
    // 40800.
    return _mm256_slli_epi16(_mm256_srl_epi16(rounded, _mm_cvtsi32_si128(log)), 4);
}

}  // namespace

// Must have returned true before an AVX2 loop is called: its instructions fault on a processor
// without them.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Convolve's loop, sixteen samples at a time; returns how many samples it did.
__attribute__((target("avx2"))) int ConvolveAvx2(const Sample* centre, std::ptrdiff_t step, const Sample* weights,
                                                 int half, bool widen, Sample* out, int n)
{
    // One vector for each of the half + 1 weights, so half must not exceed 31.
    __m256i w[32];
    for (int i = 0; i <= half; ++i)
        w[i] = _mm256_set1_epi16(short(weights[i]));
    // The last step is taken from n - 16 (the outputs never feed the inputs), so that no
    // sample is left to the slow loop.
    for (int e = 0; e < n && n >= 16; e = std::min(e + 16, n - 16 > e ? n - 16 : n)) {
        // With n = 40 the steps start at 0, 16 and 24: samples 24 to 31 are worked out twice, with
        // the same values.
        const Sample* c = centre + e;
        // mulhrs works on signed lanes as (a * b + 0x4000) >> 15, so samples and weights must stay
        // below 32768; a weight of 16384 halves a sample.
        __m256i acc = _mm256_mulhrs_epi16(Load16(c), w[0]);
        for (int i = 1; i <= half; ++i) {
            // The kernel is symmetric, one weight serving both sides, so half * step samples
            // before the first centre and after the last must be readable.
            acc = _mm256_add_epi16(acc, _mm256_mulhrs_epi16(Load16(c - i * step), w[i]));
            acc = _mm256_add_epi16(acc, _mm256_mulhrs_epi16(Load16(c + i * step), w[i]));
        }
        // Doubling turns a 15-bit result into a 16-bit sample; a sum of 32768 or more would lose
        // its top bit.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + e), widen ? _mm256_slli_epi16(acc, 1) : acc);
    }
    return n >= 16 ? n : 0;
}

// The same eight samples at a time.
__attribute__((target("ssse3"))) int ConvolveSsse3(const Sample* centre, std::ptrdiff_t step, const Sample* weights,
                                                   int half, bool widen, Sample* out, int n)
{
    __m128i w[32];
    for (int i = 0; i <= half; ++i)
        w[i] = _mm_set1_epi16(short(weights[i]));
    // With n = 20 the steps start at 0, 8 and 12.
    for (int e = 0; e < n && n >= 8; e = std::min(e + 8, n - 8 > e ? n - 8 : n)) {
        const Sample* c = centre + e;
        __m128i acc = _mm_mulhrs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), w[0]);
        for (int i = 1; i <= half; ++i) {
            acc = _mm_add_epi16(
                acc, _mm_mulhrs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c - i * step)), w[i]));
            acc = _mm_add_epi16(
                acc, _mm_mulhrs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i * step)), w[i]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), widen ? _mm_slli_epi16(acc, 1) : acc);
    }
    return n >= 8 ? n : 0;
}

// CColourer::Row's loop, eight pixels at a time, each colour's channels as 16-bit pairs (blue
// and red, green and alpha) in the pixel's 32 bits; returns how many pixels it did.
__attribute__((target("avx2"))) int ColourAvx2(const Sample* samples, std::uint32_t* row, int n, std::uint32_t full,
                                               bool spread)
{
    // Times 257 a channel byte spans 16 bits (255 becomes 65535), so the high half of its product
    // with a sample is the channel at that coverage, with eight bits below it.
    const __m256i blueRed = _mm256_set1_epi32(int((full & 0xff) * 257 | ((full >> 16) & 0xff) * 257 << 16));
    const __m256i greenAlpha = _mm256_set1_epi32(int(((full >> 8) & 0xff) * 257 | (full >> 24) * 257 << 16));
    const __m256i pairMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i k255 = _mm256_set1_epi32(255);
    const __m256i k128 = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + x));
        if (_mm_testz_si128(v, v))
            continue;  // nothing to draw
        // Saturating, so a sample of 32640 or more ends up as full coverage instead of wrapping.
        if (spread)
            v = _mm_adds_epu16(v, v);
        // Keeps the rounding below from overflowing: with an opaque channel 65280 gives 65279 +
        // 128, then 255, but 65535 would give 65534 + 128, which wraps and ends as 0.
        v = _mm_min_epu16(v, _mm_set1_epi16(short(kFullSample)));
        const __m256i v32 = _mm256_cvtepu16_epi32(v);
        const __m256i both = _mm256_or_si256(v32, _mm256_slli_epi32(v32, 16));
        const __m256i br = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(both, blueRed), k128), 8);
        const __m256i ga = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(both, greenAlpha), k128), 8);
        __m256i pixels = _mm256_or_si256(br, _mm256_slli_epi32(ga, 8));
        auto* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i under = _mm256_loadu_si256(at);
        // Over eight empty pixels OVER changes nothing, so the blend is skipped.
        if (!_mm256_testz_si256(under, under)) {
            // OVER: what lies beneath keeps (255 - alpha) / 255 of itself.
            const __m256i rest = _mm256_sub_epi32(k255, _mm256_srli_epi32(ga, 16));
            const __m256i rests = _mm256_or_si256(rest, _mm256_slli_epi32(rest, 16));
            const __m256i underBr = Div255x16(_mm256_mullo_epi16(_mm256_and_si256(under, pairMask), rests));
            const __m256i underGa =
                Div255x16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(under, 8), pairMask), rests));
            // A plain 32-bit add carries nothing between channels as long as full is
            // premultiplied: a channel is at most alpha, and what is kept beneath at most 255 -
            // alpha.
            pixels = _mm256_add_epi32(pixels, _mm256_or_si256(underBr, _mm256_slli_epi32(underGa, 8)));
        }
        _mm256_storeu_si256(at, pixels);
    }
    // A multiple of 8; the caller has up to seven pixels left to do.
    return x;
}

// Upsample's loop for F = 2 or 4, sixteen samples of `m` at a time (as far as i1 + 16).
__attribute__((target("avx2"))) void UpsampleAvx2(const Sample* m, int i0, int i1, int factor, Sample* out)
{
    // Whole vectors only, so m and out need room past i1: for i0 = 0, i1 = 20 and factor 4 this
    // reads m[-1] to m[32] and writes 128 samples, not 80.
    for (int i = i0; i < i1; i += 16) {
        const __m256i before = Load16(m + i - 1);
        const __m256i at = Load16(m + i);
        const __m256i after = Load16(m + i + 1);
        Sample* o = out + std::size_t(i - i0) * factor;
        if (factor == 2) {
            // The two outputs lie a quarter of a sample before and after the centre, hence 1 : 3
            // and 3 : 1.
            const __m256i r0 = MixAvx2(before, at, 1, 3, 2);
            const __m256i r1 = MixAvx2(at, after, 3, 1, 2);
            const __m256i lo = _mm256_unpacklo_epi16(r0, r1);
            const __m256i hi = _mm256_unpackhi_epi16(r0, r1);
            // Unpacking works within 128-bit halves, leaving lo with samples 0-3 and 8-11 and hi
            // with the rest; the permutes restore the order.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(lo, hi, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
        } else {
            // The four outputs lie 3/8 and 1/8 before the centre, then 1/8 and 3/8 after it.
            const __m256i r0 = MixAvx2(before, at, 3, 5, 3);
            const __m256i r1 = MixAvx2(before, at, 1, 7, 3);
            const __m256i r2 = MixAvx2(at, after, 7, 1, 3);
            const __m256i r3 = MixAvx2(at, after, 5, 3, 3);
            const __m256i a = _mm256_unpacklo_epi16(r0, r1);
            const __m256i b = _mm256_unpacklo_epi16(r2, r3);
            const __m256i c = _mm256_unpackhi_epi16(r0, r1);
            const __m256i d = _mm256_unpackhi_epi16(r2, r3);
            // Each 128-bit half now holds r0 to r3 of two neighbouring samples: ab0 has 0, 1 and
            // 8, 9, ab1 has 2, 3 and 10, 11.
            const __m256i ab0 = _mm256_unpacklo_epi32(a, b);
            const __m256i ab1 = _mm256_unpackhi_epi32(a, b);
            const __m256i cd0 = _mm256_unpacklo_epi32(c, d);
            const __m256i cd1 = _mm256_unpackhi_epi32(c, d);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(ab0, ab1, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_permute2x128_si256(cd0, cd1, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), _mm256_permute2x128_si256(ab0, ab1, 0x31));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 48), _mm256_permute2x128_si256(cd0, cd1, 0x31));
        }
    }
}

#pragma GCC diagnostic pop

}  // namespace vitrelle::gfx::simd

#endif
