// SPDX-License-Identifier: MIT
// vitrelle-render writes the format the output's name or --format asks for, decoded back here.
#include "run_render.h"
#include "support/file_kinds.h"
#include "support/image_decode.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;

// Each table row runs vitrelle-render in a new temporary folder, then checks the exit status, the
// whole of standard error, the decoded files and the names left in the folder. For each expected
// file a second run with the same settings writes a PNG to standard output, and that image is the
// reference for size and, with WebP, for pixels or alpha. The tests after the table cover what a
// row cannot express: an image on standard output, a refused run that must not save a profile, and
// a FIFO as output.
enum class Kind { Png, LosslessWebp, LossyWebp, Jpeg };

// A file the run must leave, what it must hold, and the colour of its top left corner (in the
// margin, so the canvas or the flatten colour) when it is laid on one.
struct CExpectedFile {
    const char* name;
    Kind kind;
    // No value leaves the corner unchecked, as in the lossy WebP row. 0x00000000 is still a check:
    // the corner must be fully transparent.
    std::optional<ARGB> corner;
    // Batch rows set it for each file, since every line of the input becomes an image of its own.
    const char* text = "Hi";  // the text it shows
};

struct FormatCase {
    const char* label;
    std::vector<std::string> args;  // output options, after the settings
    std::vector<std::string> settings;
    // When not empty, the run gets no "Hi" argument and this goes to its standard input instead.
    std::string input;
    int status;
    // Compared whole, not searched for, so an empty string means that the run must print nothing
    // on standard error.
    std::string error;
    // The order counts, because the names are compared as a list with those found in the folder.
    std::vector<CExpectedFile> files;  // nothing else may be in the folder
};

// The output name is part of the text, so a row that expects this message must write to out.jpg.
const std::string kJpegRefused =
    "vitrelle-render: the image has transparent pixels, which JPEG cannot hold: give --flatten COLOR (such as"
    " --flatten white) to lay it on a colour, or write PNG or WebP; nothing written to \"out.jpg\"\n";
const std::string kUnknownExtension =
    "vitrelle-render: cannot tell the image format from the name \"out.gif\": known extensions are .png, .webp,"
    " .jpg and .jpeg (or give --format png|webp|jpeg)\n";
const std::string kFillWarning =
    "vitrelle-render: warning: --fill is translucent, but the outline style ignores its alpha and draws it opaque\n";

// Corners are written alpha first, then red, green and blue. "#008" doubles each digit to 00, 00,
// 88 and gives 0xff000088; rgb(255,128,0) gives 0xffff8000, as 128 is 0x80. Status 2 stands for a
// name that tells no format, status 1 for an image the chosen format cannot hold.
const std::vector<FormatCase> kFormatCases = {
    {"WebpByExtension", {"-o", "out.webp"}, {}, "", 0, "", {{"out.webp", Kind::LosslessWebp, 0x00000000}}},
    {"WebpInCapitals", {"-o", "OUT.WEBP"}, {}, "", 0, "", {{"OUT.WEBP", Kind::LosslessWebp, 0x00000000}}},
    {"LossyWebp", {"-o", "out.webp", "--quality", "60"}, {}, "", 0, "", {{"out.webp", Kind::LossyWebp, std::nullopt}}},
    {"JpegFlattened", {"-o", "out.jpg", "--flatten", "white"}, {}, "", 0, "", {{"out.jpg", Kind::Jpeg, 0xffffffff}}},
    {"JpegByFormat",
     {"-o", "out.bin", "--format", "jpeg", "--flatten", "#008"},
     {},
     "",
     0,
     "",
     {{"out.bin", Kind::Jpeg, 0xff000088}}},
    {"JpegOfAnOpaqueCanvas",
     {"-o", "out.JPEG"},
     {"--canvas", "rgb(255,128,0)"},
     "",
     0,
     "",
     {{"out.JPEG", Kind::Jpeg, 0xffff8000}}},
    {"FlattenedPng", {"-o", "out.png", "--flatten", "navy"}, {}, "", 0, "", {{"out.png", Kind::Png, 0xff000080}}},
    {"PngDespiteTheName", {"-o", "out.jpg", "--format", "png"}, {}, "", 0, "", {{"out.jpg", Kind::Png, 0x00000000}}},
    {"PngWithoutExtension", {"-o", "out"}, {}, "", 0, "", {{"out", Kind::Png, 0x00000000}}},
    {"BatchKeepsTheFormat",
     {"--batch", "--text-file", "-", "-o", "cap.webp"},
     {},
     "A\nB\n",
     0,
     "",
     {{"cap-1.webp", Kind::LosslessWebp, 0x00000000, "A"}, {"cap-2.webp", Kind::LosslessWebp, 0x00000000, "B"}}},
    {"TransparentJpegIsRefused", {"-o", "out.jpg"}, {}, "", 1, kJpegRefused, {}},
    {"UnknownExtensionIsRefused", {"-o", "out.gif"}, {}, "", 2, kUnknownExtension, {}},
    {"TranslucentFillMadeOpaqueWarns",
     {"-o", "out.png"},
     {"--style", "outline", "--fill", "#80FF0000"},
     "",
     0,
     kFillWarning,
     {{"out.png", Kind::Png, 0x00000000}}},
};

class OutputFormatRun : public ::testing::TestWithParam<FormatCase> {
protected:
    // GoogleTest builds a new fixture for each row, so the folder holds only what that row's run
    // wrote.
    test::CTempFolder folder{"vitrelle-formats"};
};

// The case's settings, with room around the text.
std::vector<std::string> Settings(const FormatCase& c)
{
    // The margin keeps pixel (0, 0) clear of the glyphs. Both the tested run and its reference
    // start from these arguments, without which their sizes would not match.
    std::vector<std::string> args = {"--margins", "4", "--size", "24"};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    return args;
}

TEST_P(OutputFormatRun, WritesTheFormatAskedFor)
{
    const FormatCase& c = GetParam();
    std::vector<std::string> args = Settings(c);
    if (c.input.empty())
        args.push_back("Hi");
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CRun run = RunRender(args, folder.Path(), c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.error);

    std::vector<std::string> expectedNames;
    for (const CExpectedFile& file : c.files) {
        SCOPED_TRACE(file.name);
        expectedNames.push_back(file.name);
        // The same image as PNG on standard output, to compare sizes and pixels with.
        std::vector<std::string> referenceArgs = Settings(c);
        // The row's output options are left out, so the reference is never flattened or compressed
        // with loss. The text comes from the file's entry: cap-2.webp is compared with a plain
        // render of "B".
        referenceArgs.insert(referenceArgs.end(), {"-o", "-", file.text});
        const CRun reference = RunRender(referenceArgs, folder.Path());
        const auto png = test::DecodePng(std::vector<std::uint8_t>(reference.out.begin(), reference.out.end()));
        ASSERT_TRUE(png);
        const std::string path = (folder / file.name).string();
        // Stays empty when the file is absent or does not decode as the expected kind, so one
        // assertion below catches both.
        std::optional<test::CDecodedImage> image;
        if (file.kind == Kind::Png) {
            // Colour type 6 is PNG's truecolour with alpha.
            if (const auto decoded = test::ReadPngFile(path))
                image = test::CDecodedImage{decoded->width, decoded->height, decoded->colorType == 6, true,
                                            decoded->pixels};
        } else if (file.kind == Kind::Jpeg) {
            image = test::ReadJpegFile(path);
        } else {
            image = test::DecodeWebp(test::ReadFileBytes(path));
        }
        ASSERT_TRUE(image) << "not the format asked for";
        EXPECT_EQ(image->width, png->width);
        EXPECT_EQ(image->height, png->height);
        if (file.kind == Kind::LosslessWebp) {
            EXPECT_TRUE(image->lossless);
            EXPECT_TRUE(image->hasAlpha);
            EXPECT_EQ(image->pixels, png->pixels) << "lossless WebP holds the very pixels of the PNG";
        }
        if (file.kind == Kind::LossyWebp) {
            EXPECT_FALSE(image->lossless);
            EXPECT_TRUE(image->hasAlpha);
            // Must stop the test on a mismatch: the loop below indexes both images up to the PNG's
            // pixel count.
            ASSERT_EQ(image->pixels.size(), png->pixels.size());
            int differentAlpha = 0;
            // Only alpha has to match, since lossy compression may change the colours.
            for (std::size_t i = 0; i < png->pixels.size(); ++i)
                differentAlpha += AlphaOf(image->pixels[i]) != AlphaOf(png->pixels[i]);
            EXPECT_EQ(differentAlpha, 0) << "the glyph edges are in the alpha channel";
        }
        if (file.corner) {
            const ARGB corner = image->At(0, 0);
            // JPEG may shift a flat colour slightly. Each channel is compared on its own, so for
            // 0xff000088 a blue from 0x85 to 0x8b passes; the other formats must match exactly.
            const int tolerance = file.kind == Kind::Jpeg ? 3 : 0;
            for (int shift : {0, 8, 16, 24})
                EXPECT_NEAR(int(corner >> shift & 0xff), int(*file.corner >> shift & 0xff), tolerance)
                    << std::hex << corner;
        }
    }
    // Also fails on a stray file, such as one left behind by a refused run.
    EXPECT_EQ(test::TreeNames(folder.Path()), expectedNames);
}

// Labels become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, OutputFormatRun, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OutputFormatStreamTest, StandardOutputTakesTheFormatGiven)
{
    const test::CTempFolder folder("vitrelle-formats");
    const CRun run = RunRender({"-o", "-", "--format", "webp", "Piped"}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    const auto image = test::DecodeWebp(std::vector<std::uint8_t>(run.out.begin(), run.out.end()));
    ASSERT_TRUE(image);
    // Without --quality WebP is lossless, on standard output as in a file.
    EXPECT_TRUE(image->lossless);
}

// An output name that names no format is refused before a profile is saved with the image.
TEST(OutputFormatStreamTest, AnUnknownExtensionSavesNoProfileEither)
{
    const test::CTempFolder folder("vitrelle-formats");
    // All three runs share this folder, so the listing looks where the refused run would have
    // saved "kept".
    const fs::path config = folder / "config";
    const CRun run = RunRenderFrom({"--save-profile", "kept", "Hi", "-o", "out.gif"}, folder.Path(), "", {}, config);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, kUnknownExtension);
    const CRun list = RunRenderFrom({"--list-profiles"}, folder.Path(), "", {}, config);
    EXPECT_EQ(list.out, "");
    // Saving alone writes no image, so the name does not matter.
    const CRun saveOnly = RunRenderFrom({"--save-profile", "kept", "-o", "out.gif"}, folder.Path(), "", {}, config);
    EXPECT_EQ(saveOnly.status, 0) << saveOnly.err;
}

// A FIFO is written into whatever its name: with an extension that names no format it gets PNG.
TEST(OutputFormatStreamTest, AFifoWithAnUnknownExtensionGetsPng)
{
    const test::CTempFolder folder("vitrelle-formats");
    const fs::path fifo = folder / "pipe.out";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is set up before the run, because opening a FIFO for writing normally waits until
    // something opens it for reading.
    test::CFifoReader reader(fifo);
    ASSERT_TRUE(reader.Ok());
    const CRun run = RunRender({"A FIFO", "-o", "pipe.out"}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& bytes = reader.Finish();
    EXPECT_TRUE(test::DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).has_value());
}

}  // namespace
}  // namespace vitrelle
