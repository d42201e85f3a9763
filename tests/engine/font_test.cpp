// SPDX-License-Identifier: MIT
#include "font_cache.h"
#include "gfx/graphics.h"
#include "support/font_files.h"
#include "support/temp_folder.h"
#include "text/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace vitrelle {
namespace {

// Checks how a requested font family becomes a usable font: whether it is installed, what replaces
// it when it is not, which files can be added, and when a cached font is handed back. The lookups
// read fontconfig's current configuration, which is shared by the whole process, so their expected
// names hold only while sans-serif leads to DejaVu Sans. One test swaps that configuration for the
// length of its scope and then restores it. The family and file cases are tables run through one
// body each, and the remaining tests cover sizes that give an invalid font and the effect of a
// failed font on measuring and drawing.
TEST(FontLookupTest, OnlyInstalledFamiliesCount)
{
    EXPECT_TRUE(IsFontFamilyInstalled("DejaVu Sans"));
    EXPECT_TRUE(IsFontFamilyInstalled("IPAGothic"));
    EXPECT_TRUE(IsFontFamilyInstalled("IPAゴシック"));  // a localized name of the same family
    EXPECT_FALSE(IsFontFamilyInstalled("メイリオ"));    // fontconfig would substitute it
    EXPECT_FALSE(IsFontFamilyInstalled(""));
    const auto families = InstalledFontFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}

TEST(FontLookupTest, UnknownFamilyGivesTheJapaneseSansSerifMatch)
{
    const auto font = CreateFontWithFallback(u"No Such Family 123", 20, kFontStyleBold, CVLFontUnit::Point);
    ASSERT_TRUE(font->IsValid());
    // The tests' configuration binds sans-serif to DejaVu Sans first, for Japanese text too.
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    EXPECT_EQ(font->Style(), kFontStyleBold);
    // Points become pixels at 96 pixels and 72 points to the inch, so 20 points are about 26.67
    // pixels.
    EXPECT_FLOAT_EQ(font->PixelSize(), 20 * 96.0f / 72.0f);

    // It measures like the family sans-serif resolves to.
    const auto dejavu = CreateFontWithFallback(u"DejaVu Sans", 20, kFontStyleBold, CVLFontUnit::Point);
    // If DejaVu Sans were itself substituted, the equal widths below would prove nothing.
    EXPECT_EQ(dejavu->FamilyName(), "DejaVu Sans");
    // Nothing is drawn; the bitmap is only there to construct the graphics object that measures.
    auto bitmap = CVLBitmap::Create(10, 10);
    CVLGraphics g(bitmap);
    const CVLStringFormat format;
    EXPECT_FLOAT_EQ(g.MeasureString(u"Fallback", *font, format).width,
                    g.MeasureString(u"Fallback", *dejavu, format).width);
}

// An installed family keeps the spelling of the request, so the localized IPAゴシック is expected back
// as asked and not as IPAGothic. Only a missing family changes the name and sets the flag.
struct CResolveCase {
    const char* asked;
    const char* used;
    bool substituted;
};

class ResolveFamilyTest : public ::testing::TestWithParam<CResolveCase> {};

TEST_P(ResolveFamilyTest, InstalledFamiliesStayMissingOnesGetTheJapaneseSansSerifMatch)
{
    const CResolveCase& c = GetParam();
    const CVLFamilyChoice choice = ResolveFamily(c.asked);
    EXPECT_EQ(choice.family, c.used);
    EXPECT_EQ(choice.substituted, c.substituted);
    // The font made for the record is of the family named.
    const auto font = CreateFontWithFallback(FromUtf8(c.asked).value_or(u""), 20, 0, CVLFontUnit::Point);
    EXPECT_EQ(font->FamilyName(), c.used);
}

// The row "dejavu sans x" shows that a name which merely begins like an installed family still
// counts as missing. The empty name is substituted as well, not rejected.
INSTANTIATE_TEST_SUITE_P(Families, ResolveFamilyTest,
                         ::testing::Values(CResolveCase{"DejaVu Sans", "DejaVu Sans", false},
                                           CResolveCase{"IPAGothic", "IPAGothic", false},
                                           CResolveCase{"IPAゴシック", "IPAゴシック", false},
                                           CResolveCase{"DejaVu Serif", "DejaVu Serif", false},
                                           CResolveCase{"メイリオ", "DejaVu Sans", true},
                                           CResolveCase{"dejavu sans x", "DejaVu Sans", true},
                                           CResolveCase{"", "DejaVu Sans", true}));

// Swaps fontconfig's current configuration for one made from `xml` while it lives.
class CScopedFontConfig {
public:
    // Passing null takes a reference on the current configuration, which keeps it alive while
    // another one is current and lets the destructor put it back.
    explicit CScopedFontConfig(const std::string& xml) : previous_(FcConfigReference(nullptr))
    {
        FcConfig* config = FcConfigCreate();
        // The order matters and the chain stops at the first failure: the rules are parsed, the
        // font set is built from them, and only then does the configuration become current. If
        // parsing or building fails, the previous configuration stays current and Loaded() returns
        // false.
        loaded_ = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
                  FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // the current configuration holds its own reference
    }
    ~CScopedFontConfig()
    {
        // Restore first, release second: the reference dropped on the next line is the one the
        // constructor took, not the one held for being current.
        FcConfigSetCurrent(previous_);
        FcConfigDestroy(previous_);
    }
    bool Loaded() const { return loaded_; }

private:
    FcConfig* previous_;
    bool loaded_ = false;
};

TEST(ResolveFamilyLanguageTest, TheSubstituteIsTheMatchForJapaneseTextNotForSansSerifAlone)
{
    // Where Japanese sans-serif text means IPAGothic, as on a Japanese desktop, a missing family
    // gets IPAGothic though plain sans-serif stays DejaVu Sans.
    const CScopedFontConfig japanese(test::TestFontConfigWith(test::JapaneseSansSerifRule("IPAGothic")));
    // Without the rule the missing family would resolve to DejaVu Sans, so stop here instead of
    // reporting a misleading mismatch.
    ASSERT_TRUE(japanese.Loaded());
    const CVLFamilyChoice choice = ResolveFamily("メイリオ");
    EXPECT_EQ(choice.family, "IPAGothic");
    EXPECT_TRUE(choice.substituted);
    // The Japanese rule applies to substitutes only; an installed family still resolves to itself.
    EXPECT_EQ(ResolveFamily("DejaVu Sans").family, "DejaVu Sans");
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The path comes from a function because the temporary folder exists only once the test body runs.
struct CFontFileCase {
    const char* name;
    std::function<std::string(const std::filesystem::path& folder)> make;  // the path to add
    const char* error;                                                     // "" for success
};

class AddFontFileTest : public ::testing::TestWithParam<CFontFileCase> {};

TEST_P(AddFontFileTest, GivesTheFamiliesOrSaysWhy)
{
    // Declared first so that the folder outlives both the file made in it and the AddFontFile
    // call.
    const test::CTempFolder folder;
    const CFontFileCase& c = GetParam();
    const CVLFontFileResult added = AddFontFile(c.make(folder.Path()));
    EXPECT_EQ(added.error, c.error);
    // A result carries either families or an error: success means an empty error and the family
    // found, failure means a reason and no families.
    if (*c.error == '\0')
        EXPECT_EQ(added.families, std::vector<std::string>{"DejaVu Serif"});
    else
        EXPECT_TRUE(added.families.empty());
}

std::string Write(const std::filesystem::path& file, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

// UnderAFile asks for a path below a regular file. That lookup fails for another reason than a
// missing name does, yet it must give the same "no such file".
INSTANTIATE_TEST_SUITE_P(
    Files, AddFontFileTest,
    ::testing::Values(
        CFontFileCase{"FontUnderAnotherName",
                      [](const std::filesystem::path& folder) {
                          // The extension says nothing about fonts, so success here shows that the
                          // file is judged by its content.
                          const auto copy = folder / "private-face.bin";
                          std::filesystem::copy_file(test::FontFileOf("DejaVu Serif"), copy);
                          return copy.string();
                      },
                      ""},
        CFontFileCase{"Missing", [](const std::filesystem::path& folder) { return (folder / "none.ttf").string(); },
                      "no such file"},
        CFontFileCase{"UnderAFile",
                      [](const std::filesystem::path& folder) { return Write(folder / "file", "") + "/face.ttf"; },
                      "no such file"},
        CFontFileCase{"EmptyName", [](const std::filesystem::path&) { return std::string(); }, "no such file"},
        CFontFileCase{"Folder", [](const std::filesystem::path& folder) { return folder.string(); },
                      "not a regular file"},
        CFontFileCase{
            "Text",
            [](const std::filesystem::path& folder) { return Write(folder / "fake.ttf", "not a font at all\n"); },
            "not a font file (TrueType, OpenType or another format FreeType reads)"},
        CFontFileCase{"CutShortFont",
                      [](const std::filesystem::path& folder) {
                          std::ifstream in(test::FontFileOf("DejaVu Serif"), std::ios::binary);
                          // Keeps only the first 12 bytes of a real font: the beginning is genuine
                          // but the rest is gone, so a file must not pass on its opening bytes
                          // alone.
                          std::string head(12, '\0');
                          in.read(head.data(), std::streamsize(head.size()));
                          return Write(folder / "short.ttf", head);
                      },
                      "not a font file (TrueType, OpenType or another format FreeType reads)"},
        CFontFileCase{"Empty", [](const std::filesystem::path& folder) { return Write(folder / "empty.ttf", ""); },
                      "not a font file (TrueType, OpenType or another format FreeType reads)"}),
    [](const ::testing::TestParamInfo<CFontFileCase>& info) { return std::string(info.param.name); });

TEST(FontLookupTest, SizesThatCannotMakeAFontFail)
{
    // NaN is listed because it compares false with every number, so a plain "size <= 0" check
    // would let it through. 1e9 is finite and positive and must fail all the same.
    for (float size :
         {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e9f})
        EXPECT_FALSE(CreateFontWithFallback(u"DejaVu Sans", size, 0, CVLFontUnit::Point)->IsValid()) << size;
}

TEST(FontCacheTest, ReusesTheFontForTheSameRequestOnly)
{
    CFontCache cache;
    // This family is not installed, so the test also shows that a substituted font is reused under
    // the name that was asked for.
    const auto first = cache.GetFont(u"メイリオ", 32.0f, 0);
    EXPECT_EQ(cache.GetFont(u"メイリオ", 32.0f, 0), first);
    const auto bold = cache.GetFont(u"メイリオ", 32.0f, 1);
    EXPECT_NE(bold, first);
    // Each reuse is checked right after the request it repeats; whether older requests stay cached
    // is not tested here.
    EXPECT_EQ(cache.GetFont(u"メイリオ", 32.0f, 1), bold);
    EXPECT_NE(cache.GetFont(u"メイリオ", 33.0f, 1), bold);
    const auto lower = cache.GetFont(u"dejavu sans", 33.0f, 1);
    EXPECT_NE(cache.GetFont(u"DejaVu Sans", 33.0f, 1), lower);  // names compare case-sensitively
}

TEST(FontCacheTest, NanSizeIsNeverReused)
{
    CFontCache cache;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal even to itself, so a stored request with this size can't match the next one.
    const auto a = cache.GetFont(u"DejaVu Sans", nan, 0);
    EXPECT_NE(cache.GetFont(u"DejaVu Sans", nan, 0), a);
}

TEST(FailedFontTest, MeasuresNothingAndDrawsNothing)
{
    auto bitmap = CVLBitmap::Create(50, 50);
    CVLGraphics g(bitmap);
    const auto failed = CVLFont::Failed();
    const CVLSizeF box = g.MeasureString(u"x", *failed, {});
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(box.height, 0);
    // The brush is opaque black, so any ink would leave a nonzero pixel for the loop below to
    // find.
    g.DrawString(u"x", *failed, {0, 0, 50, 50}, {}, CVLBrush::Solid(0xff000000));
    EXPECT_EQ(g.LastStatus(), CVLStatus::FontFailed);
    // ASSERT ends the test at the first inked pixel; EXPECT could report up to 2500 of them.
    for (ARGB px : bitmap->StraightPixels())
        ASSERT_EQ(px, 0u);
}

}  // namespace
}  // namespace vitrelle
