// SPDX-License-Identifier: MIT
#include "archive.h"
#include "params.h"
#include "support/golden.h"
#include "support/params_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One record whose stored bytes the golden file keeps: a default record changed by `setup`.
struct RecordCase {
    const char* name;
    void (*setup)(CVLParams&);
    // False where reading changes the record: a texture whose file is gone reads as solid.
    bool readsBackUnchanged = true;
};

template <int N>
void Style(CVLParams& p)
{
    p.SetStyle(N);
}

const RecordCase kRecords[] = {
    {"default", [](CVLParams&) {}},
    {"every field changed", test::ChangeEveryField},
    {"style outline", Style<CVLParams::kOutline>},
    {"style two outlines", Style<CVLParams::kOutline2>},
    {"style shadow", Style<CVLParams::kShadow>},
    {"style two shadows", Style<CVLParams::kShadow2>},
    {"vertical IPAGothic centred",
     [](CVLParams& p) {
         p.direction = CVLParams::kVertical;
         p.fontName = u"IPAGothic";
         p.alignment = 1;
         p.lineSpacing = 120;
     }},
    {"textures",
     [](CVLParams& p) {
         p.canvasFill.fillType = CVLBrushInfo::kTexture;
         p.canvasFill.textureMode = CVLBrushInfo::kStretchWhole;
         p.canvasFill.textureFile = u"/nonexistent/vitrelle-golden/紙.png";
         p.textFill.fillType = CVLBrushInfo::kTexture;
         p.textFill.textureMode = CVLBrushInfo::kStretchLine;
         p.textFill.textureFile = u"/nonexistent/vitrelle-golden/wood.jpg";
     },
     false},
    // Flags go out as one byte, a fill's flag as four.
    {"flags not 0 or 1",
     [](CVLParams& p) {
         p.bold = 7;
         p.italic = -1;
         p.shadow2AlphaAllowed = 0x100;
         p.textFill.alphaAllowed = 5;
     }},
    // The font name's length prefix grows past 254 code units; names keep any code unit.
    {"font name of 300 units", [](CVLParams& p) { p.fontName = std::u16string(300, u'名'); }},
    {"font name outside the BMP and a lone surrogate", [](CVLParams& p) { p.fontName = u"A😀\xD800z"; }},
    {"extreme numbers",
     [](CVLParams& p) {
         p.marginLeft = std::numeric_limits<std::int32_t>::min();
         p.marginTop = std::numeric_limits<std::int32_t>::max();
         p.marginRight = -1;
         p.fontSize = std::numeric_limits<float>::infinity();
         p.aspect = std::numeric_limits<float>::denorm_min();
         p.lineSpacing = -0.0f;
         p.rotation = std::numeric_limits<float>::quiet_NaN();
         p.outlineWidth = -std::numeric_limits<float>::max();
     }},
};

Bytes Written(const CVLParams& p)
{
    Bytes out;
    EXPECT_TRUE(WriteParams(p, out));
    return out;
}

// The bytes as rows of 16 in hex, each row led by its offset.
std::string HexRows(const Bytes& bytes)
{
    std::string out;
    for (std::size_t row = 0; row < bytes.size(); row += 16) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "  %04zx ", row);
        out += offset;
        for (std::size_t i = row; i < bytes.size() && i < row + 16; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, " %02x", bytes[i]);
            out += byte;
        }
        out += "\n";
    }
    return out;
}

TEST(ArchiveGoldenTest, RecordsAndFillsAreStoredAsTheGoldenBytes)
{
    std::string text =
        "# The stored bytes of the records in tests/engine/archive_golden_test.cpp (version 1),\n"
        "# then the fills of the record with every field changed, each stored alone.\n";
    for (const RecordCase& c : kRecords) {
        CVLParams p;
        c.setup(p);
        const Bytes bytes = Written(p);
        text += "record " + std::string(c.name) + ": " + std::to_string(bytes.size()) + " bytes\n" + HexRows(bytes);
    }
    CVLParams changed;
    test::ChangeEveryField(changed);
    const std::pair<const char*, CVLBrushInfo*> fills[] = {{"canvas", &changed.canvasFill},
                                                           {"text", &changed.textFill},
                                                           {"shadow", &changed.shadowFill},
                                                           {"shadow 2", &changed.shadow2Fill}};
    for (const auto& [name, fill] : fills) {
        Bytes bytes;
        auto archive = CVLArchive::ForStoring(bytes);
        fill->Serialize(archive);
        ASSERT_FALSE(archive.Failed()) << name;
        text += "fill " + std::string(name) + ": " + std::to_string(bytes.size()) + " bytes\n" + HexRows(bytes);
    }
    EXPECT_TRUE(test::MatchesGolden("archive.golden", text));
}

// What the golden file pins must also be what the reader takes back: read and written again,
// every record gives its own bytes (numbers that are not numbers included).
TEST(ArchiveGoldenTest, EveryRecordReadsBackToItsOwnBytes)
{
    for (const RecordCase& c : kRecords) {
        if (!c.readsBackUnchanged)
            continue;
        SCOPED_TRACE(c.name);
        CVLParams p;
        c.setup(p);
        const Bytes bytes = Written(p);
        CVLParams read;
        ASSERT_TRUE(ReadParams(bytes, read));
        EXPECT_EQ(Written(read), bytes);
    }
}

}  // namespace
}  // namespace vitrelle
