// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vitrelle {

// A gradient fill beyond the classic two colours from top to bottom (CVLBrushInfo::CreateBrush).
// The classic gradientColor1 and gradientColor2 of the fill stay its first and last colours, so a
// reader that knows only them still draws a two-colour gradient; the stops here add the colours
// between and every position.
struct CVLGradientExtra {
    // Degrees, clockwise like the record's rotation: 0 runs from top to bottom, 90 from right to
    // left, 270 from left to right. Kept in [0, 360).
    float angle = 0;
    // The box the gradient spans: each line (or column) or the whole block. The canvas has no
    // lines and always spans the canvas.
    enum Span : std::int32_t { kSpanLine = 0, kSpanWhole = 1 };
    std::int32_t span = kSpanLine;

    struct Stop {
        std::uint32_t color = 0;  // ARGB; the first and last stop's colours are the classic fields'
        float position = 0;       // per cent along the gradient line, 0 to 100, never decreasing
        bool operator==(const Stop&) const = default;
    };
    static constexpr std::size_t kMaxStops = 8;
    // Empty for the classic two stops at 0 % and 100 %; otherwise 2 to kMaxStops stops.
    std::vector<Stop> stops;

    bool IsDefault() const { return *this == CVLGradientExtra{}; }
    bool operator==(const CVLGradientExtra&) const = default;
    // Angle in [0, 360) from any finite angle.
    static float NormalizeAngle(float degrees);
    // Drops stops that say no more than the classic two (0 % and 100 %), so such a gradient
    // stores nothing.
    void Simplify();
    // True when the stop count and positions are valid (see `stops`).
    bool StopsValid() const;
};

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

    // Gradients beyond two colours top to bottom, one for each fill of the record.
    CVLGradientExtra canvasGradient;
    CVLGradientExtra textGradient;
    CVLGradientExtra shadowGradient;
    CVLGradientExtra shadow2Gradient;
    // Round outlines: how each outline grows from the glyphs. Square draws copies of the text on
    // a one-pixel grid filling a square of the width (boxy corners); round covers every point
    // within the width of the ink, whatever the rotation.
    enum Join : std::int32_t { kJoinSquare = 0, kJoinRound = 1 };
    std::int32_t outlineJoin = kJoinSquare;
    std::int32_t outline2Join = kJoinSquare;
    // Tate-chu-yoko: in vertical writing, runs of up to this many half-width digits (and the
    // pairs !! !? ?! ??) are set upright across one cell of the column. 0 sets none so.
    static constexpr std::int32_t kMaxTcyDigits = 4;
    std::int32_t tcyDigits = 0;
    // 1: every line is Pango markup, with <tcy> and <ruby>BASE<rt>READING</rt></ruby> besides;
    // 0: lines are plain text.
    std::int32_t markup = 0;

    bool HasFixedCanvas() const { return canvasWidth > 0 && canvasHeight > 0; }

    // Soft shadows and a glow. A blur radius is how far the blur reaches, in pixels: a Gaussian
    // whose sigma is a third of it. 0 keeps the shadow hard.
    static constexpr std::int32_t kMaxBlurRadius = 1000;
    std::int32_t shadowBlur = 0;
    std::int32_t shadow2Blur = 0;
    // The glow: the text's shape (with its outlines) in glowColor (straight ARGB), blurred by
    // glowRadius and drawn beneath everything but the canvas fill. No glow with a radius of 0.
    std::uint32_t glowColor = 0xffffffff;
    std::int32_t glowRadius = 0;
    bool HasGlow() const { return glowRadius > 0; }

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
