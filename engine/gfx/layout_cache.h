// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/font.h"
#include "gfx/gfx_types.h"
#include "gfx/handles.h"
#include "gfx/string_format.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vitrelle {

// Laid-out lines kept between drawings. Shaping a line is most of what drawing text costs, and
// the same lines come back again and again: measured and then drawn, drawn once per pass (fill,
// shadows), and drawn again at every edit of the text, where all lines but one are unchanged.
//
// Each text hint and writing direction has its own Pango context, whose font options never
// change, so a layout once made stays valid (Pango lays it out again by itself should the fonts
// installed change).
class CLayoutCache {
public:
    static constexpr std::size_t kCapacity = 256;  // the least recently used layout goes first

    CLayoutCache() = default;
    CLayoutCache(const CLayoutCache&) = delete;
    CLayoutCache& operator=(const CLayoutCache&) = delete;

    // The layout of `text` (no line breaks expected; no width limit) with `font`, aligned by
    // `format`, whose fonts draw with `hint`. The cache owns it; it stays valid until the next
    // call. Marked-up text with `shapeOnly` leaves out the colours of its spans, for the passes
    // drawn in one colour.
    PangoLayout* Get(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format, CVLTextHint hint,
                     bool shapeOnly = false);

    // `text` (no line breaks) broken into lines no longer than `width` pixels along the line
    // where Unicode line breaking allows (with the Japanese rules on what may start or end a
    // line): at word boundaries, falling back to characters for a word longer than the width,
    // or with `anyCharacter` between any two characters. The spaces a line breaks at are left
    // out. The layout that finds the breaks is kept like the others.
    std::vector<std::u16string> Wrap(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                                     CVLTextHint hint, float width, bool anyCharacter);

    std::size_t Size() const { return entries_.size(); }

private:
    struct CContext {
        bool vertical;
        CVLTextHint hint;
        gfx::PangoContextPtr context;
    };
    struct CEntry {
        gfx::LayoutPtr layout;
        PangoContext* context;
        std::u16string text;
        std::size_t textHash;  // compared first: most entries differ in their text
        gfx::FontDescriptionPtr font;
        int style;
        CVLStringFormat format;
        int width;  // in Pango units; -1 for none
        bool anyCharacter;
        bool shapeOnly;
        std::uint64_t lastUse;
        // A wrapping layout's lines, once found.
        std::optional<std::vector<std::u16string>> pieces;
    };

    PangoContext* ContextFor(bool vertical, CVLTextHint hint);
    std::vector<std::pair<std::size_t, std::size_t>> WrapRanges(std::u16string_view text, const CVLFont& font,
                                                                const CVLStringFormat& format, CVLTextHint hint,
                                                                float width, bool anyCharacter);
    PangoLayout* Lookup(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format, CVLTextHint hint,
                        int width, bool anyCharacter, bool shapeOnly = false)
    {
        return LookupEntry(text, font, format, hint, width, anyCharacter, shapeOnly).layout.get();
    }
    CEntry& LookupEntry(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format, CVLTextHint hint,
                        int width, bool anyCharacter, bool shapeOnly);
    std::vector<std::u16string> FindPieces(std::u16string_view text, const CVLFont& font, const CVLStringFormat& format,
                                           CVLTextHint hint, float width, bool anyCharacter);
    void SetTextAndAttributes(PangoLayout* layout, std::u16string_view text, const CVLFont& font,
                              const CVLStringFormat& format, CVLTextHint hint, int width, bool shapeOnly);

    std::vector<CContext> contexts_;
    std::vector<CEntry> entries_;
    std::uint64_t clock_ = 0;
};

}  // namespace vitrelle
