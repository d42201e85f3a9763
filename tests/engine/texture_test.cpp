// SPDX-License-Identifier: MIT
#include "bitmap_holder.h"
#include "render.h"
#include "support/failure_images.h"
#include "support/ink.h"
#include "support/png_read.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vitrelle {
namespace {

// Writes small PNG pictures into a temporary folder, loads them as fill textures and checks both
// the loaded holder and the pixels that a render draws from it. Loading tests look at strides, the
// transparency flag and failed files; brush tests call SetTexture, then CreateBrush, and only then
// inspect the opaque copy. Drawing tests render text and probe positions worked out from the
// returned geometry or the image size. Rendered images pass through the fixture, which can save
// them after a failure before its folder is removed.
constexpr ARGB kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kYellow = 0xffffff00;

// Alpha is forced to opaque first, so only the colour is judged. The tolerance absorbs blending
// from stretched pictures; any two of the four test colours still differ by 255 in at least one
// channel.
bool Dominant(ARGB c, ARGB want)
{
    return test::IsNear(WithOpaqueAlpha(c), want, 60);
}

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("vitrelle-texture-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        renders.SaveIfFailed();
        fs::remove_all(folder);
    }

    // A w x h picture whose pixel (x, y) is f(x, y).
    std::string Picture(const std::string& name, int w, int h, ARGB (*f)(int, int))
    {
        std::vector<ARGB> px;
        // x runs fastest, so pixel (x, y) lands at index y * w + x: in a 3 x 2 picture, (2, 1) is
        // index 5, the last.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.push_back(f(x, y));
        const std::string path = (folder / name).string();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The path comes back even after a failed write.
        EXPECT_TRUE(test::WriteRgbaPng(path, w, h, px));
        return path;
    }
    // Four 10 x 10 quadrants: red, green / blue, yellow.
    std::string Quadrants()
    {
        return Picture("quadrants.png", 20, 20,
                       [](int x, int y) { return y < 10 ? (x < 10 ? kRed : kGreen) : (x < 10 ? kBlue : kYellow); });
    }

    // The result can be null, so callers assert it before reading pixels. Pass geo when the probes
    // depend on where the block and its lines lie.
    std::shared_ptr<CVLBitmap> RenderText(std::u16string_view text, CVLParams& p, CVLRenderGeometry* geo = nullptr)
    {
        auto image = Render(context, text, p, geo);
        renders.Keep(image);
        return image;
    }

    fs::path folder;
    CVLRenderContext context;
    test::CFailureImages renders;
};

TEST_F(TextureTest, HolderStridesAndTransparency)
{
    struct Case {
        int w, h;
        // Three bytes a pixel, rounded up to a multiple of four: width 3 gives 9, padded to 12;
        // width 2 gives 6, padded to 8; width 4 gives 12 and needs no padding.
        int stride24;
    };
    for (const Case c : {Case{3, 2, 12}, Case{2, 1, 8}, Case{4, 1, 12}}) {
        auto bitmap = CVLBitmap::Create(c.w, c.h);
        CBitmapHolder full, opaque;
        ASSERT_TRUE(full.LoadFromBitmap(*bitmap));
        ASSERT_TRUE(opaque.LoadOpaqueFromBitmap(*bitmap));
        EXPECT_EQ(full.stride, c.w * 4);
        EXPECT_EQ(opaque.stride, c.stride24) << c.w << "x" << c.h;
        EXPECT_EQ(opaque.pixels.size(), std::size_t(c.stride24 * c.h));
        // Three bytes a pixel leave no room for alpha, so the flag must be off whatever the source
        // holds.
        EXPECT_FALSE(opaque.hasTransparency);
    }
    // Only the very last pixel is translucent, and by a single step (0xfe), so the scan has to
    // reach the end and may not round near-opaque values up.
    const std::string cornerPath =
        Picture("corner.png", 3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0xfe00ff00 : kRed; });
    CBitmapHolder corner;
    ASSERT_TRUE(corner.LoadFile(cornerPath));
    EXPECT_TRUE(corner.hasTransparency);
    CBitmapHolder solid;
    ASSERT_TRUE(solid.LoadFile(Picture("solid.png", 3, 2, [](int, int) { return kRed; })));
    EXPECT_FALSE(solid.hasTransparency);
    CBitmapHolder empty;
    EXPECT_FALSE(empty.LoadFromBitmap(*CVLBitmap::Create(0, 0)));
}

TEST_F(TextureTest, UnreadablePicturesLeaveTheHolderEmpty)
{
    std::ofstream(folder / "empty.png").close();
    std::ofstream(folder / "garbage.png") << "not a picture at all";
    // A valid PNG signature and header claiming 100000 x 100000 pixels, then nothing.
    const unsigned char huge[] = {0x89, 'P',  'N',  'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
                                  1,    0x86, 0xa0, 0,   1,    0x86, 0xa0, 8,    6, 0, 0, 0,  0x9b, 0x26, 0x4f, 0x43};
    // At four bytes a pixel the claimed size would need 40 GB; the load must still end in a plain
    // false.
    std::ofstream(folder / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    for (const char* name : {"missing.png", "empty.png", "garbage.png", "huge.png"}) {
        CBitmapHolder holder;
        EXPECT_FALSE(holder.LoadFile((folder / name).string())) << name;
        // The return value alone would not reveal a holder left half filled, so its state is
        // checked too.
        EXPECT_EQ(holder.pixelCount, 0) << name;
        EXPECT_FALSE(holder.HasImage()) << name;
    }
}

TEST_F(TextureTest, OpaqueCopyShowsTheColourUnderTransparentPixels)
{
    // The left pixel is blue with zero alpha. Premultiplied storage would lose that blue and give
    // black, so reading kBlue back shows that the copy is made from the straight colour.
    const std::string path = Picture("hidden.png", 2, 1, [](int x, int) { return x == 0 ? 0x000000ffu : kRed; });
    CVLParams p;
    p.textFill.alphaAllowed = 0;
    p.textFill.SetTexture(fs::path(path).u16string());
    // Fatal, because a failed load leaves no texture for the next line to dereference.
    ASSERT_EQ(p.textFill.fillType, CVLBrushInfo::kTexture);
    ASSERT_TRUE(p.textFill.texture->hasTransparency);
    p.textFill.CreateBrush({10, 10}, {0, 0}, 1.0f);
    ASSERT_TRUE(p.textFill.opaqueTexture);
    EXPECT_NE(p.textFill.opaqueTexture, p.textFill.texture);
    EXPECT_EQ(p.textFill.opaqueTexture->Bitmap()->GetPixel(0, 0), kBlue);
    // Once made, the copy stays even when translucency is allowed again.
    p.textFill.alphaAllowed = 1;
    p.textFill.CreateBrush({10, 10}, {0, 0}, 1.0f);
    EXPECT_TRUE(p.textFill.opaqueTexture);

    CVLParams q;
    q.textFill.alphaAllowed = 0;
    q.textFill.SetTexture(fs::path(Quadrants()).u16string());
    q.textFill.CreateBrush({10, 10}, {0, 0}, 1.0f);
    EXPECT_EQ(q.textFill.opaqueTexture, q.textFill.texture);  // nothing to hide: shared
}

TEST_F(TextureTest, LoadFailureTurnsTheFillSolidAndSetTextureSharesAHolder)
{
    CVLParams p;
    p.textFill.color = 0xff123456;
    p.textFill.SetTexture(u"/no/such/picture.png");
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_EQ(p.textFill.color, 0xff123456u);
    EXPECT_FALSE(p.textFill.texture);

    auto holder = std::make_shared<CBitmapHolder>();
    ASSERT_TRUE(holder->LoadFile(Quadrants()));
    // No file of this name was written, so the fill can only have its picture from the holder
    // passed in; the name is merely recorded.
    p.textFill.SetTexture(u"chosen.png", holder);
    EXPECT_EQ(p.textFill.fillType, CVLBrushInfo::kTexture);
    EXPECT_EQ(p.textFill.texture, holder);
    EXPECT_EQ(p.textFill.textureFile, u"chosen.png");
}

// A 10 x 10 tile with one blue column: on screen the blue columns stay 10 pixels apart at any aspect.
TEST_F(TextureTest, TilesKeepTheirPixelSizeWhenStretchedAndRunOnAcrossLines)
{
    const std::string path =
        Picture("tile.png", 10, 10, [](int x, int y) { return x == 0 ? kBlue : (y == 0 ? kGreen : kRed); });
    CVLParams p;
    p.fontName = u"DejaVu Sans";
    p.fontSize = 60;
    // If the tile were stretched along with the text, the blue columns would stand 20 pixels apart
    // instead of 10.
    p.aspect = 2;
    p.lineSpacing = 103;
    p.textFill.SetTexture(fs::path(path).u16string());
    CVLRenderGeometry geo;
    auto image = RenderText(u"██\n██", p, &geo);
    ASSERT_TRUE(image);
    // With a pitch of, say, 70, tiles restarting on each line would look the same as tiles running
    // on, and the row check below would prove nothing.
    ASSERT_NE(int(geo.step) % 10, 0) << "the test needs a pitch that is not a multiple of the tile";
    // The origin is the block's centre, so half the size is taken off to reach its top left
    // corner.
    const int blockTop = int(geo.originY - geo.halfH);
    const int blockLeft = int(geo.originX - geo.halfW);
    for (int line = 0; line < 2; ++line) {
        const int y = blockTop + int(line * geo.step + geo.maxH / 2);
        std::vector<int> blue;
        for (int x = 0; x < image->Width(); ++x)
            if (image->GetPixel(x, y) == kBlue)
                blue.push_back(x);
        // Three columns give at least two gaps to compare.
        ASSERT_GE(blue.size(), 3u) << "line " << line;
        for (std::size_t i = 1; i < blue.size(); ++i)
            EXPECT_EQ(blue[i] - blue[i - 1], 10) << "line " << line;
        EXPECT_EQ((blue[0] - blockLeft) % 10, 0) << "line " << line;
        // Rows run on from the block's top, not from each line's top: no seam.
        const int x = blue[0] + 5;
        for (int yy = blockTop + int(line * geo.step) + 10; yy < blockTop + int(line * geo.step + geo.maxH) - 10; ++yy)
            if (image->GetPixel(x, yy) == kGreen) {
                // With a pitch of 73, for example, green rows running on from the block's top fall
                // at 80 and 90, while a restart at the second line would put them at 73 and 83.
                EXPECT_EQ((yy - blockTop) % 10, 0) << "line " << line << " row " << yy;
            }
    }
}

TEST_F(TextureTest, StretchModesCoverTheBlockOrEachLineOnce)
{
    for (int mode : {CVLBrushInfo::kStretchWhole, CVLBrushInfo::kStretchLine}) {
        CVLParams p;
        p.fontName = u"DejaVu Sans";
        p.fontSize = 60;
        p.textFill.SetTexture(fs::path(Quadrants()).u16string());
        p.textFill.textureMode = mode;
        CVLRenderGeometry geo;
        auto image = RenderText(u"██\n██", p, &geo);
        ASSERT_TRUE(image);
        const int left = int(geo.originX - geo.halfW), top = int(geo.originY - geo.halfH);
        const int quarterW = int(geo.W / 4), lineH = int(geo.maxH);
        // Probe the left quarter, a third of the way down the first line and of the second.
        // Stretched over the block, the second line lies in the picture's lower half; stretched
        // per line, it starts again at the picture's top.
        const ARGB firstLine = image->GetPixel(left + quarterW, top + lineH / 3);
        // If pitch and line height were equal, this probe would lie 4/3 of a line down a block of
        // two lines, at two thirds of the picture: blue. Stretched per line, it lies at one third:
        // red.
        const ARGB secondLine = image->GetPixel(left + quarterW, top + int(geo.step) + lineH / 3);
        EXPECT_TRUE(Dominant(firstLine, kRed)) << mode << " " << std::hex << firstLine;
        EXPECT_TRUE(Dominant(secondLine, mode == CVLBrushInfo::kStretchWhole ? kBlue : kRed))
            << mode << " " << std::hex << secondLine;
    }
}

TEST_F(TextureTest, CanvasTextureStretchedOverTheWholeCanvasMarginsIncluded)
{
    // Margins on one side only: stretched over the block alone, the quadrants would meet
    // 30 pixels right of the canvas centre.
    CVLParams p;
    p.marginLeft = 60;
    p.canvasFill.SetTexture(fs::path(Quadrants()).u16string());
    p.canvasFill.textureMode = CVLBrushInfo::kStretchWhole;
    // A fully transparent text fill keeps the glyphs from colouring the probed pixels.
    p.textFill.color = 0;
    auto image = RenderText(u"canvas texture", p);
    ASSERT_TRUE(image);
    const int w = image->Width(), h = image->Height();
    // An eighth of the width is 2.5 of the picture's 20 columns, far enough from the seam between
    // quadrants to miss its blending.
    EXPECT_TRUE(Dominant(image->GetPixel(w / 2 - w / 8, h / 4), kRed));
    EXPECT_TRUE(Dominant(image->GetPixel(w / 2 + w / 8, h / 4), kGreen));
    EXPECT_TRUE(Dominant(image->GetPixel(w / 2 - w / 8, h * 3 / 4), kBlue));
    EXPECT_TRUE(Dominant(image->GetPixel(w / 2 + w / 8, h * 3 / 4), kYellow));
}

TEST_F(TextureTest, SwatchIsThirtyTwoSquareAndKeepsTranslucency)
{
    CVLParams p;
    p.shadowFill.color = 0x80ff0000;
    p.shadowFill.alphaAllowed = 1;
    auto swatch = p.shadowFill.MakeSwatch();
    ASSERT_EQ(swatch->Width(), 32);
    ASSERT_EQ(swatch->Height(), 32);
    // A tolerance of one allows for rounding when a half-transparent colour is stored
    // premultiplied and read back.
    EXPECT_TRUE(test::IsNear(swatch->GetPixel(31, 31), 0x80ff0000, 1));
    p.shadowFill.alphaAllowed = 0;
    // With translucency disallowed, the alpha of 0x80 is replaced by 0xff while the stored colour
    // keeps its red.
    EXPECT_EQ(p.shadowFill.MakeSwatch()->GetPixel(0, 0), kRed);
}

}  // namespace
}  // namespace vitrelle
