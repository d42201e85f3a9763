// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzz targets from valid records, export files, anchors, fill
// arguments and pictures made by the program's own writers and the tests' picture writers:
// make_fuzz_seeds FOLDER (one subfolder per target).
#include "archive.h"
#include "export_file.h"
#include "fuzz_sandbox.h"
#include "params.h"
#include "payload_anchor.h"
#include "support/picture_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vitrelle;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Truncates an existing seed of the same name, so a second run into the same folder replaces it. A
// failure ends the program with status 1 rather than leaving a corpus with gaps unnoticed.
void Save(const fs::path& folder, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open also leaves the stream failed, so this one test covers both opening and
    // writing.
    if (!out) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
}

// Puts the low byte first, the order in which render_fuzzer.cpp joins two bytes into a unit:
// U+4E16 becomes 16 4E. Surrogates pass through as ordinary units.
Bytes Utf16Le(std::u16string_view text)
{
    Bytes out;
    for (char16_t c : text) {
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
    }
    return out;
}

// Records that between them use every style, both directions, every kind of fill and the
// texture modes with the sandbox's pictures (t.png, o.png).
std::vector<std::pair<std::string, std::function<void(CVLParams&)>>> Records()
{
    // The order matters: main picks records 0, 3, 6 and 7 by index for the export seeds. The names
    // become file names, so they must stay unique and free of slashes.
    return {
        {"default", [](CVLParams&) {}},
        {"outline", [](CVLParams& p) { p.SetStyle(CVLParams::kOutline); }},
        {"outline2",
         [](CVLParams& p) {
             p.SetStyle(CVLParams::kOutline2);
             // Both widths are below the 12 at which render_fuzzer.cpp bounds outlines, so that
             // fuzzer renders this seed with the widths written here.
             p.outlineWidth = 1.5f;
             p.outline2Width = 2.5f;
         }},
        {"shadow", [](CVLParams& p) { p.SetStyle(CVLParams::kShadow); }},
        {"shadow2-vertical",
         [](CVLParams& p) {
             p.SetStyle(CVLParams::kShadow2);
             p.direction = CVLParams::kVertical;
             p.shadow2OffsetX = -3;
         }},
        {"rotated-margins",
         [](CVLParams& p) {
             p.rotation = 33.5f;
             p.aspect = 1.5f;
             p.lineSpacing = 150;
             p.alignment = 1;
             // Four different margins, so that swapping two sides would change the record.
             p.marginLeft = 4;
             p.marginTop = 2;
             p.marginRight = 7;
             p.marginBottom = 1;
             p.bold = p.italic = p.underline = p.strikeout = 1;
         }},
        {"gradients",
         [](CVLParams& p) {
             p.textFill.fillType = CVLBrushInfo::kGradient;
             p.textFill.gradientColor1 = 0xffff0000;
             // The second colour has alpha 0x80, so the gradient runs from opaque to translucent
             // as well as from red to blue.
             p.textFill.gradientColor2 = 0x800000ff;
             p.canvasFill.fillType = CVLBrushInfo::kGradient;
             p.canvasFill.alphaAllowed = 1;
             p.fontName = u"IPAGothic";
         }},
        {"texture-tile", [](CVLParams& p) { p.textFill.SetTexture(u"t.png"); }},
        {"texture-whole-canvas",
         [](CVLParams& p) {
             p.canvasFill.SetTexture(u"o.png");
             p.canvasFill.textureMode = CVLBrushInfo::kStretchWhole;
             p.textFill.SetTexture(u"t.png");
             p.textFill.textureMode = CVLBrushInfo::kStretchLine;
         }},
        {"shadow-texture-vertical",
         [](CVLParams& p) {
             p.SetStyle(CVLParams::kShadow);
             p.direction = CVLParams::kVertical;
             p.shadowFill.SetTexture(u"t.png");
             p.shadowFill.textureMode = CVLBrushInfo::kStretchLine;
             p.quality = 0;
         }},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    // Must come before EnterSandbox, which changes the working folder. A relative FOLDER resolved
    // later would land inside the sandbox and be deleted with it at exit.
    const fs::path root = fs::absolute(argv[1]);
    // Texture fills need their pictures while the records are made; the records keep the names.
    fuzz::EnterSandbox();

    // Held by pointer so that the addresses the export entries take below stay valid even when the
    // vector grows.
    std::vector<std::unique_ptr<CVLParams>> records;
    std::vector<std::string> names;
    for (const auto& [name, edit] : Records()) {
        auto p = std::make_unique<CVLParams>();
        edit(*p);
        names.push_back(name);
        records.push_back(std::move(p));
    }

    const std::u16string texts[] = {u"Hello, 世界", u"a\nbc\r\nd", u"縦書き、ー（Latin）"};
    // One pass gives two seeds per record: the bare record for the archive target, and the same
    // record followed by text for the render target.
    for (std::size_t i = 0; i < records.size(); ++i) {
        Bytes record;
        WriteParams(*records[i], record);
        Save(root / "archive", names[i], record);
        Bytes withText = record;
        // The three texts take turns: record 4, the vertical shadow, gets texts[4 % 3], the one
        // with both kinds of line break.
        const Bytes text = Utf16Le(texts[i % std::size(texts)]);
        // No separator or length goes between record and text. The render fuzzer loads the record
        // first and takes the text from wherever the archive stopped reading.
        withText.insert(withText.end(), text.begin(), text.end());
        Save(root / "render", names[i], withText);
    }

    CVLParams spaced;
    spaced.extra.letterSpacing = -150;
    Bytes extra;
    WriteExtraParams(spaced.extra, extra);
    Save(root / "archive", "extra-settings", extra);
    CVLParams graded;
    graded.textFill.fillType = CVLBrushInfo::kGradient;
    // Stops are colour and position pairs, here at 0, 40 and 100, and the middle one is half
    // transparent, so colour and alpha both change along the way.
    graded.textFill.SetGradientStops({{0xffff0000, 0}, {0x8000ff00, 40}, {0xff0000ff, 100}});
    graded.extra.textGradient.angle = 45;
    graded.extra.shadowGradient.span = CVLGradientExtra::kSpanWhole;
    WriteExtraParams(graded.extra, extra);
    Save(root / "archive", "extra-gradients", extra);
    CVLParams soft;
    soft.extra.shadowBlur = 12;
    soft.extra.shadow2Blur = 3;
    soft.extra.glowColor = 0x80FFD700;
    soft.extra.glowRadius = 20;
    WriteExtraParams(soft.extra, extra);
    Save(root / "archive", "extra-soft-effects", extra);

    using Entry = std::pair<std::u16string, const CVLParams*>;
    // Entries borrow their parameters, so records and spaced must outlive this table. Indexes 0,
    // 3, 6 and 7 are the default, shadow, gradients and texture-tile records; inserting a record
    // before them in Records() changes what these files hold.
    const std::vector<std::pair<std::string, std::vector<Entry>>> exports = {
        {"empty", {}},
        {"one", {{u"plain", records[0].get()}}},
        {"three", {{u"%E5%BD%B1", records[3].get()}, {u"two%20words", records[6].get()}, {u"tex", records[7].get()}}},
        {"extra-settings", {{u"plain", records[0].get()}, {u"spaced", &spaced}}},
    };
    for (const auto& [name, entries] : exports) {
        Bytes file;
        WriteExportBytes(entries, file);
        Save(root / "export_file", name, file);
    }

    // The two parts lie back to back from payloadStart: the installer covers 4096 up to 4096 +
    // 1000 = 5096, which is where the package begins. Change one offset or size and the others
    // have to follow.
    pakrun::CPayloadAnchor anchor;
    anchor.payloadStart = 4096;
    anchor.installerTime = 133000000000000000ull;
    anchor.packageTime = 133000000010000000ull;
    anchor.installerOffset = 4096;
    anchor.installerSize = 1000;
    anchor.packageOffset = 5096;
    anchor.packageSize = 20000;
    anchor.caption = u"ヴィトレル セットアップ";
    anchor.folderName = u"vitrelle-setup";
    anchor.installerName = u"setup";
    anchor.packageName = u"vitrelle.pkg";
    Save(root / "anchor", "at-start", anchor.Encode());
    // Puts 256 filler bytes in front, so the encoded anchor begins at offset 256 instead of 0 and
    // a reader has to search for it.
    Bytes shifted(256, 0x5a);
    const Bytes encoded = anchor.Encode();
    shifted.insert(shifted.end(), encoded.begin(), encoded.end());
    Save(root / "anchor", "at-256", shifted);
    // Reuses the same anchor, so the offsets, sizes, times and file names stay as in the first
    // seed and only the caption and folder name differ.
    anchor.caption = u"x";
    anchor.folderName = u"..";
    Save(root / "anchor", "dot-dot-folder", anchor.Encode());

    // Colours, gradients and textures in several spellings, plus input for the refusal path:
    // "#12345G" ends in a character that is no hex digit. The texture names are those EnterSandbox
    // wrote, without a slash, because the fill fuzzer stops early on texture names that have one.
    const std::pair<std::string, std::string> fills[] = {
        {"rgb", "#FF8000"},
        {"argb", "80ff8000"},
        {"gradient", "gradient:#000000,#80FFFFFF"},
        {"tile", "texture:t.png"},
        {"whole", "texture:o.png,whole"},
        {"line", "texture:t.png,line"},
        {"bad", "#12345G"},
        {"short-hex", "#F80"},
        {"name", "RebeccaPurple"},
        {"rgba", "rgba(255,0,0,0.5)"},
        {"rgb-space", "rgb(100% 50% 0 / 25%)"},
        {"gradient-rgb", "gradient:rgb(1,2,3),navy"},
        {"gradient-stops", "gradient:red 0%,rgb(0 128 0 / 50%) 40%,blue@-45,whole"},
        {"gradient-even", "gradient:red,lime,blue,navy@90"},
    };
    // The bare characters are saved with no terminator, since the fuzzer takes its whole input as
    // the argument.
    for (const auto& [name, text] : fills)
        Save(root / "fill_argument", name, Bytes(text.begin(), text.end()));

    // Every layout the picture reader knows, 9 x 7 with transparent and translucent pixels
    // where the layout has alpha, and six colours (two for a one-bit palette).
    using test::CTestLayout;
    const std::pair<std::string, CTestLayout> layouts[] = {
        {"png24", CTestLayout::Png24},
        {"png32", CTestLayout::Png32},
        {"jpeg", CTestLayout::JpegBaseline},
        {"jpeg-progressive", CTestLayout::JpegProgressive},
        {"gif", CTestLayout::Gif},
        {"tiff24", CTestLayout::Tiff24},
        {"tiff32", CTestLayout::Tiff32},
        {"bmp24", CTestLayout::Bmp24},
        {"bmp24-top-down", CTestLayout::Bmp24TopDown},
        {"bmp24-core", CTestLayout::Bmp24Core},
        {"bmp32", CTestLayout::Bmp32},
        {"bmp32-alpha", CTestLayout::Bmp32Alpha},
        {"bmp32-alpha-masks", CTestLayout::Bmp32AlphaMasks},
        {"bmp16", CTestLayout::Bmp16},
        {"bmp16-masks-palette", CTestLayout::Bmp16MasksPalette},
        {"bmp8", CTestLayout::Bmp8},
        {"bmp1", CTestLayout::Bmp1},
        {"bmp8-rle", CTestLayout::Bmp8Rle},
        {"bmp4-rle", CTestLayout::Bmp4Rle},
    };
    for (const auto& [name, layout] : layouts) {
        // Layouts that get both fully transparent and translucent pixels. Plain Bmp32 is left out
        // and gets opaque colours only.
        const bool alpha = layout == CTestLayout::Png32 || layout == CTestLayout::Tiff32 ||
                           layout == CTestLayout::Bmp32Alpha || layout == CTestLayout::Bmp32AlphaMasks;
        // These layouts get fully transparent pixels but no partial alpha.
        const bool holes =
            layout == CTestLayout::Gif || layout == CTestLayout::Bmp8Rle || layout == CTestLayout::Bmp4Rle;
        const bool two = layout == CTestLayout::Bmp1;
        // The tests run from transparent to opaque and the first match wins. In an alpha layout
        // pixel (2, 3) has sum 5 and is clear, (1, 0) has sum 1 and is translucent, and (2, 0)
        // falls through to a solid colour. In a layout with holes (1, 0) falls through too.
        const test::CTestPicture picture{9, 7, [alpha, holes, two](int x, int y) -> ARGB {
                                             if ((alpha || holes) && (x + y) % 5 == 0)
                                                 return 0;
                                             if (alpha && (x + y) % 5 == 1)
                                                 return 0x80c02040;
                                             if (two)
                                                 return (x + y) % 2 ? 0xff000000 : 0xffffffff;
                                             // Red takes 0, 100 or 200 and green 0 or 200, which
                                             // gives 3 x 2 = 6 colours, few enough for a 4-bit
                                             // palette. Pixel (4, 3) has red 100 and green 200.
                                             return MakeARGB(0xff, std::uint8_t(x % 3 * 100), std::uint8_t(y % 2 * 200),
                                                             0x80);
                                         }};
        const std::string bytes = test::TestPictureBytes(picture, layout);
        // An empty result means that the picture could not be made; stopping here avoids saving an
        // empty seed.
        if (bytes.empty()) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot make the %s picture\n", name.c_str());
            return 1;
        }
        Save(root / "picture", name, Bytes(bytes.begin(), bytes.end()));
    }
    return 0;
}
