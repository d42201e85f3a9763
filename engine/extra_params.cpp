// SPDX-License-Identifier: MIT
#include "extra_params.h"

#include "archive.h"

#include <cmath>
#include <exception>

namespace vitrelle {

namespace {

// Turns the settings of CVLExtraParams into tagged bytes and back. Writing compares each setting
// with a default-constructed object and stores just the differences; reading starts from such an
// object too, so an entry that is absent means the default on both sides. The two directions have
// to agree on each entry's tag, length and field order. The reader fills an object of its own and
// hands it to the caller only after the last entry has passed its checks. The gradient methods
// below bring angles and stops into the form the reader accepts, and test them.
constexpr std::uint8_t kExtraMarker = 0x58;  // "X"
// The reader turns away only version 0, so raising this number does not stop existing readers; a
// new setting reaches them as a tag they skip.
constexpr std::uint16_t kExtraVersion = 1;

// These numbers are part of the stored bytes, so changing one makes data already stored read as
// another setting. 18 has no name here and is skipped by the reader like any unknown tag.
enum Tag : std::uint16_t {
    kTagLetterSpacing = 1,
    kTagWrapWidth = 2,
    kTagWrapMode = 3,
    kTagCanvasWidth = 4,
    kTagCanvasHeight = 5,
    kTagPlace = 6,
    kTagFit = 7,
    kTagOutlineJoin = 8,
    kTagOutline2Join = 9,
    kTagShadowBlur = 10,
    kTagShadow2Blur = 11,
    kTagGlowColor = 12,
    kTagGlowRadius = 13,
    kTagCanvasGradient = 14,
    kTagTextGradient = 15,
    kTagShadowGradient = 16,
    kTagShadow2Gradient = 17,
    kTagTcyDigits = 19,
    kTagMarkup = 20,
};

// A gradient entry: angle, span, stop count, then each stop's colour and position.
constexpr std::uint32_t kGradientHeaderLength = 12;
// Four bytes of colour and four of position. A gradient of three stops thus has a length of 12 + 8
// * 3 = 36.
constexpr std::uint32_t kGradientStopLength = 8;

// Returns a pointer to member so that the writer and the reader share one mapping from tag to
// fill. Both apply the result without testing it, so call this only with the four gradient tags;
// any other gives null.
CVLGradientExtra CVLExtraParams::*GradientOfTag(std::uint16_t tag)
{
    switch (tag) {
        case kTagCanvasGradient:
            return &CVLExtraParams::canvasGradient;
        case kTagTextGradient:
            return &CVLExtraParams::textGradient;
        case kTagShadowGradient:
            return &CVLExtraParams::shadowGradient;
        case kTagShadow2Gradient:
            return &CVLExtraParams::shadow2Gradient;
        default:
            return nullptr;
    }
}

// The length goes out before the contents, so it is computed from the stop count and must equal
// the bytes written after it: the reader refuses any other length.
void WriteGradientEntry(CVLArchive& ar, Tag tag, const CVLGradientExtra& g)
{
    ar.WriteU16(tag);
    ar.WriteU32(kGradientHeaderLength + kGradientStopLength * std::uint32_t(g.stops.size()));
    ar.WriteF32(g.angle);
    ar.WriteI32(g.span);
    ar.WriteU32(std::uint32_t(g.stops.size()));
    for (const auto& stop : g.stops) {
        ar.WriteU32(stop.color);
        ar.WriteF32(stop.position);
    }
}

// May leave `g` half filled when it fails, which does no harm because ReadExtraParams then drops
// the whole object it belongs to.
bool ReadGradientEntry(CVLArchive& ar, std::uint32_t length, CVLGradientExtra& g)
{
    std::uint32_t count = 0;
    if (length < kGradientHeaderLength || !ar.ReadF32(g.angle) || !ar.ReadI32(g.span) || !ar.ReadU32(count))
        return false;
    // The angle test is written as a negated range so that NaN, for which every comparison is
    // false, fails as well. The count is bounded before it is multiplied, so a huge stored count
    // cannot wrap round to a matching length.
    if (!(g.angle >= 0 && g.angle < 360) ||
        (g.span != CVLGradientExtra::kSpanLine && g.span != CVLGradientExtra::kSpanWhole) ||
        count > CVLGradientExtra::kMaxStops || length != kGradientHeaderLength + kGradientStopLength * count)
        return false;
    g.stops.assign(count, {});
    for (auto& stop : g.stops)
        if (!ar.ReadU32(stop.color) || !ar.ReadF32(stop.position))
            return false;
    // A count of 1 with its matching length of 20 gets this far and is refused here, as are
    // positions that decrease or leave 0 to 100.
    return g.StopsValid();
}

void WriteI32Entry(CVLArchive& ar, Tag tag, std::int32_t value)
{
    ar.WriteU16(tag);
    ar.WriteU32(4);
    ar.WriteI32(value);
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi)
{
    return v >= lo && v <= hi;
}

// Reads the marker and version, then entries until the bytes run out. Order is free, and of two
// entries with the same tag the later one wins. One or more stray bytes too short for a tag and a
// length fail the read.
bool ReadEntries(CVLArchive& ar, CVLExtraParams& read)
{
    std::uint8_t marker = 0;
    std::uint16_t version = 0;
    if (!ar.ReadByte(marker) || marker != kExtraMarker || !ar.ReadU16(version) || version == 0)
        return false;
    while (ar.Remaining() > 0) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        // Checking the length against what remains here lets the cases below, and the skipping of
        // unknown tags, rely on the entry lying within the bytes.
        if (!ar.ReadU16(tag) || !ar.ReadU32(length) || length > ar.Remaining())
            return false;
        switch (tag) {
            case kTagLetterSpacing:
                if (length != 4 || !ar.ReadI32(read.letterSpacing) ||
                    !InRange(read.letterSpacing, CVLExtraParams::kMinLetterSpacing, CVLExtraParams::kMaxLetterSpacing))
                    return false;
                break;
            case kTagWrapWidth:
                if (length != 4 || !ar.ReadI32(read.wrapWidth) ||
                    !InRange(read.wrapWidth, 0, CVLExtraParams::kMaxWrapWidth))
                    return false;
                break;
            case kTagWrapMode:
                if (length != 4 || !ar.ReadI32(read.wrapMode) ||
                    !InRange(read.wrapMode, CVLExtraParams::kWrapWord, CVLExtraParams::kWrapChar))
                    return false;
                break;
            case kTagCanvasWidth:
            case kTagCanvasHeight: {
                // Each side is checked by itself, so 800 x 0 is accepted; HasFixedCanvas then
                // answers false, as it wants both sides above 0.
                std::int32_t& side = tag == kTagCanvasWidth ? read.canvasWidth : read.canvasHeight;
                if (length != 4 || !ar.ReadI32(side) || !InRange(side, 0, CVLExtraParams::kMaxCanvasSide))
                    return false;
                break;
            }
            case kTagPlace:
                if (length != 4 || !ar.ReadI32(read.place) ||
                    !InRange(read.place, CVLExtraParams::kTopLeft, CVLExtraParams::kBottomRight))
                    return false;
                break;
            case kTagFit:
                if (length != 4 || !ar.ReadI32(read.fit) ||
                    !InRange(read.fit, CVLExtraParams::kFitNone, CVLExtraParams::kFitShrink))
                    return false;
                break;
            case kTagCanvasGradient:
            case kTagTextGradient:
            case kTagShadowGradient:
            case kTagShadow2Gradient:
                if (!ReadGradientEntry(ar, length, read.*GradientOfTag(tag)))
                    return false;
                break;
            case kTagShadowBlur:
            case kTagShadow2Blur:
            case kTagGlowRadius: {
                std::int32_t& radius = tag == kTagShadowBlur    ? read.shadowBlur
                                       : tag == kTagShadow2Blur ? read.shadow2Blur
                                                                : read.glowRadius;
                if (length != 4 || !ar.ReadI32(radius) || !InRange(radius, 0, CVLExtraParams::kMaxBlurRadius))
                    return false;
                break;
            }
            // Every 32-bit value is a valid ARGB colour, so there is no range to test.
            case kTagGlowColor:
                if (length != 4 || !ar.ReadU32(read.glowColor))
                    return false;
                break;
            case kTagOutlineJoin:
            case kTagOutline2Join: {
                std::int32_t& join = tag == kTagOutlineJoin ? read.outlineJoin : read.outline2Join;
                if (length != 4 || !ar.ReadI32(join) ||
                    !InRange(join, CVLExtraParams::kJoinSquare, CVLExtraParams::kJoinRound))
                    return false;
                break;
            }
            case kTagTcyDigits:
                if (length != 4 || !ar.ReadI32(read.tcyDigits) ||
                    !InRange(read.tcyDigits, 0, CVLExtraParams::kMaxTcyDigits))
                    return false;
                break;
            case kTagMarkup:
                if (length != 4 || !ar.ReadI32(read.markup) || !InRange(read.markup, 0, 1))
                    return false;
                break;
            default:
                // A setting of a later version: its length says how far to skip.
                for (std::uint32_t i = 0; i < length; ++i) {
                    std::uint8_t skipped = 0;
                    ar.ReadByte(skipped);
                }
                break;
        }
    }
    return !ar.Failed();
}

}  // namespace

// Brings the angle within one turn: 725 gives 5, and -90 stays -90 after fmod and becomes 270 by
// adding 360.
float CVLGradientExtra::NormalizeAngle(float degrees)
{
    float a = std::fmod(degrees, 360.0f);
    if (a < 0)
        a += 360.0f;
    // fmod of a tiny negative angle plus 360 rounds to 360 itself; -0 becomes 0.
    return a >= 360.0f || a == 0 ? 0.0f : a;
}

// Dropping the two stops loses no colour, since the first and last colours are also in the classic
// fields. Any other positions, such as 0 and 90, are kept.
void CVLGradientExtra::Simplify()
{
    if (stops.size() == 2 && stops.front().position == 0 && stops.back().position == 100)
        stops.clear();
}

// Equal neighbours are allowed, which gives a hard edge: 0, 50, 50, 100 is valid, 0, 60, 50 is
// not. The first stop need not lie at 0 nor the last at 100.
bool CVLGradientExtra::StopsValid() const
{
    if (stops.empty())
        return true;
    if (stops.size() < 2 || stops.size() > kMaxStops)
        return false;
    float previous = 0;
    for (const auto& stop : stops) {
        // Negated so that a NaN position fails too. With `previous` starting at 0, the first stop
        // is also kept from being negative.
        if (!(stop.position >= previous && stop.position <= 100))
            return false;
        previous = stop.position;
    }
    return true;
}

// Does not check ranges: a value outside its limits is written as it is, and ReadExtraParams then
// refuses the whole block. Callers must pass settings already within their limits.
bool WriteExtraParams(const CVLExtraParams& extra, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (extra.IsDefault())
        return true;
    // Growing the vector may throw; the exception becomes a false result with `out` emptied, so no
    // half-written block is left behind.
    try {
        CVLArchive ar = CVLArchive::ForStoring(out);
        ar.WriteByte(kExtraMarker);
        ar.WriteU16(kExtraVersion);
        const CVLExtraParams defaults;
        if (extra.letterSpacing != defaults.letterSpacing)
            WriteI32Entry(ar, kTagLetterSpacing, extra.letterSpacing);
        if (extra.wrapWidth != defaults.wrapWidth)
            WriteI32Entry(ar, kTagWrapWidth, extra.wrapWidth);
        if (extra.wrapMode != defaults.wrapMode)
            WriteI32Entry(ar, kTagWrapMode, extra.wrapMode);
        if (extra.canvasWidth != defaults.canvasWidth)
            WriteI32Entry(ar, kTagCanvasWidth, extra.canvasWidth);
        if (extra.canvasHeight != defaults.canvasHeight)
            WriteI32Entry(ar, kTagCanvasHeight, extra.canvasHeight);
        if (extra.place != defaults.place)
            WriteI32Entry(ar, kTagPlace, extra.place);
        if (extra.fit != defaults.fit)
            WriteI32Entry(ar, kTagFit, extra.fit);
        if (extra.outlineJoin != defaults.outlineJoin)
            WriteI32Entry(ar, kTagOutlineJoin, extra.outlineJoin);
        if (extra.outline2Join != defaults.outline2Join)
            WriteI32Entry(ar, kTagOutline2Join, extra.outline2Join);
        if (extra.shadowBlur != defaults.shadowBlur)
            WriteI32Entry(ar, kTagShadowBlur, extra.shadowBlur);
        if (extra.shadow2Blur != defaults.shadow2Blur)
            WriteI32Entry(ar, kTagShadow2Blur, extra.shadow2Blur);
        // Written out by hand because WriteI32Entry takes a signed value and the colour is
        // unsigned; the entry has the same shape, a length of 4 and one word.
        if (extra.glowColor != defaults.glowColor) {
            ar.WriteU16(kTagGlowColor);
            ar.WriteU32(4);
            ar.WriteU32(extra.glowColor);
        }
        if (extra.glowRadius != defaults.glowRadius)
            WriteI32Entry(ar, kTagGlowRadius, extra.glowRadius);
        for (const Tag tag : {kTagCanvasGradient, kTagTextGradient, kTagShadowGradient, kTagShadow2Gradient})
            if (const CVLGradientExtra& g = extra.*GradientOfTag(tag); !g.IsDefault())
                WriteGradientEntry(ar, tag, g);
        if (extra.tcyDigits != defaults.tcyDigits)
            WriteI32Entry(ar, kTagTcyDigits, extra.tcyDigits);
        if (extra.markup != defaults.markup)
            WriteI32Entry(ar, kTagMarkup, extra.markup);
        return !ar.Failed();
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

bool ReadExtraParams(std::span<const std::uint8_t> bytes, CVLExtraParams& into)
{
    // A fresh object, so that settings without an entry get their defaults rather than what `into`
    // held, and a failure halfway leaves `into` alone.
    CVLExtraParams read;
    if (!bytes.empty()) {
        CVLArchive ar = CVLArchive::ForLoading(bytes);
        if (!ReadEntries(ar, read))
            return false;
    }
    into = read;
    return true;
}

}  // namespace vitrelle
