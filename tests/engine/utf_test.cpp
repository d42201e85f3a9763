// SPDX-License-Identifier: MIT
#include "text/utf.h"

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

// Converts text between UTF-16 and UTF-8 and back, expecting strict refusal of malformed UTF-8 but
// a replacement character for unpaired surrogates.
TEST(UtfTest, RoundTripsEveryPlane)
{
    const std::u16string text = u"Aé世界\U0001F600";
    const auto back = FromUtf8(ToUtf8(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, text);
}

TEST(UtfTest, RejectsInvalidUtf8)
{
    // In order: a byte that UTF-8 never uses, a truncated sequence, an overlong NUL, an encoded
    // surrogate, a value past U+10FFFF, and a continuation byte without a lead.
    for (const char* bad : {"\xff", "\xc3", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(FromUtf8(bad)) << bad;
}

TEST(UtfTest, LoneSurrogatesBecomeReplacementCharacters)
{
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8ForDisplay(std::u16string(1, u'\0')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vitrelle
