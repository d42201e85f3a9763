// SPDX-License-Identifier: MIT
// Marked-up text: the input is one byte of settings (bit 0 vertical writing, bits 1-3 the
// tate-chu-yoko digits) and up to kMaxTextBytes of UTF-8 text. The markup check and the rendering
// agree on whether the text has an error, an error names a place inside its line, and a rendering
// gives no image or one within the size limits; never a crash or a sanitizer report.
#include "fuzz_sandbox.h"
#include "markup.h"
#include "render.h"
#include "text/utf.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vitrelle;

namespace {

constexpr std::size_t kMaxTextBytes = 160;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnterSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > kMaxTextBytes + 1)
        return 0;
    const auto text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!text)
        return 0;
    static CVLRenderContext context;
    CVLParams params;
    params.fontName = u"IPAGothic";
    params.fontSize = 12;
    params.SetStyle(CVLParams::kOutline);
    params.direction = (data[0] & 1) ? CVLParams::kVertical : CVLParams::kHorizontal;
    params.extra.tcyDigits = std::min((data[0] >> 1) & 7, int(CVLExtraParams::kMaxTcyDigits));
    params.extra.markup = 1;
    params.extra.wrapWidth = (data[0] & 0x10) ? 40 : 0;

    const auto error = CheckMarkup(*text);
    if (error && (error->line < 1 || error->column < 1 || error->message.empty()))
        std::abort();
    CVLRenderGeometry geometry;
    const auto image = Render(context, *text, params, &geometry);
    if (geometry.markupError != error)
        std::abort();
    if (image && image->IsValid()) {
        const int w = image->Width();
        const int h = image->Height();
        if (w < 1 || h < 1 || w > CVLBitmap::kMaxSide || h > CVLBitmap::kMaxSide || w != geometry.width ||
            h != geometry.height)
            std::abort();
    }
    return 0;
}
