// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vitrelle {

// Settings that came after the classic record. They are stored apart from it (a value of their
// own beside each stored record, a block after an export file's end mark), so a record that
// uses none of them is stored exactly as before and older readers still find every classic
// setting where it always was.
struct CVLExtraParams {
    // Letter spacing in thousandths of an em, added between characters along the line (down the
    // column in vertical writing); negative values draw characters closer.
    static constexpr std::int32_t kMinLetterSpacing = -1000;
    static constexpr std::int32_t kMaxLetterSpacing = 10000;
    std::int32_t letterSpacing = 0;

    // The longest a line may be, in canvas pixels (in vertical writing the longest column);
    // longer lines break into several. 0 leaves lines as they are.
    static constexpr std::int32_t kMaxWrapWidth = 100000;
    std::int32_t wrapWidth = 0;
    // Where a line may break: at word boundaries (a word longer than the width breaks between
    // its characters) or between any two characters.
    enum WrapMode : std::int32_t { kWrapWord = 0, kWrapChar = 1 };
    std::int32_t wrapMode = kWrapWord;

    // A canvas of a fixed size (both sides above 0; 0 x 0 lets the canvas follow the block):
    // the block with its margins goes to one of nine places in it. A block larger than the
    // canvas is drawn at a smaller font size with kFitShrink, and is no image otherwise.
    static constexpr std::int32_t kMaxCanvasSide = 32767;
    std::int32_t canvasWidth = 0;
    std::int32_t canvasHeight = 0;
    enum Place : std::int32_t {
        kTopLeft = 0,
        kTop,
        kTopRight,
        kLeft,
        kCentre,
        kRight,
        kBottomLeft,
        kBottom,
        kBottomRight,
    };
    std::int32_t place = kCentre;
    enum Fit : std::int32_t { kFitNone = 0, kFitShrink = 1 };
    std::int32_t fit = kFitNone;

    // Tate-chu-yoko: in vertical writing, runs of up to this many half-width digits (and the
    // pairs !! !? ?! ??) are set upright across one cell of the column. 0 sets none so.
    static constexpr std::int32_t kMaxTcyDigits = 4;
    std::int32_t tcyDigits = 0;
    // 1: every line is Pango markup, with <tcy> and <ruby>BASE<rt>READING</rt></ruby> besides;
    // 0: lines are plain text.
    std::int32_t markup = 0;

    bool HasFixedCanvas() const { return canvasWidth > 0 && canvasHeight > 0; }

    bool IsDefault() const { return *this == CVLExtraParams{}; }
    bool operator==(const CVLExtraParams&) const = default;
};

// The stored form: nothing at all when every setting is at its default; otherwise a marker, a
// version, then one tagged, length-prefixed entry per setting that differs from its default.
// False only when memory ran out.
bool WriteExtraParams(const CVLExtraParams& extra, std::vector<std::uint8_t>& out);
// Reads the stored form into `into` (settings it does not mention take their defaults; empty
// bytes give all defaults). Entries of unknown tags, written by later versions, are skipped. A
// truncated entry, a known entry of the wrong length or a value out of range fails the whole
// read and leaves `into` unchanged.
bool ReadExtraParams(std::span<const std::uint8_t> bytes, CVLExtraParams& into);

}  // namespace vitrelle
