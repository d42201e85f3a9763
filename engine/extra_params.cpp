// SPDX-License-Identifier: MIT
#include "extra_params.h"

#include "archive.h"

#include <exception>

namespace vitrelle {

namespace {

constexpr std::uint8_t kExtraMarker = 0x58;  // "X"
constexpr std::uint16_t kExtraVersion = 1;

enum Tag : std::uint16_t {
    kTagLetterSpacing = 1,
    kTagWrapWidth = 2,
    kTagWrapMode = 3,
    kTagCanvasWidth = 4,
    kTagCanvasHeight = 5,
    kTagPlace = 6,
    kTagFit = 7,
    kTagTcyDigits = 19,
    kTagMarkup = 20,
};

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

bool ReadEntries(CVLArchive& ar, CVLExtraParams& read)
{
    std::uint8_t marker = 0;
    std::uint16_t version = 0;
    if (!ar.ReadByte(marker) || marker != kExtraMarker || !ar.ReadU16(version) || version == 0)
        return false;
    while (ar.Remaining() > 0) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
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

bool WriteExtraParams(const CVLExtraParams& extra, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (extra.IsDefault())
        return true;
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
