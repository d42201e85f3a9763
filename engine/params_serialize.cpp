// SPDX-License-Identifier: MIT
#include "archive.h"
#include "params.h"

#include <exception>

namespace vitrelle {

namespace {

// Stores a CVLParams record, or a single fill, as a run of fields in a CVLArchive and loads it
// back. WriteRecord and ReadRecord hold the record's layout and pass its four fills to WriteFill
// and ReadFill, which give each one a marker and version of its own. The Serialize methods take
// their direction from the archive, while the free functions wrap a byte buffer and return a bool.
// The code stores no field names, so fields must be read in the order they were written. Failures
// collect in the archive and are judged at the end.
constexpr std::uint8_t kRecordMarker = 0x44;  // "D"
constexpr std::uint16_t kRecordVersion = 1;   // 1 added the second outline
constexpr std::uint8_t kFillMarker = 0x45;    // "E"
// ReadFill compares this for equality, so raising it makes fills stored with version 0 unreadable
// unless ReadFill learns to tell the two apart. The record version, in contrast, admits lower
// numbers.
constexpr std::uint16_t kFillVersion = 0;

// Texture images are not stored: a texture fill keeps its file path and loads it again.
void WriteFill(const CVLBrushInfo& f, CVLArchive& ar)
{
    ar.WriteByte(kFillMarker);
    ar.WriteU16(kFillVersion);
    ar.WriteI32(f.fillType);
    ar.WriteI32(f.textureMode);
    ar.WriteColour(f.color);
    ar.WriteColour(f.gradientColor1);
    ar.WriteColour(f.gradientColor2);
    ar.WriteString(f.textureFile);
    ar.WriteI32(f.alphaAllowed);  // four bytes here, unlike the record's one-byte flags
}

// Overwrites the fill in place and reports failure only through the archive, so a fill whose data
// breaks off can hold both new and former values.
void ReadFill(CVLBrushInfo& f, CVLArchive& ar)
{
    // Comes before the header check, so even a fill that is then refused has already released its
    // former textures.
    f.ReleaseTextures();
    std::uint8_t marker = 0;
    std::uint16_t version = 0;
    // The tests run left to right, and the version is fetched only after the marker has matched. A
    // fill that starts with 0x45 and version 1 is refused.
    if (!ar.ReadByte(marker) || marker != kFillMarker || !ar.ReadU16(version) || version != kFillVersion) {
        ar.Fail();
        return;
    }
    ar.ReadI32(f.fillType);
    ar.ReadI32(f.textureMode);
    ar.ReadColour(f.color);
    ar.ReadColour(f.gradientColor1);
    ar.ReadColour(f.gradientColor2);
    ar.ReadString(f.textureFile);
    ar.ReadI32(f.alphaAllowed);
    // A texture whose file has gone turns the fill solid; the read itself still succeeds.
    if (!ar.Failed() && f.fillType == CVLBrushInfo::kTexture)
        f.LoadTexture();
}

// The members of p.extra are not among the stored fields, so the outline joins that the drawing
// passes look up there do not travel with the record.
void WriteRecord(const CVLParams& p, CVLArchive& ar)
{
    ar.WriteByte(kRecordMarker);
    ar.WriteU16(kRecordVersion);
    ar.WriteI32(p.marginLeft);
    ar.WriteI32(p.marginTop);
    ar.WriteI32(p.marginRight);
    ar.WriteI32(p.marginBottom);
    WriteFill(p.canvasFill, ar);
    ar.WriteI32(p.quality);
    ar.WriteString(p.fontName);
    ar.WriteF32(p.fontSize);
    ar.WriteI32(p.reserved);
    ar.WriteFlag8(p.bold);
    ar.WriteFlag8(p.italic);
    ar.WriteFlag8(p.underline);
    ar.WriteFlag8(p.strikeout);
    ar.WriteF32(p.aspect);
    ar.WriteI32(p.direction);
    ar.WriteF32(p.lineSpacing);
    ar.WriteI32(p.alignment);
    ar.WriteF32(p.rotation);
    ar.WriteI32(p.style);
    WriteFill(p.textFill, ar);
    ar.WriteFlag8(p.textAlphaAllowed);
    ar.WriteColour(p.outlineColor);
    ar.WriteF32(p.outlineWidth);
    ar.WriteFlag8(p.outlineAlphaAllowed);
    ar.WriteColour(p.outline2Color);
    ar.WriteF32(p.outline2Width);
    ar.WriteFlag8(p.outline2AlphaAllowed);
    WriteFill(p.shadowFill, ar);
    ar.WriteF32(p.shadowOffsetX);
    ar.WriteF32(p.shadowOffsetY);
    ar.WriteFlag8(p.shadowAlphaAllowed);
    WriteFill(p.shadow2Fill, ar);
    ar.WriteF32(p.shadow2OffsetX);
    ar.WriteF32(p.shadow2OffsetY);
    ar.WriteFlag8(p.shadow2AlphaAllowed);
}

// Fills p field by field and carries on after a nested fill has failed, so p may be partly changed
// when the archive ends up failed. p.extra stays as it was.
void ReadRecord(CVLParams& p, CVLArchive& ar)
{
    std::uint8_t marker = 0;
    std::uint16_t version = 0;
    if (!ar.ReadByte(marker) || marker != kRecordMarker || !ar.ReadU16(version) || version > kRecordVersion) {
        ar.Fail();
        return;
    }
    ar.ReadI32(p.marginLeft);
    ar.ReadI32(p.marginTop);
    ar.ReadI32(p.marginRight);
    ar.ReadI32(p.marginBottom);
    ReadFill(p.canvasFill, ar);
    ar.ReadI32(p.quality);
    ar.ReadString(p.fontName);
    ar.ReadF32(p.fontSize);
    ar.ReadI32(p.reserved);
    ar.ReadFlag8(p.bold);
    ar.ReadFlag8(p.italic);
    ar.ReadFlag8(p.underline);
    ar.ReadFlag8(p.strikeout);
    ar.ReadF32(p.aspect);
    ar.ReadI32(p.direction);
    ar.ReadF32(p.lineSpacing);
    ar.ReadI32(p.alignment);
    ar.ReadF32(p.rotation);
    ar.ReadI32(p.style);
    ReadFill(p.textFill, ar);
    ar.ReadFlag8(p.textAlphaAllowed);
    ar.ReadColour(p.outlineColor);
    ar.ReadF32(p.outlineWidth);
    ar.ReadFlag8(p.outlineAlphaAllowed);
    if (version == 0) {
        // Version 0 records have no outline 2 fields, which keep whatever the record held; a
        // stored style of 2 or more is read one lower (3 becomes 2, 4 becomes 3).
        if (p.style >= CVLParams::kOutline2)
            --p.style;
    } else {
        ar.ReadColour(p.outline2Color);
        ar.ReadF32(p.outline2Width);
        ar.ReadFlag8(p.outline2AlphaAllowed);
    }
    ReadFill(p.shadowFill, ar);
    ar.ReadF32(p.shadowOffsetX);
    ar.ReadF32(p.shadowOffsetY);
    ar.ReadFlag8(p.shadowAlphaAllowed);
    ReadFill(p.shadow2Fill, ar);
    ar.ReadF32(p.shadow2OffsetX);
    ar.ReadF32(p.shadow2OffsetY);
    ar.ReadFlag8(p.shadow2AlphaAllowed);
}

}  // namespace

// Returns nothing: after loading, the caller has to ask ar.Failed() whether the fill was read
// whole.
void CVLBrushInfo::Serialize(CVLArchive& ar)
{
    if (ar.IsStoring())
        WriteFill(*this, ar);
    else
        ReadFill(*this, ar);
}

void CVLParams::Serialize(CVLArchive& ar)
{
    if (ar.IsStoring())
        WriteRecord(*this, ar);
    else
        ReadRecord(*this, ar);
}

bool WriteParams(const CVLParams& params, std::vector<std::uint8_t>& out)
{
    auto ar = CVLArchive::ForStoring(out);
    WriteRecord(params, ar);
    return !ar.Failed();
}

// Loads straight into the caller's record, which after a false result may hold a mix of loaded and
// earlier values.
bool ReadParams(std::span<const std::uint8_t> bytes, CVLParams& into)
{
    auto ar = CVLArchive::ForLoading(bytes);
    try {
        ReadRecord(into, ar);
    } catch (const std::exception&) {
        // Copying strings into the record or loading a texture may run out of memory.
        return false;
    }
    return !ar.Failed();
}

bool ReadParamsInto(std::span<const std::uint8_t> bytes, CVLParams& live)
{
    try {
        // Damaged bytes are found out on this scratch record, before live is touched. A version 0
        // record leaves the scratch record's outline 2 fields as they were constructed.
        CVLParams fresh;
        if (!ReadParams(bytes, fresh))
            return false;
        live.CopyFrom(fresh);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vitrelle
