// SPDX-License-Identifier: MIT
#include "image_encode.h"

#include "gfx/bitmap.h"
#include "gfx/png_writer.h"
#include "support/image_decode.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

using test::CDecodedImage;

// A bitmap of straight ARGB pixels, `width` a row.
std::shared_ptr<CVLBitmap> MakeBitmap(int width, const std::vector<ARGB>& pixels)
{
    // The row count comes from integer division, so width must not be zero and must divide the
    // pixel count exactly. Twelve pixels at width 4 make 3 rows.
    const int height = int(pixels.size()) / width;
    std::vector<std::uint8_t> bytes;
    // The channels go in as blue, green, red, alpha, four bytes a pixel with no row padding, which
    // is why the stride passed below is width * 4.
    for (ARGB p : pixels)
        bytes.insert(bytes.end(), {BlueOf(p), GreenOf(p), RedOf(p), AlphaOf(p)});
    return CVLBitmap::FromStraightPixels(bytes.data(), width, height, width * 4, CVLBitmap::Format::Argb32);
}

// Every kind of alpha, colour under alpha 0 included.
std::shared_ptr<CVLBitmap> Mixed()
{
    // Rows of four make this 4 x 3, the size and the pixel count of 12 that the WebP tests expect.
    // The alphas include both ends and their neighbours: 0x00, 0x01, 0xfe and 0xff.
    return MakeBitmap(4, {0xffff0000, 0x80ff0000, 0x00000000, 0x40123456, 0xffffffff, 0x01ffffff, 0xfe00ff00,
                          0x7f0000ff, 0xff000000, 0xc0808080, 0x20ff00ff, 0xffabcdef});
}

std::shared_ptr<CVLBitmap> Uniform(ARGB colour, int side = 16)
{
    // The side is widened before multiplying, so the product is not computed in int. The Flatten
    // test relies on the default side of 16 for its last sample at (15, 15).
    return MakeBitmap(side, std::vector<ARGB>(std::size_t(side) * std::size_t(side), colour));
}

CVLEncoded Encode(const CVLBitmap& bitmap, CVLImageFormat format, std::optional<int> quality = std::nullopt,
                  std::optional<std::uint32_t> flatten = std::nullopt)
{
    // An absent quality is passed on as absent, so the encoder picks its own default: lossless for
    // WebP, 90 for JPEG. PNG compression cannot be chosen here, so the PNG test fills in its own
    // options.
    CVLEncodeOptions options;
    options.format = format;
    options.quality = quality;
    options.flatten = flatten;
    return EncodeImage(bitmap, options);
}

// Decodes any of the three formats (JPEG through a file, as the picture reader reads files).
std::optional<CDecodedImage> Decode(CVLImageFormat format, const std::vector<std::uint8_t>& bytes)
{
    switch (format) {
        case CVLImageFormat::Png: {
            const auto png = test::DecodePng(bytes);
            if (!png)
                return std::nullopt;
            // PNG colour type 6 is truecolour with alpha, so that type alone decides hasAlpha. PNG
            // compression loses nothing, hence the constant true for lossless.
            return CDecodedImage{png->width, png->height, png->colorType == 6, true, png->pixels};
        }
        case CVLImageFormat::Webp:
            return test::DecodeWebp(bytes);
        case CVLImageFormat::Jpeg: {
            const test::CTempFolder folder;
            const std::string path = (folder / "image.jpg").string();
            // The stream is a temporary, destroyed at the end of this statement. That flushes and
            // closes the file before ReadJpegFile opens it; a named stream would still be open and
            // might hold unwritten bytes.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            return test::ReadJpegFile(path);
        }
    }
    return std::nullopt;
}

int ChannelDistance(ARGB a, ARGB b)
{
    // The result is the largest difference in any one channel, not a sum. For example, 0xff336699
    // against 0xff34669b differs by 1 in red and 2 in blue, which gives 2.
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)), std::abs(BlueOf(a) - BlueOf(b)),
                     std::abs(AlphaOf(a) - AlphaOf(b))});
}

TEST(ImageEncodeTest, LosslessWebpGivesBackEveryPixelWithItsAlpha)
{
    const auto bitmap = Mixed();
    const CVLEncoded encoded = Encode(*bitmap, CVLImageFormat::Webp);
    ASSERT_TRUE(encoded.Ok());
    const auto image = test::DecodeWebp(encoded.bytes);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->lossless);
    EXPECT_TRUE(image->hasAlpha);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);
    // The comparison is with what the bitmap itself reports, not with the literals in Mixed, so
    // only changes made by encoding and decoding can fail it.
    EXPECT_EQ(image->pixels, bitmap->StraightPixels());
}

TEST(ImageEncodeTest, LossyWebpKeepsTheAlphaChannel)
{
    const auto bitmap = Mixed();
    // Giving a quality switches WebP to lossy. Colours may then shift, so only the alpha values
    // are compared, and those must match exactly.
    const CVLEncoded encoded = Encode(*bitmap, CVLImageFormat::Webp, 50);
    ASSERT_TRUE(encoded.Ok());
    const auto image = test::DecodeWebp(encoded.bytes);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->lossless);
    EXPECT_TRUE(image->hasAlpha);
    // This must be an ASSERT, because the loop below indexes the decoded pixels by the expected
    // count.
    ASSERT_EQ(image->pixels.size(), 12u);
    const std::vector<ARGB> expected = bitmap->StraightPixels();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(AlphaOf(image->pixels[i]), AlphaOf(expected[i])) << "pixel " << i;
}

TEST(ImageEncodeTest, JpegRefusesAnyPixelThatIsNotOpaque)
{
    for (ARGB pixel : {0xfeff0000u, 0x00000000u, 0x80ffffffu}) {
        auto pixels = std::vector<ARGB>(64, 0xff336699);
        // Index 37 is row 4, column 5 of the 8 x 8 image. One inner pixel must be enough to refuse
        // the whole image, even at alpha 0xfe, so checking corners or an average would not do.
        pixels[37] = pixel;
        const CVLEncoded encoded = Encode(*MakeBitmap(8, pixels), CVLImageFormat::Jpeg);
        EXPECT_EQ(encoded.status, CVLEncodeStatus::Transparent) << std::hex << pixel;
        EXPECT_TRUE(encoded.bytes.empty());
    }
    // The same colour without the odd pixel encodes, which shows that the refusals above come from
    // that pixel's alpha.
    const CVLEncoded opaque = Encode(*Uniform(0xff336699, 8), CVLImageFormat::Jpeg);
    ASSERT_TRUE(opaque.Ok());
    const auto image = Decode(CVLImageFormat::Jpeg, opaque.bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_LE(ChannelDistance(image->At(3, 3), 0xff336699), 3);
}

// One row of the table: a uniform image of pixel is flattened onto background, and each sampled
// pixel must lie within tolerance of expected in every channel.
struct FlattenCase {
    const char* name;
    CVLImageFormat format;
    ARGB pixel;
    std::uint32_t background;
    ARGB expected;
    int tolerance;  // JPEG is lossy
};

class Flatten : public ::testing::TestWithParam<FlattenCase> {};

// Half-transparent red on white is pink: 0x80 of red over 0x7F of white.
TEST_P(Flatten, LaysTheImageOnTheColourAndDropsAlpha)
{
    const FlattenCase& c = GetParam();
    const CVLEncoded encoded = Encode(*Uniform(c.pixel), c.format, std::nullopt, c.background);
    ASSERT_TRUE(encoded.Ok());
    const auto image = Decode(c.format, encoded.bytes);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->hasAlpha);
    ASSERT_EQ(image->width, 16);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 9}, std::pair{15, 15}})
        EXPECT_LE(ChannelDistance(image->At(x, y), c.expected), c.tolerance)
            << std::hex << image->At(x, y) << " instead of " << c.expected;
}

// The clear rows hide red under alpha 0, and none of it may show: the result is exactly the navy
// background. Quarter blue on black keeps 0x40 of 0xff blue, giving 0xff000040. The names become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Flatten,
    ::testing::Values(FlattenCase{"HalfRedOnWhitePng", CVLImageFormat::Png, 0x80ff0000, 0xffffffff, 0xffff7f7f, 0},
                      FlattenCase{"HalfRedOnWhiteWebp", CVLImageFormat::Webp, 0x80ff0000, 0xffffffff, 0xffff7f7f, 0},
                      FlattenCase{"HalfRedOnWhiteJpeg", CVLImageFormat::Jpeg, 0x80ff0000, 0xffffffff, 0xffff7f7f, 3},
                      FlattenCase{"ClearOnNavyPng", CVLImageFormat::Png, 0x00ff0000, 0xff000080, 0xff000080, 0},
                      FlattenCase{"ClearOnNavyJpeg", CVLImageFormat::Jpeg, 0x00ff0000, 0xff000080, 0xff000080, 3},
                      FlattenCase{"QuarterBlueOnBlackWebp", CVLImageFormat::Webp, 0x400000ff, 0xff000000, 0xff000040,
                                  0},
                      FlattenCase{"OpaqueGreenStaysJpeg", CVLImageFormat::Jpeg, 0xff00ff00, 0xffffffff, 0xff00ff00, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture with detail, so that the quality has something to throw away.
std::shared_ptr<CVLBitmap> Detailed()
{
    std::vector<ARGB> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.push_back(MakeARGB(0xff, std::uint8_t(x * 4), std::uint8_t((x * y) & 0xff), std::uint8_t(y * 4)));
    return MakeBitmap(64, pixels);
}

TEST(ImageEncodeTest, JpegQualityDefaultsToNinetyAndLowerIsSmaller)
{
    const auto bitmap = Detailed();
    const CVLEncoded byDefault = Encode(*bitmap, CVLImageFormat::Jpeg);
    const CVLEncoded ninety = Encode(*bitmap, CVLImageFormat::Jpeg, 90);
    const CVLEncoded low = Encode(*bitmap, CVLImageFormat::Jpeg, 10);
    ASSERT_TRUE(byDefault.Ok() && ninety.Ok() && low.Ok());
    // Equal bytes, not just equal sizes, show that leaving the quality out means the same as 90.
    EXPECT_EQ(byDefault.bytes, ninety.bytes);
    EXPECT_LT(low.bytes.size(), ninety.bytes.size());
}

TEST(ImageEncodeTest, PngIsWrittenAsBeforeWithAlphaAndBothCompressions)
{
    const auto bitmap = Mixed();
    CVLEncodeOptions options;
    // Untouched options must mean PNG with the fast settings, byte for byte the same as calling
    // the PNG writer directly.
    EXPECT_EQ(EncodeImage(*bitmap, options).bytes, *EncodePng(*bitmap, CVLPngColor::Rgba32, CVLPngOptions::Fast()));
    options.smallPng = true;
    EXPECT_EQ(EncodeImage(*bitmap, options).bytes, *EncodePng(*bitmap, CVLPngColor::Rgba32, CVLPngOptions::Small()));
    // An opaque image keeps its alpha channel too, as the editor's files always had one.
    const auto png = test::DecodePng(Encode(*Uniform(0xff102030), CVLImageFormat::Png).bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->colorType, 6);
}

TEST(ImageEncodeTest, WebpRefusesAnImageWiderThanItCanHold)
{
    const auto wide = CVLBitmap::Create(kMaxWebpSide + 1, 1);
    // The bitmap has to be valid here, since an invalid one gives Failed and would hide the
    // TooLarge result. A height of 1 keeps such a wide image small in memory.
    ASSERT_TRUE(wide->IsValid());
    EXPECT_EQ(Encode(*wide, CVLImageFormat::Webp).status, CVLEncodeStatus::TooLarge);
    EXPECT_TRUE(Encode(*wide, CVLImageFormat::Png).Ok());
    const auto widest = CVLBitmap::Create(kMaxWebpSide, 1);
    EXPECT_TRUE(Encode(*widest, CVLImageFormat::Webp).Ok());
}

TEST(ImageEncodeTest, AnInvalidBitmapEncodesToNothing)
{
    const auto invalid = CVLBitmap::Create(0, 0);
    ASSERT_FALSE(invalid->IsValid());
    for (CVLImageFormat format : {CVLImageFormat::Png, CVLImageFormat::Webp, CVLImageFormat::Jpeg})
        EXPECT_EQ(Encode(*invalid, format).status, CVLEncodeStatus::Failed);
}

// The two answers are kept apart so that an unknown extension, as in picture.gif, can be told from
// no extension at all; both give no format.
struct PathCase {
    const char* path;
    std::optional<CVLImageFormat> format;
    bool hasExtension;
};

class FormatOfPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(FormatOfPath, TheLastPartsExtensionNamesTheFormat)
{
    EXPECT_EQ(ImageFormatOfPath(GetParam().path), GetParam().format);
    EXPECT_EQ(HasFileExtension(GetParam().path), GetParam().hasExtension);
}

// Only the text after the last dot of the last path part counts, in any case. A dot in a folder
// name is ignored, a leading dot as in .png starts a name rather than an extension, and a trailing
// dot still counts as having one.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatOfPath,
    ::testing::Values(PathCase{"out.png", CVLImageFormat::Png, true}, PathCase{"OUT.PNG", CVLImageFormat::Png, true},
                      PathCase{"a/b/c.WebP", CVLImageFormat::Webp, true},
                      PathCase{"photo.jpg", CVLImageFormat::Jpeg, true},
                      PathCase{"photo.JPEG", CVLImageFormat::Jpeg, true},
                      PathCase{"archive.tar.webp", CVLImageFormat::Webp, true},
                      PathCase{"picture.gif", std::nullopt, true}, PathCase{"picture.png.txt", std::nullopt, true},
                      PathCase{"picture.", std::nullopt, true}, PathCase{"folder.png/out", std::nullopt, false},
                      PathCase{"out", std::nullopt, false}, PathCase{".png", std::nullopt, false},
                      PathCase{"dir/.webp", std::nullopt, false}, PathCase{"..", std::nullopt, false},
                      PathCase{"", std::nullopt, false}));

TEST(ImageEncodeTest, FormatsAreNamedInAnyCase)
{
    EXPECT_EQ(ImageFormatNamed("png"), CVLImageFormat::Png);
    EXPECT_EQ(ImageFormatNamed("WEBP"), CVLImageFormat::Webp);
    EXPECT_EQ(ImageFormatNamed("jpeg"), CVLImageFormat::Jpeg);
    EXPECT_EQ(ImageFormatNamed("Jpg"), CVLImageFormat::Jpeg);
    // The whole name must match: a leading dot, a trailing space or a shortened name is not
    // accepted.
    for (const char* bad : {"", "gif", ".png", "pn", "png "})
        EXPECT_EQ(ImageFormatNamed(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace vitrelle
