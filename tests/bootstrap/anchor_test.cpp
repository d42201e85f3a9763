// SPDX-License-Identifier: MIT
#include "anchor_reader.h"
#include "file_time.h"
#include "payload_anchor.h"
#include "test_support.h"
#include "unique_fd.h"
#include "utf16.h"

#include <fcntl.h>

#include <gtest/gtest.h>

namespace pakrun::test {
namespace {

// Tests the pieces a bootstrapper is read with, in process and without running one: anchor search,
// anchor encoding, the plain-name rule, text conversion and file times. A search row describes a
// file; the parameterized test builds its bytes with AnchorBytes, writes them to a temporary
// folder and hands the open descriptor to CAnchorReader::Find. The detail tests skip the file and
// pass bytes straight to FindInTail. AnchorBytes stands apart from CPayloadAnchor::Encode, so one
// test holds the two equal.
constexpr std::int64_t kNoAnchor = -1;

// A file of fileSize zero bytes with anchors written at the given offsets.
struct CSearchCase {
    const char* label;
    std::uint64_t fileSize;  // 0: the file ends with the last anchor
    std::vector<std::pair<std::uint64_t, CAnchorFields>> anchors;
    // Can be false while captionRead is true: a candidate whose caption was read may still be
    // refused for a later string or for sitting at offset 0.
    bool found;
    bool captionRead;
    std::int64_t anchorOffset;  // when captionRead
    std::u16string folder;      // when captionRead
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CSearchCase& c, std::ostream* os)
{
    *os << c.label;
}

CAnchorFields Named(std::u16string folder)
{
    CAnchorFields fields;
    fields.folder = std::move(folder);
    return fields;
}

CAnchorFields Unterminated()
{
    CAnchorFields fields;
    // Strings count from 0 as caption, folder, installer, package, so 2 leaves the installer name
    // without its terminator.
    fields.unterminated = 2;
    return fields;
}

// The search covers the last 131072 bytes, starting on a multiple of 128. A size of 131073 gives
// 131073 - 131072 = 1, rounded up to 128, and 131200 gives exactly 128, so both see an anchor at
// 128. One byte more gives 129, rounded up to 256, and the same anchor is passed over. An anchor
// at 0 is read but not accepted.
const CSearchCase kSearchCases[] = {
    {"SmallFileAnchorAtZeroRejected", 131072, {{0, Named(u"a")}}, false, true, 0, u"a"},
    {"SmallFileSearchedFromZero", 131072, {{128, Named(u"a")}}, true, true, 128, u"a"},
    {"LastSlotOfSmallFile", 131072, {{131072 - 128, Named(u"a")}}, true, true, 131072 - 128, u"a"},
    {"TailStartsAt128", 131073, {{128, Named(u"a")}}, true, true, 128, u"a"},
    {"TailStillAt128", 131072 + 128, {{128, Named(u"a")}}, true, true, 128, u"a"},
    {"BeforeTailNotSeen", 131072 + 129, {{128, Named(u"a")}}, false, false, kNoAnchor, u""},
    {"Misaligned", 4096, {{64, Named(u"a")}}, false, false, kNoAnchor, u""},
    {"FirstOfTwoWins", 4096, {{256, Named(u"first")}, {512, Named(u"second")}}, true, true, 256, u"first"},
    {"FirstCandidateTakenEvenIfBad", 4096, {{256, Named(u"")}, {512, Named(u"second")}}, false, true, 256, u""},
    {"HeaderCutByEndOfFile", 4096 + 40, {{4096, Named(u"a")}}, false, false, kNoAnchor, u""},
    {"ThirdStringUnterminated", 0, {{4096, Unterminated()}}, false, true, 4096, u"folder"},
};

class PakrunAnchorSearch : public ::testing::TestWithParam<CSearchCase> {};

TEST_P(PakrunAnchorSearch, FindsWhatTheBootstrapperWould)
{
    const CSearchCase& c = GetParam();
    std::string bytes(c.fileSize, '\0');
    // The file must stop at the anchor's last byte: zeros after it would end the unterminated
    // string and spoil the case.
    if (c.fileSize == 0)
        bytes.resize(c.anchors.back().first + AnchorBytes(c.anchors.back().second).size());
    for (const auto& [offset, fields] : c.anchors) {
        const std::string anchor = AnchorBytes(fields);
        // Both lengths are cut to the room left, so the file keeps its size. In
        // HeaderCutByEndOfFile 4136 - 4096 leaves 40 bytes, and only that much of the anchor is
        // written.
        bytes.replace(offset, std::min<std::size_t>(anchor.size(), bytes.size() - offset), anchor, 0,
                      std::min<std::size_t>(anchor.size(), bytes.size() - offset));
    }
    CTestFolder folder;
    const fs::path path = folder.In() / "image";
    WriteFile(path, bytes);
    const CUniqueFd fd(::open(path.c_str(), O_RDONLY));
    ASSERT_TRUE(fd.IsValid());

    const CAnchorSearch search = CAnchorReader::Find(fd.Get());

    EXPECT_EQ(search.found, c.found);
    EXPECT_EQ(search.captionRead, c.captionRead);
    if (c.captionRead) {
        EXPECT_EQ(static_cast<std::int64_t>(search.anchorOffset), c.anchorOffset);
        EXPECT_EQ(search.anchor.caption, u"Cap");
        EXPECT_EQ(search.anchor.folderName, c.folder);
    }
    if (c.found) {
        EXPECT_EQ(search.anchor.installerName, u"setup.sh");
    }
}

INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunAnchorSearch, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PakrunAnchorSearchDetail, UnterminatedStringEmptiesTheRest)
{
    CAnchorFields fields;
    fields.unterminated = 2;
    std::string bytes(256, '\0');
    bytes += AnchorBytes(fields);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const CAnchorSearch search = CAnchorReader::FindInTail({data, bytes.size()}, 0);
    EXPECT_EQ(search.anchor.folderName, u"folder");
    EXPECT_EQ(search.anchor.installerName, u"");
    EXPECT_EQ(search.anchor.packageName, u"");
}

TEST(PakrunAnchorSearchDetail, OnlyBothMagicsMakeACandidate)
{
    std::string first = AnchorBytes(Named(u"first"));
    first[40] = 0;  // spoil the second magic
    std::string bytes(128, '\0');
    bytes += first;
    // The first anchor begins at 128; filling to 256 puts the second on the next multiple of 128.
    // An anchor longer than 128 bytes would be cut here.
    bytes.resize(256, '\0');
    bytes += AnchorBytes(Named(u"second"));
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const CAnchorSearch search = CAnchorReader::FindInTail({data, bytes.size()}, 0);
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.anchorOffset, 256u);
    EXPECT_EQ(search.anchor.folderName, u"second");
}

TEST(PakrunAnchorSearchDetail, EncoderAndHandWrittenBytesAgree)
{
    CPayloadAnchor anchor;
    anchor.payloadStart = 0x01020304;
    anchor.installerTime = 0x1122334455667788;
    anchor.packageTime = 0x99AABBCCDDEEFF00;
    anchor.installerOffset = 5, anchor.installerSize = 6, anchor.packageOffset = 7, anchor.packageSize = 8;
    anchor.caption = u"ヴィトレル", anchor.folderName = u"{F}", anchor.installerName = u"a", anchor.packageName = u"b";
    CAnchorFields fields{
        0x01020304, 0x1122334455667788, 0x99AABBCCDDEEFF00, 5, 6, 7, 8, u"ヴィトレル", u"{F}", u"a", u"b", -1};
    const std::vector<std::uint8_t> encoded = anchor.Encode();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), AnchorBytes(fields));
}

struct CNameCase {
    const char* name;
    bool plain;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class PakrunPlainName : public ::testing::TestWithParam<CNameCase> {};

TEST_P(PakrunPlainName, OnlySinglePathComponents)
{
    EXPECT_EQ(IsPlainName(GetParam().name), GetParam().plain) << GetParam().name;
}

// A backslash is an ordinary character in a POSIX file name, and "..x" merely starts with dots, so
// both are plain.
INSTANTIATE_TEST_SUITE_P(Pakrun, PakrunPlainName,
                         ::testing::Values(CNameCase{"setup.sh", true}, CNameCase{"{0F1E-2D}", true},
                                           CNameCase{"..x", true}, CNameCase{"a\\b", true},
                                           CNameCase{"ヴィトレル", true}, CNameCase{"", false}, CNameCase{".", false},
                                           CNameCase{"..", false}, CNameCase{"a/b", false}, CNameCase{"/", false},
                                           CNameCase{"../x", false}));

TEST(PakrunText, Utf8RoundTripsThroughUtf16)
{
    for (const std::string text :
         {"", "setup.sh", "ヴィトレル", "\xF0\x9F\x8E\xA8 paint", "\x7F\xC2\x80\xEF\xBF\xBF"}) {
        const auto utf16 = Utf8ToUtf16(text);
        ASSERT_TRUE(utf16) << text;
        EXPECT_EQ(Utf16ToUtf8(*utf16), text);
    }
    // A round trip alone would miss two converters wrong in the same way. U+1F3A8 less 0x10000 is
    // 0xF3A8; its top ten bits give 0xD83C and its low ten 0xDFA8.
    EXPECT_EQ(*Utf8ToUtf16("\xF0\x9F\x8E\xA8"), std::u16string(u"\xD83C\xDFA8"));
}

TEST(PakrunText, MalformedUtf8IsRefused)
{
    // In order: a byte UTF-8 never uses, two overlong forms of a slash, an encoded surrogate, a
    // sequence cut short, and U+110000, one past the last code point.
    for (const std::string text : {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xE3\x81", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(Utf8ToUtf16(text)) << testing::PrintToString(text);
}

TEST(PakrunText, LoneSurrogatesBecomeReplacementCharacters)
{
    // The literals are split because a hex escape takes in every hex digit that follows, and b is
    // one.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                          u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

TEST(PakrunFileTime, ConvertsBetweenEpochsIn100NanosecondUnits)
{
    EXPECT_EQ(FileTimeFromTimespec({0, 0}), 116444736000000000u);
    // The nanoseconds become 123456789 / 100 = 1234567 units and the last 89 ns are dropped, so
    // the way back yields 123456700.
    EXPECT_EQ(FileTimeFromTimespec({981173106, 123456789}), 116444736000000000u + 9811731061234567u);
    const timespec back = TimespecFromFileTime(116444736000000000u + 9811731061234567u);
    EXPECT_EQ(back.tv_sec, 981173106);
    EXPECT_EQ(back.tv_nsec, 123456700);
    const timespec start = TimespecFromFileTime(0);
    EXPECT_EQ(start.tv_sec, -11644473600);
    // One second before the file-time epoch of 1601 would be negative; it is clamped to 0 instead
    // of wrapping to a huge unsigned value.
    EXPECT_EQ(FileTimeFromTimespec({-11644473601, 0}), 0u);
}

}  // namespace
}  // namespace pakrun::test
