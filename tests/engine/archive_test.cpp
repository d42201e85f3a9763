// SPDX-License-Identifier: MIT
#include "archive.h"
#include "bitmap_holder.h"
#include "params.h"
#include "support/archive_bytes.h"
#include "support/params_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Every allocation of this test program passes through here, so that a test can see the
// largest block asked for while the reader looks at a hostile length prefix. Not inlined: the
// compiler would otherwise see malloc and free behind new and delete and warn of a mismatch.
namespace {
// Only AllocationProbe switches this on, so allocations outside a probe's span leave the maximum
// untouched.
std::atomic<bool> gTrackAllocations{false};
std::atomic<std::size_t> gLargestAllocation{0};
}  // namespace

// Replaces the global allocator for the whole program, and the library's default array form
// forwards here too. It has to keep the standard contract: a non-null block, or std::bad_alloc.
// The matching deletes below must go on using free, since the memory comes from malloc.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    if (gTrackAllocations.load(std::memory_order_relaxed)) {
        std::size_t largest = gLargestAllocation.load(std::memory_order_relaxed);
        // A failed exchange reloads largest, so the loop tests again against the newest maximum.
        // With n = 300 and largest read as 100, another thread storing 500 makes the exchange
        // fail, largest becomes 500 and the loop ends without lowering it. The weak form may also
        // fail for no reason, which the loop absorbs.
        while (largest < n && !gLargestAllocation.compare_exchange_weak(largest, n)) {
        }
    }
    // malloc(0) may return null, which would look like exhausted memory here, so a request for
    // zero bytes takes one.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}

// The sized form that compilers may call when they know the object's size; free needs no size, so
// it is ignored.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace vitrelle {
namespace {

using namespace vitrelle::test;

// The largest allocation between construction and Largest().
class AllocationProbe {
public:
    // The state is global, so use one probe at a time: a second would reset the maximum of the
    // first, and its destructor would stop the tracking. Build whatever the test needs before the
    // probe, or those allocations count as well.
    AllocationProbe()
    {
        // Reset before tracking starts; the other way round, an allocation made in between would
        // be wiped out.
        gLargestAllocation = 0;
        gTrackAllocations = true;
    }
    // Stops tracking when a test leaves early through a failed ASSERT and never asks for
    // Largest().
    ~AllocationProbe() { gTrackAllocations = false; }
    std::size_t Largest()
    {
        // Tracking stops before the value is returned, so whatever the caller allocates
        // afterwards, such as a failure message, is not measured. A second call returns the same
        // number.
        gTrackAllocations = false;
        return gLargestAllocation;
    }
};

ByteVector Written(const CVLParams& p)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. After a failed write the caller still gets whatever bytes were
    // stored.
    ByteVector out;
    EXPECT_TRUE(WriteParams(p, out));
    return out;
}

// A default record, row by row.
constexpr std::string_view kDefaultRecordHex =
    "44 01 00"                                      // marker "D", version 1
    "00000000 00000000 00000000 00000000"           // margins
    "45 00 00 00000000 00000000"                    // canvas: marker "E", version 0, solid, tile
    "00000000 FF0000FF FF00FF00"                    // colour, gradient colours as A R G B
    "FF FE FF 00 01000000"                          // empty texture file, alphaAllowed
    "01000000"                                      // quality
    "FF FE FF 04 E130 A430 EA30 AA30"               // メイリオ
    "00000042 00000000"                             // fontSize 32, reserved
    "00 00 00 00"                                   // bold, italic, underline, strikeout
    "0000803F 00000000 0000C842 00000000 00000000"  // aspect, direction, spacing, align, rotation
    "00000000"                                      // style
    "45 00 00 00000000 00000000 FF000000 FF0000FF FF00FF00 FF FE FF 00 01000000"  // text fill
    "01"                                                                          // textAlphaAllowed
    "FFFFFFFF 0000803F 00"                                                        // outline
    "FF000000 0000803F 00"                                                        // outline 2
    "45 00 00 00000000 00000000 FFFFFFFF FF0000FF FF00FF00 FF FE FF 00 00000000"  // shadow fill
    "0000803F 0000803F 00"                                                        // shadow offsets, flag
    "45 00 00 00000000 00000000 FFFFFFFF FF0000FF FF00FF00 FF FE FF 00 00000000"  // shadow 2 fill
    "000080BF 000080BF 00";                                                       // shadow 2 offsets, flag

// 3 bytes of marker and version plus 16 of margins. These three offsets hold only for the default
// record and must move with the table above.
constexpr std::size_t kDefaultCanvasFillAt = 19;
// The canvas fill takes 31 bytes (3 + 8 + 12 + 4 + 4) and quality 4, so 19 + 31 + 4 = 54.
constexpr std::size_t kDefaultFontNameAt = 54;
// The name takes 12 bytes, fontSize and reserved 8, the four flags 4, the five numbers from aspect
// to rotation 20 and style 4: 54 + 48 = 102. A font name of another length shifts this offset.
constexpr std::size_t kDefaultTextFillAt = 102;

TEST(ArchiveRecordTest, DefaultRecordIsTheDocumented232Bytes)
{
    const ByteVector expected = FromHex(kDefaultRecordHex);
    // Checks the table itself first, so that a slip in the hex shows up as a wrong size and not as
    // a writer error.
    ASSERT_EQ(expected.size(), 232u);
    EXPECT_EQ(Written(CVLParams()), expected);

    CVLParams read;
    // The target starts out different from the defaults, so a field the reader forgot to set would
    // keep its changed value and fail the comparison.
    ChangeEveryField(read);
    read.SetStyle(CVLParams::kPlain);
    ASSERT_TRUE(ReadParams(expected, read));
    ExpectSameFields(read, CVLParams());
}

// The bytes themselves are pinned by tests/data/archive.golden.
TEST(ArchiveRecordTest, EveryFieldRoundTrips)
{
    CVLParams original;
    ChangeEveryField(original);
    const ByteVector stored = Written(original);

    CVLParams read;
    ASSERT_TRUE(ReadParams(stored, read));
    ExpectSameFields(read, original);
    // The fill points back at the record that holds it. After a read this must be the address of
    // the target itself, not of some other record the values passed through.
    EXPECT_EQ(read.textFill.owner, &read);
    EXPECT_FALSE(read.canvasFill.lineResizeAvailable);
}

TEST(ArchiveRecordTest, MemberSerializeStoresAndLoadsTheSameBytes)
{
    CVLParams original;
    ChangeEveryField(original);
    ByteVector stored;
    auto out = CVLArchive::ForStoring(stored);
    original.Serialize(out);
    EXPECT_FALSE(out.Failed());
    // Serialize on the record and WriteParams must agree byte for byte, so either can read what
    // the other stored.
    EXPECT_EQ(stored, Written(original));

    auto in = CVLArchive::ForLoading(stored);
    CVLParams read;
    read.Serialize(in);
    EXPECT_FALSE(in.Failed());
    // Nothing left over means loading consumed exactly what storing produced; a field missing on
    // the loading side alone would leave bytes here.
    EXPECT_EQ(in.Remaining(), 0u);
    ExpectSameFields(read, original);
}

TEST(ArchiveRecordTest, FlagsAreWrittenAsOneAndReadAsTheirByte)
{
    CVLParams p;
    // Any nonzero value, 7 or -1, is stored as the single byte 1, so the original number does not
    // survive a round trip.
    p.bold = 7;
    p.shadow2AlphaAllowed = -1;
    const ByteVector bytes = Written(p);
    EXPECT_EQ(bytes[kDefaultFontNameAt + 20], 1);  // bold follows fontSize and reserved
    // The flag of the second shadow is the last byte of the record.
    EXPECT_EQ(bytes.back(), 1);

    ByteVector stored = bytes;
    stored[kDefaultFontNameAt + 21] = 0x80;  // italic
    CVLParams read;
    ASSERT_TRUE(ReadParams(stored, read));
    EXPECT_EQ(read.bold, 1);
    // The byte is widened without a sign and not reduced to 1: 0x80 reads as 128, not -128.
    EXPECT_EQ(read.italic, 0x80);
}

TEST(ArchiveRecordTest, BytesAfterTheRecordAreNotLookedAt)
{
    CVLParams original;
    ChangeEveryField(original);
    ByteVector bytes = Written(original);
    // These bytes look like the start of another record with version 2, which would be refused if
    // the reader went on to parse them.
    bytes.insert(bytes.end(), {0x44, 0x02, 0x00, 0xff});
    CVLParams read;
    ASSERT_TRUE(ReadParams(bytes, read));
    ExpectSameFields(read, original);
}

struct VersionZeroCase {
    // The style as it stands in the version 0 record; read is the value expected after the shift.
    std::int32_t stored;
    std::int32_t read;
};

class ArchiveVersionZeroTest : public ::testing::TestWithParam<VersionZeroCase> {};

// Version 0 records lack the outline 2 fields, and a stored style of 2 or more reads one lower.
TEST_P(ArchiveVersionZeroTest, ShiftsStylesAndKeepsOutline2Defaults)
{
    CVLParams old;
    ChangeEveryField(old);
    old.style = GetParam().stored;
    const ByteVector bytes = Bytes().VersionZeroRecord(old).data;
    // The missing 9 bytes are the outline 2 colour (4), width (4) and flag (1).
    ASSERT_EQ(bytes.size(), Written(old).size() - 9);

    CVLParams read;
    ASSERT_TRUE(ReadParams(bytes, read));
    EXPECT_EQ(read.style, GetParam().read);
    EXPECT_EQ(read.outline2Color, 0xff000000u);
    EXPECT_EQ(read.outline2Width, 1.0f);
    EXPECT_EQ(read.outline2AlphaAllowed, 0);
    // The rows after the missing ones are read from the right place.
    read.style = old.style;
    // The fields that legitimately differ were checked above. Copying the old values over them
    // lets the comparison cover all the others.
    read.outline2Color = old.outline2Color;
    read.outline2Width = old.outline2Width;
    read.outline2AlphaAllowed = old.outline2AlphaAllowed;
    ExpectSameFields(read, old);
}

// The cases sit on both sides of the threshold: 1 stays 1 and 2 becomes 1, so two stored styles
// read alike. 9 reads as 8, without being clamped, and -1 is left as it is.
INSTANTIATE_TEST_SUITE_P(Styles, ArchiveVersionZeroTest,
                         ::testing::Values(VersionZeroCase{0, 0}, VersionZeroCase{1, 1}, VersionZeroCase{2, 1},
                                           VersionZeroCase{3, 2}, VersionZeroCase{4, 3}, VersionZeroCase{9, 8},
                                           VersionZeroCase{-1, -1}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -1 is spelled
                             // StoredMinus1.
                             const int s = info.param.stored;
                             return s < 0 ? "StoredMinus" + std::to_string(-s) : "Stored" + std::to_string(s);
                         });

// A live record that differs from the defaults and holds a texture, so that any change shows.
void MakeLive(CVLParams& live)
{
    ChangeEveryField(live);
    live.textFill.fillType = CVLBrushInfo::kTexture;
    // The holder is empty; the tests only compare its address to see whether it was kept or
    // dropped.
    live.textFill.texture = std::make_shared<CBitmapHolder>();
}

TEST(ArchiveRecordTest, RejectsWrongMarkersAndVersionsAsAWhole)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Each case alters one byte of a valid record, so a refusal can only come from that byte.
    // Versions are stored low byte first, so offsets 1 and 2 test both halves of the record's
    // version.
    const Case cases[] = {
        {"record marker", 0, 0x43},
        {"record version 2", 1, 0x02},
        {"record version 0x100", 2, 0x01},
        {"canvas fill marker", kDefaultCanvasFillAt, 0x44},
        {"canvas fill version 1", kDefaultCanvasFillAt + 1, 0x01},
        {"text fill marker", kDefaultTextFillAt, 0x00},
        {"text fill version 0x100", kDefaultTextFillAt + 2, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ByteVector bytes = FromHex(kDefaultRecordHex);
        bytes[c.at] = c.value;
        CVLParams live;
        MakeLive(live);
        const ByteVector before = Written(live);
        // The written bytes carry only the texture's file name, not the holder, so the pointer
        // needs its own check. Keeping a copy also keeps the holder alive, so a new one cannot
        // appear at the same address.
        const auto texture = live.textFill.texture;
        EXPECT_FALSE(ReadParamsInto(bytes, live));
        EXPECT_EQ(Written(live), before);
        EXPECT_EQ(live.textFill.texture, texture);
    }
}

TEST(ArchiveRecordTest, TruncationAtEveryOffsetFailsAndLeavesTheLiveRecordAlone)
{
    CVLParams stored;
    ChangeEveryField(stored);
    const ByteVector bytes = Written(stored);

    CVLParams live;
    MakeLive(live);
    // Both records come from ChangeEveryField, so without a name of its own a font name copied too
    // early would go unnoticed.
    live.fontName = u"live";
    const ByteVector before = Written(live);
    const auto texture = live.textFill.texture;
    // Runs from no bytes at all to one byte short of the whole record. The same live record serves
    // every length, so ASSERT below stops at the first length that changes it.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(ReadParamsInto(std::span(bytes.data(), n), live)) << "length " << n;
        ASSERT_EQ(Written(live), before) << "length " << n;
        ASSERT_EQ(live.textFill.texture, texture) << "length " << n;
    }
    ASSERT_TRUE(ReadParamsInto(bytes, live));
    ExpectSameFields(live, stored);
    // The stored fill is no texture, so the holder the live record had is gone.
    EXPECT_EQ(live.textFill.texture, nullptr);
    EXPECT_EQ(live.textFill.owner, &live);
}

TEST(ArchiveRecordTest, EightBitFontNameIsRead)
{
    ByteVector bytes = FromHex(kDefaultRecordHex);
    const ByteVector name = {0x06, 'C', 'a', 'f', 0xe9, ' ', 0x80};
    // The 12 bytes of the default name give way to 7: a length byte of 6 and six characters of one
    // byte each. The record becomes 5 bytes shorter, and the later fields checked below only come
    // out right if the reader advances by exactly 7.
    bytes.erase(bytes.begin() + kDefaultFontNameAt, bytes.begin() + kDefaultFontNameAt + 12);
    bytes.insert(bytes.begin() + kDefaultFontNameAt, name.begin(), name.end());
    CVLParams read;
    ASSERT_TRUE(ReadParams(bytes, read));
    EXPECT_EQ(read.fontName, u"Café €");
    EXPECT_EQ(read.fontSize, 32.0f);
    EXPECT_EQ(read.shadow2OffsetY, -1.0f);
}

TEST(ArchiveRecordTest, FontNameLongerThanTheDataFailsWithoutAllocatingIt)
{
    ByteVector bytes = FromHex(kDefaultRecordHex);
    bytes.resize(kDefaultFontNameAt);
    for (std::uint8_t b : FromHex("FF FE FF FF FF FF FE FF FF FF"))  // 0xfffffffe code units
        bytes.push_back(b);
    // Some data does follow, but 200 bytes against the roughly 8 GB that the prefix announces.
    bytes.resize(bytes.size() + 200, 0x41);
    CVLParams live;
    const ByteVector before = Written(live);
    AllocationProbe probe;
    EXPECT_FALSE(ReadParamsInto(bytes, live));
    // The bound leaves room for small allocations of the reader and the test framework while
    // ruling out a buffer sized from the prefix.
    EXPECT_LT(probe.Largest(), 4096u);
    EXPECT_EQ(Written(live), before);
}

// Depends on CVLBrushInfo::LoadTexture.
TEST(ArchiveFillTest, TextureWhoseFileIsGoneReadsAsSolidOfItsColour)
{
    CVLParams stored;
    ChangeEveryField(stored);
    stored.canvasFill.fillType = CVLBrushInfo::kTexture;
    stored.canvasFill.textureMode = CVLBrushInfo::kStretchWhole;
    stored.canvasFill.color = 0xff336699;
    stored.canvasFill.textureFile = u"/nonexistent/vitrelle-archive-test/gone.png";
    const ByteVector bytes = Written(stored);

    CVLParams live;
    MakeLive(live);
    // A texture that cannot be loaded does not fail the read; only the fill type falls back, while
    // mode and colour stay as stored.
    ASSERT_TRUE(ReadParamsInto(bytes, live));
    EXPECT_EQ(live.canvasFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_EQ(live.canvasFill.color, 0xff336699u);
    EXPECT_EQ(live.canvasFill.texture, nullptr);
    EXPECT_EQ(live.canvasFill.textureMode, CVLBrushInfo::kStretchWhole);
    // The rest of the record is read as stored.
    live.canvasFill.fillType = CVLBrushInfo::kTexture;
    ExpectSameFields(live, stored);
}

TEST(ArchiveFillTest, LoneFillRoundTripsThroughMemberSerialize)
{
    CVLParams p;
    ChangeEveryField(p);
    ByteVector stored;
    auto out = CVLArchive::ForStoring(stored);
    p.shadowFill.Serialize(out);
    ASSERT_FALSE(out.Failed());

    CVLBrushInfo read;
    // Both pointers are set beforehand, so finding them null afterwards proves that loading
    // cleared them.
    read.texture = std::make_shared<CBitmapHolder>();
    read.opaqueTexture = read.texture;
    auto in = CVLArchive::ForLoading(stored);
    read.Serialize(in);
    ASSERT_FALSE(in.Failed());
    ExpectSameFill(read, p.shadowFill, "shadowFill");
    EXPECT_EQ(read.texture, nullptr);
    EXPECT_EQ(read.opaqueTexture, nullptr);
}

// Neighbouring units differ, so a shifted or repeated block shows. The cast wraps at 16 bits, and
// as 7 is odd, a string of 70000 units takes in every 16-bit value, zero and lone surrogates
// included; the archive must carry units through without interpreting them.
std::u16string Pattern(std::size_t n)
{
    std::u16string s(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char16_t(0x3000 + i * 7);
    return s;
}

TEST(ArchiveStringTest, LengthPrefixGrowsAtItsThresholds)
{
    struct Case {
        std::size_t length;
        const char* prefix;
    };
    // After the three marker bytes the length takes one byte up to 254. FF then announces a 16-bit
    // length, and FFFF after it a 32-bit one. 0xfffe already needs the 32-bit form, because that
    // word after FF is the marker for 16-bit text. 70000 is 0x11170, stored as 70 11 01 00.
    const Case cases[] = {
        {0, "FF FE FF 00"},
        {254, "FF FE FF FE"},
        {255, "FF FE FF FF FF 00"},
        {300, "FF FE FF FF 2C 01"},
        {0xfffd, "FF FE FF FF FD FF"},
        {0xfffe, "FF FE FF FF FF FF FE FF 00 00"},
        {70000, "FF FE FF FF FF FF 70 11 01 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::u16string text = Pattern(c.length);
        ByteVector bytes;
        auto out = CVLArchive::ForStoring(bytes);
        out.WriteString(text);
        ASSERT_FALSE(out.Failed());
        const ByteVector prefix = FromHex(c.prefix);
        ASSERT_EQ(bytes.size(), prefix.size() + 2 * c.length);
        EXPECT_EQ(ByteVector(bytes.begin(), bytes.begin() + prefix.size()), prefix);

        auto in = CVLArchive::ForLoading(bytes);
        std::u16string read;
        ASSERT_TRUE(in.ReadString(read));
        EXPECT_EQ(read, text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(ArchiveStringTest, ReadsEveryPrefixFormInBothWidths)
{
    struct Case {
        const char* bytes;
        std::u16string_view text;
    };
    // A length may use a wider form than it needs: the single A also comes with 16, 32 and 64-bit
    // counts. The writer's choice of the shortest form is not a condition for reading.
    const Case cases[] = {
        {"FF FE FF 00", u""},
        {"FF FE FF 02 4100 4230", u"Aあ"},
        {"FF FE FF FF 0100 4100", u"A"},
        {"FF FE FF FF FFFF 01000000 4100", u"A"},
        {"FF FE FF FF FFFF FFFFFFFF 0100000000000000 4100", u"A"},
        // 8-bit: ASCII, Latin-1, and the Windows-1252 block 0x80 to 0x9f
        {"05 41 72 69 61 6C", u"Arial"},
        {"04 E9 A0 FF 41", u"é\u00a0ÿA"},
        {"07 80 93 94 9F 8A 81 9D", u"€“”ŸŠ\u0081\u009d"},
        {"FF 0300 61 62 63", u"abc"},
        {"FF FFFF 02000000 68 69", u"hi"},
        {"FF FFFF FFFFFFFF 0100000000000000 7A", u"z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const ByteVector bytes = FromHex(c.bytes);
        auto in = CVLArchive::ForLoading(bytes);
        // The target starts non-empty, so the empty string must really replace it.
        std::u16string read = u"untouched";
        ASSERT_TRUE(in.ReadString(read));
        EXPECT_EQ(read, c.text);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(ArchiveStringTest, LengthBeyondTheDataFailsWithoutAllocatingIt)
{
    // No input at all is a failure, unlike a stored length of 0. Elsewhere the count exceeds what
    // follows by as little as one unit or byte: 02 with a single unit, 03 with two bytes.
    const char* cases[] = {
        "",
        "FF",
        "FF FE",
        "FF FE FF",
        "FF FE FF 02 4100",
        "03 61 62",
        "FF FE FF FF FDFF 4100 4200",                       // 0xfffd units
        "FF FE FF FF FFFF FEFFFFFF 4100 4200",              // 0xfffffffe units
        "FF FE FF FF FFFF FFFFFFFF 0000000000010000 4100",  // 2^40 units
        "FF FE FF FF FFFF FFFFFFFF FFFFFFFFFFFFFFFF 4100",  // 2^64 - 1: doubled, it wraps
        "FF FE FF FF FFFF FFFFFFFF 0000000000000080 4100",  // 2^63: doubled, it wraps to 0
        "FF FFFF FFFFFF7F 61 62 63",                        // 8-bit, 2^31 - 1 bytes
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const ByteVector bytes = FromHex(c);
        auto in = CVLArchive::ForLoading(bytes);
        std::u16string read = u"untouched";
        AllocationProbe probe;
        EXPECT_FALSE(in.ReadString(read));
        // Even the smallest of the large counts, 0xfffd units or 131066 bytes, would break this
        // bound if it were reserved up front.
        EXPECT_LT(probe.Largest(), 1024u);
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(read, u"untouched");
        // A failed archive stays failed.
        std::uint8_t b = 0;
        EXPECT_FALSE(in.ReadByte(b));
    }
}

TEST(ArchiveNumberTest, NumbersAreLittleEndianAndColoursAlphaFirst)
{
    ByteVector bytes;
    auto out = CVLArchive::ForStoring(bytes);
    out.WriteU16(0x1234);
    out.WriteI32(-2);
    out.WriteF32(-1.0f);
    out.WriteColour(0xaa112233);
    out.WriteU64(0x0102030405060708ull);
    ASSERT_FALSE(out.Failed());
    // Only the colour keeps its digits in reading order, AA 11 22 33; the other numbers put their
    // lowest byte first, so -2 becomes FE FF FF FF.
    EXPECT_EQ(bytes, FromHex("3412 FEFFFFFF 000080BF AA112233 0807060504030201"));

    auto in = CVLArchive::ForLoading(bytes);
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    float f32 = 0;
    ARGB colour = 0;
    std::uint64_t u64 = 0;
    // The reads must follow the order of the writes, as nothing in the bytes marks a type. The
    // chain stops at the first failure, leaving the later variables at 0.
    EXPECT_TRUE(in.ReadU16(u16) && in.ReadI32(i32) && in.ReadF32(f32) && in.ReadColour(colour) && in.ReadU64(u64));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f32, -1.0f);
    EXPECT_EQ(colour, 0xaa112233u);
    EXPECT_EQ(u64, 0x0102030405060708ull);
    // Past the end: the read fails and leaves its target alone.
    EXPECT_FALSE(in.ReadI32(i32));
    EXPECT_EQ(i32, -2);
    EXPECT_TRUE(in.Failed());
}

}  // namespace
}  // namespace vitrelle
