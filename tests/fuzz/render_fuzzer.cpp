// SPDX-License-Identifier: MIT
// Rendering from any archived record: the input is a stored record (every float may be a NaN, an
// infinity, huge or negative) followed by up to kMaxTextUnits of UTF-16LE text. A rendering gives
// no image, a failed bitmap, or a bitmap within the size limits; never a crash or a sanitizer
// report. Outline widths beyond kMaxOutlineWidth are brought back to it, keeping their sign: an
// outline draws (2w + 1)^2 copies of every line by design, so a width of a thousand takes minutes
// and says nothing new about the geometry. A record with outlines is rendered again with round
// outlines, grown by the distance transform instead of copies.
#include "archive.h"
#include "fuzz_sandbox.h"
#include "params.h"
#include "render.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

using namespace vitrelle;

namespace {

constexpr std::size_t kMaxTextUnits = 48;
constexpr float kMaxOutlineWidth = 12.0f;

float BoundedWidth(float w)
{
    return std::isfinite(w) && std::fabs(w) > kMaxOutlineWidth ? std::copysign(kMaxOutlineWidth, w) : w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CVLRenderContext context;
    CVLArchive archive = CVLArchive::ForLoading(std::span<const std::uint8_t>(data, size));
    CVLParams params;
    params.Serialize(archive);
    if (archive.Failed())
        return 0;
    params.outlineWidth = BoundedWidth(params.outlineWidth);
    params.outline2Width = BoundedWidth(params.outline2Width);

    std::u16string text;
    const std::uint8_t* rest = data + archive.Position();
    for (std::size_t i = 0; i + 1 < archive.Remaining() && text.size() < kMaxTextUnits; i += 2)
        text.push_back(char16_t(rest[i] | (rest[i + 1] << 8)));

    const auto check = [&] {
        CVLRenderGeometry geometry;
        const auto image = Render(context, text, params, &geometry);
        if (image && image->IsValid()) {
            const int w = image->Width();
            const int h = image->Height();
            if (w < 1 || h < 1 || w > CVLBitmap::kMaxSide || h > CVLBitmap::kMaxSide ||
                std::int64_t(w) * h > CVLBitmap::kMaxPixels || w != geometry.width || h != geometry.height)
                std::abort();
        }
    };
    check();
    if (params.style == CVLParams::kOutline || params.style == CVLParams::kOutline2) {
        params.extra.outlineJoin = params.extra.outline2Join = CVLExtraParams::kJoinRound;
        check();
    }
    return 0;
}
