// SPDX-License-Identifier: MIT
// Texture pictures as the holder reads them: every layout of the five accepted formats comes out
// with the colours and alpha it stores, files of any other kind are refused by their signature
// whatever they are called, and each refusal says why. Every file is made here.
#include "bitmap_holder.h"
#include "params.h"
#include "support/picture_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;
using test::CTestLayout;
using test::CTestPicture;

constexpr ARGB kColours[] = {0xffd02010, 0xff10c040, 0xff2040e0, 0xfff0f0f0, 0xff000000, 0xff808000};

// 16 x 16 blocks of six colours, so that JPEG's blocks and subsampling meet whole colours.
ARGB Blocks(int x, int y)
{
    return kColours[(x / 16 + y / 16) % 6];
}

// What a picture holds besides opaque colours.
enum class CAlpha {
    Opaque,       // every pixel opaque
    Binary,       // some pixels fully transparent, stored as 0
    Translucent,  // alpha 0, 128 and 255, a colour stored under each
};

ARGB Pixel(CAlpha alpha, int x, int y)
{
    const ARGB c = Blocks(x, y);
    const int k = (x * 3 + y) % 7;
    switch (alpha) {
        case CAlpha::Opaque:
            return c;
        case CAlpha::Binary:
            return k == 0 ? 0 : c;
        case CAlpha::Translucent:
            return k == 0 ? (c & 0x00ffffff) : k == 1 ? ((c & 0x00ffffff) | 0x80000000) : c;
    }
    return c;
}

struct CLayoutCase {
    const char* label;
    CTestLayout layout;
    CAlpha alpha;
    int tolerance;           // per colour channel of an opaque pixel
    bool keepsHiddenColour;  // the colour under alpha 0 survives
    int width = 70;
    int height = 67;  // TIFF strips are 64 rows: two of them
    bool twoColours = false;
    // JPEG smooths its subsampled colours across block edges: only the blocks' insides count.
    bool insidesOnly = false;
};

// The layouts, each with what it can store.
const CLayoutCase kLayouts[] = {
    {"Png24", CTestLayout::Png24, CAlpha::Opaque, 0, false},
    {"Png32", CTestLayout::Png32, CAlpha::Translucent, 0, true},
    {"JpegBaseline", CTestLayout::JpegBaseline, CAlpha::Opaque, 12, false, 64, 48, false, true},
    {"JpegProgressive", CTestLayout::JpegProgressive, CAlpha::Opaque, 12, false, 64, 48, false, true},
    {"Gif", CTestLayout::Gif, CAlpha::Binary, 0, false},
    {"Tiff24", CTestLayout::Tiff24, CAlpha::Opaque, 0, false},
    {"Tiff32", CTestLayout::Tiff32, CAlpha::Translucent, 1, false},
    {"Bmp24", CTestLayout::Bmp24, CAlpha::Opaque, 0, false},
    {"Bmp24TopDown", CTestLayout::Bmp24TopDown, CAlpha::Opaque, 0, false},
    {"Bmp24Core", CTestLayout::Bmp24Core, CAlpha::Opaque, 0, false},
    {"Bmp32", CTestLayout::Bmp32, CAlpha::Opaque, 0, false},
    {"Bmp32Alpha", CTestLayout::Bmp32Alpha, CAlpha::Translucent, 0, true},
    {"Bmp32AlphaMasks", CTestLayout::Bmp32AlphaMasks, CAlpha::Translucent, 0, true},
    {"Bmp16", CTestLayout::Bmp16, CAlpha::Opaque, 5, false},
    {"Bmp16MasksPalette", CTestLayout::Bmp16MasksPalette, CAlpha::Opaque, 5, false},
    {"Bmp8", CTestLayout::Bmp8, CAlpha::Opaque, 0, false},
    {"Bmp1", CTestLayout::Bmp1, CAlpha::Opaque, 0, false, 70, 67, true},
    {"Bmp8Rle", CTestLayout::Bmp8Rle, CAlpha::Binary, 0, false},
    {"Bmp4Rle", CTestLayout::Bmp4Rle, CAlpha::Binary, 0, false},
};

ARGB HeldAt(const CBitmapHolder& holder, int x, int y)
{
    const std::uint8_t* p = holder.pixels.data() + std::size_t(y) * std::size_t(holder.stride) + std::size_t(x) * 4;
    return MakeARGB(p[3], p[2], p[1], p[0]);
}

int ChannelDistance(ARGB a, ARGB b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

class PictureLayoutTest : public ::testing::TestWithParam<CLayoutCase> {
protected:
    test::CTempFolder temp{"vitrelle-pictures"};
};

TEST_P(PictureLayoutTest, ComesOutAsStored)
{
    const CLayoutCase& c = GetParam();
    const CAlpha alpha = c.alpha;
    CTestPicture picture{c.width, c.height, [alpha](int x, int y) { return Pixel(alpha, x, y); }};
    if (c.twoColours)
        picture.at = [](int x, int y) { return (x / 5 + y / 3) % 2 ? kColours[0] : kColours[3]; };
    // Named .png whatever it holds: the signature decides.
    const fs::path path = temp / "picture.png";
    ASSERT_TRUE(test::WriteTestPicture(path, picture, c.layout));

    CBitmapHolder holder;
    const CPictureLoad load = holder.LoadPicture(path.string());
    ASSERT_TRUE(load.Ok()) << int(load.error);
    ASSERT_EQ(holder.width, c.width);
    ASSERT_EQ(holder.height, c.height);
    EXPECT_EQ(holder.stride, c.width * 4);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            if (c.insidesOnly && (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12))
                continue;
            const ARGB want = picture.At(x, y), got = HeldAt(holder, x, y);
            const bool hidden = AlphaOf(want) == 0;
            const bool ok = AlphaOf(got) == AlphaOf(want) &&
                            (hidden ? !c.keepsHiddenColour || got == want
                                    : ChannelDistance(got, want) <= c.tolerance + (AlphaOf(want) < 255 ? 1 : 0));
            if (!ok && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " for " << want;
        }
    EXPECT_EQ(bool(holder.hasTransparency), alpha != CAlpha::Opaque);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PictureLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.label); });

// A picture whose pixels need no premultiplying is drawn where it lies: loading it costs one copy.
// A translucent one keeps its straight pixels and draws from a premultiplied copy; without its
// alpha it draws from the same straight pixels, the colour under transparent pixels showing.
TEST(PictureHolderTest, DrawsFromItsOwnPixelsUnlessTheyNeedPremultiplying)
{
    test::CTempFolder temp{"vitrelle-pictures"};
    struct CCase {
        CAlpha alpha;
        bool inPlace;
    };
    for (const CCase c : {CCase{CAlpha::Opaque, true}, CCase{CAlpha::Translucent, false}}) {
        const CAlpha alpha = c.alpha;
        ASSERT_TRUE(test::WriteTestPicture(temp / "p.png", {8, 6, [alpha](int x, int y) { return Pixel(alpha, x, y); }},
                                           CTestLayout::Png32));
        CBitmapHolder holder;
        ASSERT_TRUE(holder.LoadFile((temp / "p.png").string()));
        const auto& bitmap = holder.Bitmap();
        ASSERT_TRUE(bitmap && bitmap->IsValid());
        EXPECT_EQ(cairo_image_surface_get_data(bitmap->Surface()) == holder.pixels.data(), c.inPlace);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const ARGB want = Pixel(alpha, x, y);
                EXPECT_LE(ChannelDistance(bitmap->GetPixel(x, y), AlphaOf(want) ? want : 0), 1) << x << "," << y;
            }

        CBitmapHolder opaque;
        ASSERT_TRUE(opaque.LoadOpaqueFromHolder(holder));
        EXPECT_EQ(opaque.pixels.data(), holder.pixels.data());
        const auto& view = opaque.Bitmap();
        ASSERT_TRUE(view && view->IsValid());
        EXPECT_EQ(cairo_image_surface_get_data(view->Surface()), holder.pixels.data());
        EXPECT_EQ(view->GetPixel(0, 0), WithOpaqueAlpha(Pixel(alpha, 0, 0)));  // alpha 0 there
    }
}

struct CRefusalCase {
    const char* label;
    std::function<void(const fs::path& file)> make;
    CPictureError error;
    std::int64_t maxPixels = CBitmapHolder::kMaxFilePixels;
    const char* claimed = "";  // the size a refusal for size names
};

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Png(int w, int h)
{
    return test::TestPictureBytes({w, h, Blocks}, CTestLayout::Png24);
}

const CRefusalCase kRefusals[] = {
    {"Missing", [](const fs::path&) {}, CPictureError::NotFound},
    {"Folder", [](const fs::path& f) { fs::create_directory(f); }, CPictureError::NotRegularFile},
    {"Fifo", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); }, CPictureError::NotRegularFile},
    {"Svg", [](const fs::path& f) { Write(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>"); },
     CPictureError::UnsupportedFormat},
    {"Text", [](const fs::path& f) { Write(f, "not a picture at all"); }, CPictureError::UnsupportedFormat},
    {"Empty", [](const fs::path& f) { Write(f, ""); }, CPictureError::Damaged},
    {"TooWide", [](const fs::path& f) { Write(f, Png(40000, 1)); }, CPictureError::TooLarge,
     CBitmapHolder::kMaxFilePixels, "40000 x 1"},
    {"OverWhatIsLeft", [](const fs::path& f) { Write(f, Png(20, 10)); }, CPictureError::OverBudget, 199, "20 x 10"},
    {"JustWhatIsLeft", [](const fs::path& f) { Write(f, Png(20, 10)); }, CPictureError::None, 200},
    {"PngCutShort", [](const fs::path& f) { Write(f, Png(20, 10).substr(0, 60)); }, CPictureError::Damaged},
    {"BmpCutShort",
     [](const fs::path& f) {
         const std::string bmp = test::TestPictureBytes({20, 10, Blocks}, CTestLayout::Bmp24);
         Write(f, bmp.substr(0, bmp.size() - 1));
     },
     CPictureError::Damaged},
    {"GifCutShort",
     [](const fs::path& f) {
         const std::string gif = test::TestPictureBytes({20, 10, Blocks}, CTestLayout::Gif);
         Write(f, gif.substr(0, gif.size() - 8));
     },
     CPictureError::Damaged},
    // Bit masks that leave a channel out: it reads as 0.
    {"BmpWithoutARedMask",
     [](const fs::path& f) {
         std::string bmp = test::TestPictureBytes({20, 10, Blocks}, CTestLayout::Bmp16MasksPalette);
         bmp.replace(54, 4, std::string(4, '\0'));
         Write(f, bmp);
     },
     CPictureError::None},
    {"Rle8CutShort",
     [](const fs::path& f) {
         const std::string bmp = test::TestPictureBytes({20, 10, Blocks}, CTestLayout::Bmp8Rle);
         Write(f, bmp.substr(0, bmp.size() - 12));
     },
     CPictureError::Damaged},
};

class PictureRefusalTest : public ::testing::TestWithParam<CRefusalCase> {};

TEST_P(PictureRefusalTest, SaysWhyAndLeavesTheHolderEmpty)
{
    test::CTempFolder temp{"vitrelle-pictures"};
    const CRefusalCase& c = GetParam();
    const fs::path file = temp / "picture.png";
    c.make(file);
    CBitmapHolder holder;
    const CPictureLoad load = holder.LoadPicture(file.string(), c.maxPixels);
    EXPECT_EQ(int(load.error), int(c.error));
    EXPECT_EQ(holder.HasImage(), c.error == CPictureError::None);
    if (*c.claimed != '\0') {
        EXPECT_EQ(std::to_string(load.width) + " x " + std::to_string(load.height), c.claimed);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, PictureRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PictureRefusalTest, AFileThatCannotBeOpenedIsUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    test::CTempFolder temp{"vitrelle-pictures"};
    Write(temp / "locked.png", Png(4, 4));
    fs::permissions(temp / "locked.png", fs::perms::none);
    CBitmapHolder holder;
    EXPECT_EQ(int(holder.LoadPicture((temp / "locked.png").string()).error), int(CPictureError::Unreadable));
}

// The pictures of one record share one budget: what the other fills hold is taken from it, a
// picture two fills share counts once, and the fill's own picture, about to be replaced, not at all.
TEST(TextureBudgetTest, OtherFillsPicturesCountOnce)
{
    test::CTempFolder temp{"vitrelle-pictures"};
    Write(temp / "a.png", Png(20, 10));
    Write(temp / "b.png", Png(7, 3));
    CVLParams p;
    const std::int64_t all = CVLBrushInfo::kMaxRecordTexturePixels;
    EXPECT_EQ(p.textFill.TexturePixelsLeft(), all);
    p.canvasFill.SetTexture((temp / "a.png").u16string());
    ASSERT_EQ(p.canvasFill.fillType, CVLBrushInfo::kTexture);
    EXPECT_EQ(p.textFill.TexturePixelsLeft(), all - 200);
    EXPECT_EQ(p.canvasFill.TexturePixelsLeft(), all);
    p.shadowFill.SetTexture(u"shared", p.canvasFill.texture);
    EXPECT_EQ(p.textFill.TexturePixelsLeft(), all - 200);
    p.textFill.SetTexture((temp / "b.png").u16string());
    EXPECT_EQ(p.shadow2Fill.TexturePixelsLeft(), all - 221);
    CVLBrushInfo alone;
    EXPECT_EQ(alone.TexturePixelsLeft(), all);
}

}  // namespace
}  // namespace vitrelle
