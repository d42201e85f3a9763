// SPDX-License-Identifier: MIT
// Hostile files given to vitrelle-render: pictures that claim huge sizes or are cut short or
// damaged, in every format the texture chooser offers, and export files with absurd names or
// lengths. Each is refused with its message, nothing is written, and the program's peak memory
// (measured by the kernel for the child) stays within a bound relative to what the same program
// takes for a harmless file on this machine, under any allocator. Every file is made here.
#include "archive.h"
#include "export_file.h"
#include "fifo_feeder.h"
#include "params.h"
#include "run_measured.h"
#include "settings_store.h"
#include "support/temp_folder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vitrelle {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

void Save(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A 16 x 12 picture with a gradient and some transparency, saved by gdk-pixbuf as `type`.
Bytes Encoded(const char* type)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 12);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            guchar* p = pixels + y * stride + x * 4;
            p[0] = guchar(x * 16);
            p[1] = guchar(y * 20);
            p[2] = 0x80;
            p[3] = (x + y) % 3 == 0 ? 0x40 : 0xff;
        }
    gchar* buffer = nullptr;
    gsize size = 0;
    const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr);
    g_object_unref(pixbuf);
    Bytes bytes = saved ? Bytes(buffer, size) : Bytes();
    g_free(buffer);
    return bytes;
}

// The smallest GIF: a 1 x 1 image of colour 0 from a two-colour table, assembled by hand.
Bytes Gif(std::uint16_t screenWidth = 1, std::uint16_t screenHeight = 1, std::uint16_t width = 1,
          std::uint16_t height = 1)
{
    auto le16 = [](std::uint16_t v) { return Bytes{char(v & 0xff), char(v >> 8)}; };
    return "GIF89a" + le16(screenWidth) + le16(screenHeight) + Bytes("\x80\x00\x00", 3) +  // table of 2
           Bytes("\xff\xff\xff\x00\x00\x00", 6) + "," + le16(0) + le16(0) + le16(width) + le16(height) +
           Bytes("\x00", 1) + Bytes("\x02\x02\x44\x01\x00", 5) + ";";  // LZW: code size 2, one block
}

std::uint32_t Crc32(const Bytes& bytes, std::size_t from, std::size_t to)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= std::uint8_t(bytes[i]);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void PutBe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

void PutLe32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = char(v >> (8 * i));
}

// A PNG whose header claims width x height, with the header's checksum made right again.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes b = Encoded("png");
    PutBe32(b, 16, width);
    PutBe32(b, 20, height);
    PutBe32(b, 29, Crc32(b, 12, 29));
    return b;
}

// A JPEG whose frame header claims height x width (both at most 65535).
Bytes JpegClaiming(std::uint16_t width, std::uint16_t height)
{
    Bytes b = Encoded("jpeg");
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
        if (std::uint8_t(b[i]) == 0xff && (std::uint8_t(b[i + 1]) == 0xc0 || std::uint8_t(b[i + 1]) == 0xc2)) {
            b[i + 5] = char(height >> 8);
            b[i + 6] = char(height);
            b[i + 7] = char(width >> 8);
            b[i + 8] = char(width);
            break;
        }
    return b;
}

// A BMP whose info header claims width x height.
Bytes BmpClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes b = Encoded("bmp");
    PutLe32(b, 18, width);
    PutLe32(b, 22, height);
    return b;
}

// A TIFF whose first directory claims width x height (the tags rewritten as 32-bit values).
Bytes TiffClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes b = Encoded("tiff");
    auto u16 = [&](std::size_t at) { return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8); };
    std::size_t ifd = std::uint32_t(std::uint8_t(b[4]) | std::uint8_t(b[5]) << 8 | std::uint8_t(b[6]) << 16 |
                                    std::uint32_t(std::uint8_t(b[7])) << 24);
    const int entries = u16(ifd);
    for (int e = 0; e < entries; ++e) {
        const std::size_t at = ifd + 2 + 12 * std::size_t(e);
        const std::uint16_t tag = u16(at);
        if (tag == 256 || tag == 257) {
            b[at + 2] = 4;  // LONG
            b[at + 3] = 0;
            PutLe32(b, at + 4, 1);
            PutLe32(b, at + 8, tag == 256 ? width : height);
        }
    }
    return b;
}

Bytes Cut(const Bytes& b, std::size_t keep)
{
    return b.substr(0, keep);
}

// Flips every byte of the middle third: headers stay readable, the data behind them does not.
Bytes Scrambled(const Bytes& b)
{
    Bytes s = b;
    for (std::size_t i = b.size() / 3; i < 2 * b.size() / 3; ++i)
        s[i] = char(~s[i]);
    return s;
}

constexpr const char* kDamaged = "the picture is damaged or cut short";

std::string TooLarge(const char* size)
{
    return std::string("the picture is too large: ") + size + " pixels (at most 32767 a side and 64 Mi pixels in all)";
}

struct CPictureCase {
    const char* label;
    std::function<Bytes()> make;
    // What follows "cannot load the texture picture "picture": "; empty for a picture that is used.
    std::string reason = kDamaged;
};

// A picture at the size limit decodes to 256 MiB. What a refused picture may cost beyond the
// program's own size: a sixteenth of that, room for allocator noise, far less than any decode.
constexpr long kSlackKiB = 256 * 1024 / 16;

class HostilePictureTest : public ::testing::TestWithParam<CPictureCase> {
protected:
    // The program's own peak on this machine: rendering with a harmless 16 x 12 texture.
    static void SetUpTestSuite()
    {
        test::CTempFolder folder{"vitrelle-hostile"};
        Save(folder / "picture", Encoded("png"));
        const CChildRun run = RunMeasured({"--fill", "texture:picture", "--text", "x", "-o", "out.png"}, folder.Path());
        baselineKiB = run.status == 0 ? run.peakKiB : 0;
    }

    static inline long baselineKiB = 0;
    test::CTempFolder temp{"vitrelle-hostile"};
};

TEST_P(HostilePictureTest, IsRefusedWithItsMessageAndNothingIsWritten)
{
    ASSERT_GT(baselineKiB, 0) << "the harmless picture was not used";
    const CPictureCase& c = GetParam();
    const Bytes bytes = c.make();
    ASSERT_TRUE(!bytes.empty() || std::string(c.label) == "EmptyFile") << "the picture could not be made";
    Save(temp / "picture", bytes);

    const CChildRun run = RunMeasured({"--fill", "texture:picture", "--text", "x", "-o", "out.png"}, temp.Path());

    if (!c.reason.empty()) {
        // A picture that cannot be read is a file problem, not a bad option.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, "vitrelle-render: cannot load the texture picture \"picture\": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(temp / "out.png"));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(temp / "out.png"));
    }
    EXPECT_FALSE(fs::exists(temp / "config")) << "a picture's failure touched the store";
    // Refused or used, none of these pictures is larger than 16 x 12: nothing they claim is decoded.
    EXPECT_LT(run.peakKiB, baselineKiB + kSlackKiB);
    std::printf("%-28s %8zu bytes  %s  peak RSS %6ld KiB (harmless picture %ld KiB)\n", c.label, bytes.size(),
                c.reason.empty() ? "used   " : "refused", run.peakKiB, baselineKiB);
}

const CPictureCase kPictureCases[] = {
    {"PngClaimsAMillionSquared", [] { return PngClaiming(1000000, 1000000); }, TooLarge("1000000 x 1000000")},
    {"PngClaimsTooWide", [] { return PngClaiming(40000, 1); }, TooLarge("40000 x 1")},
    {"PngClaimsTwoBillionWide", [] { return PngClaiming(0x7fffffff, 1); }, TooLarge("2147483647 x 1")},
    {"PngAtTheLimitCutShort", [] { return PngClaiming(8192, 8192); }},
    {"PngCutInTheHeader", [] { return Cut(Encoded("png"), 20); }},
    {"PngCutInTheData", [] { return Cut(Encoded("png"), Encoded("png").size() / 2); }},
    {"PngDataScrambled", [] { return Scrambled(Encoded("png")); }},
    {"JpegClaimsHuge", [] { return JpegClaiming(65000, 65000); }, TooLarge("65000 x 65000")},
    {"JpegCutInTheHeader", [] { return Cut(Encoded("jpeg"), 40); }},
    {"JpegCutInTheData", [] { return Cut(Encoded("jpeg"), Encoded("jpeg").size() * 2 / 3); }},
    {"JpegDataScrambled", [] { return Scrambled(Encoded("jpeg")); }},
    {"GifClaimsHuge", [] { return Gif(65535, 65535, 65535, 65535); }, TooLarge("65535 x 65535")},
    {"GifFrameBeyondTheScreen", [] { return Gif(1, 1, 40000, 1); }, TooLarge("40000 x 1")},
    {"GifCutInTheHeader", [] { return Cut(Gif(), 9); }},
    {"GifCutInTheData", [] { return Cut(Gif(), 30); }},
    {"TiffClaimsHuge", [] { return TiffClaiming(1000000, 1000000); }, TooLarge("1000000 x 1000000")},
    {"TiffCutInTheHeader", [] { return Cut(Encoded("tiff"), 6); }},
    {"TiffCutInTheData", [] { return Cut(Encoded("tiff"), Encoded("tiff").size() / 2); }},
    {"BmpClaimsHuge", [] { return BmpClaiming(1000000, 1000000); }, TooLarge("1000000 x 1000000")},
    {"BmpClaimsNegativeHuge", [] { return BmpClaiming(1000000, 0x80000001u); }, TooLarge("1000000 x 2147483647")},
    {"BmpAtTheLimitCutShort", [] { return BmpClaiming(8192, 8192); }},
    {"BmpCutInTheData", [] { return Cut(Encoded("bmp"), Encoded("bmp").size() / 2); }},
    {"BmpDataScrambled", [] { return Scrambled(Encoded("bmp")); }, ""},  // only its colours change
    {"BmpCutInTheHeader", [] { return Cut(Encoded("bmp"), 20); }},
    {"EmptyFile", [] { return Bytes(); }},
};

// A texture path that names a FIFO (in a profile from someone else's export file, say) or a
// folder: refused at once. Reading the FIFO would wait for a writer that never comes.
TEST_F(HostilePictureTest, APathThatIsNotARegularFileIsRefused)
{
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    fs::create_directory(temp / "folder");
    for (const char* name : {"fifo", "folder"}) {
        const CChildRun run = RunMeasured({"--fill", std::string("texture:") + name, "--text", "x"}, temp.Path());
        EXPECT_EQ(run.status, 1) << name << ": " << run.err;
        EXPECT_EQ(run.err, "vitrelle-render: cannot load the texture picture \"" + std::string(name) +
                               "\": not a regular file\n");
    }
    EXPECT_FALSE(fs::exists(temp / "vitrelle.png"));
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostilePictureTest, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Export files: the signature and version, one entry mark, then `name` (the raw string bytes,
// prefix included), the record and the end mark.
Bytes ExportWith(const Bytes& name, const Bytes& record)
{
    return Bytes("\x43\x01\x00\x43", 4) + name + record + Bytes("\x9f", 1);
}

Bytes WideString(std::uint64_t claimedUnits, const Bytes& units)
{
    Bytes prefix("\xff\xfe\xff", 3);  // UTF-16 marker
    if (claimedUnits < 0xff)
        return prefix + char(claimedUnits) + units;
    prefix += Bytes("\xff\xff\xff", 3);  // escape to 32 bits
    if (claimedUnits < 0xffffffffu) {
        Bytes b = prefix + "    ";
        PutLe32(b, b.size() - 4, std::uint32_t(claimedUnits));
        return b + units;
    }
    Bytes b = prefix + Bytes("\xff\xff\xff\xff", 4) + Bytes(8, '\0');
    PutLe32(b, b.size() - 8, std::uint32_t(claimedUnits));
    PutLe32(b, b.size() - 4, std::uint32_t(claimedUnits >> 32));
    return b + units;
}

Bytes Units(std::size_t count, char c)
{
    Bytes units(2 * count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        units[2 * i] = c;
    return units;
}

Bytes Record(const std::u16string& fontName = u"DejaVu Sans")
{
    CVLParams p;
    p.fontName = fontName;
    std::vector<std::uint8_t> bytes;
    WriteParams(p, bytes);
    return Bytes(bytes.begin(), bytes.end());
}

struct CExportCase {
    const char* label;
    std::function<void(const fs::path& file)> make;
    const char* message;  // after "vitrelle-render: "
};

constexpr const char* kNotAnExport =
    "\"hostile.vlp\" is not a profile export file, or it is damaged or cut short; nothing imported";

const CExportCase kExportCases[] = {
    {"NameOfAMillionCodeUnits",
     [](const fs::path& f) { Save(f, ExportWith(WideString(1000000, Units(1000000, 'a')), Record())); },
     "could not import the profiles of \"hostile.vlp\": the name is too long for the settings store (1000000 code "
     "units; at most 16383); nothing imported"},
    {"NameOfThirtyMillionCodeUnits",
     [](const fs::path& f) { Save(f, ExportWith(WideString(30000000, Units(30000000, 'b')), Record())); },
     "could not import the profiles of \"hostile.vlp\": the name is too long for the settings store (30000000 code "
     "units; at most 16383); nothing imported"},
    {"NameLengthBeyondTheFile",
     [](const fs::path& f) { Save(f, ExportWith(WideString(0x7fffffffu, Units(4, 'c')), Record())); }, kNotAnExport},
    {"NameLengthOfSixtyFourBits",
     [](const fs::path& f) { Save(f, ExportWith(WideString(std::uint64_t(1) << 62, Units(4, 'c')), Record())); },
     kNotAnExport},
    {"FontNameLengthBeyondTheFile",
     [](const fs::path& f) {
         Bytes record = Record(u"FONTMARK");
         const std::size_t at = record.find(Bytes("\xff\xfe\xff\x08", 4));
         record.replace(at, 4, WideString(0x40000000u, ""));
         Save(f, ExportWith(WideString(1, Units(1, 'p')), record));
     },
     kNotAnExport},
    {"CutInTheRecord",
     [](const fs::path& f) {
         const Bytes whole = ExportWith(WideString(1, Units(1, 'p')), Record());
         Save(f, whole.substr(0, whole.size() / 2));
     },
     kNotAnExport},
    {"LargerThanSixtyFourMebibytes",
     [](const fs::path& f) {
         Save(f, ExportWith(WideString(1, Units(1, 'p')), Record()));
         fs::resize_file(f, (std::uintmax_t(64) << 20) + 1);  // sparse: costs no disk
     },
     "the profile file \"hostile.vlp\" is larger than 64 MiB, the limit for export files; nothing imported"},
};

class HostileExportTest : public ::testing::TestWithParam<CExportCase> {
protected:
    // The program's own peak on this machine: importing a small file cut in its record.
    static void SetUpTestSuite()
    {
        test::CTempFolder folder{"vitrelle-hostile"};
        const Bytes whole = ExportWith(WideString(1, Units(1, 'p')), Record());
        Save(folder / "small.vlp", whole.substr(0, whole.size() / 2));
        baselineKiB = RunMeasured({"--import-profiles", "small.vlp"}, folder.Path()).peakKiB;
    }

    static inline long baselineKiB = 0;
    test::CTempFolder temp{"vitrelle-hostile"};
};

// Every refusal costs at most the file (64 MiB at most) a few times over: the bytes, the name
// as read, its unescaped form for the list (four times in all); a sanitizer keeps freed blocks
// aside for a while, which doubles that.
constexpr long kExportFileTimes = 10;

TEST_P(HostileExportTest, IsRefusedWithItsMessageAndNothingIsStored)
{
    const CExportCase& c = GetParam();
    c.make(temp / "hostile.vlp");

    const CChildRun run = RunMeasured({"--import-profiles", "hostile.vlp"}, temp.Path());

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "vitrelle-render: " + std::string(c.message) + "\n");
    const CChildRun list = RunMeasured({"--list-profiles"}, temp.Path());
    EXPECT_EQ(list.status, 0) << list.err;
    CSettingsStore store(temp / "config" / "Quillmere" / u8"ヴィトレル(x64)");
    EXPECT_TRUE(store.EnumValues(u"Profiles").empty()) << "something was stored";
    const auto fileKiB = long(fs::file_size(temp / "hostile.vlp") / 1024);
    EXPECT_LT(run.peakKiB, baselineKiB + kSlackKiB + kExportFileTimes * fileKiB);
    std::printf("%-30s %10ju bytes  peak RSS %6ld KiB (small file %ld KiB)\n", c.label,
                fs::file_size(temp / "hostile.vlp"), run.peakKiB, baselineKiB);
}

INSTANTIATE_TEST_SUITE_P(ExportFiles, HostileExportTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The limit itself is allowed: a sound file padded to exactly 64 MiB (bytes after the end mark
// do not count) is imported.
TEST_F(HostileExportTest, AFileOfExactlyTheLimitIsImported)
{
    const fs::path file = temp / "padded.vlp";
    Save(file, ExportWith(WideString(1, Units(1, 'p')), Record()));
    fs::resize_file(file, std::uintmax_t(64) << 20);

    const CChildRun run = RunMeasured({"--import-profiles", "padded.vlp"}, temp.Path());

    EXPECT_EQ(run.status, 0) << run.err;
    CSettingsStore store(temp / "config" / "Quillmere" / u8"ヴィトレル(x64)");
    EXPECT_EQ(store.EnumValues(u"Profiles").size(), 1u);
}

// A profile file that is a FIFO, a device or a folder is refused before it is opened: opening a
// FIFO to read it would wait for a writer that never comes. The FIFO has a feeder that opens it
// (without waiting) only once something reads, so a wrong open ends in a wrong message, not a
// stalled test.
struct CNotAFileCase {
    const char* label;
    std::function<void(const fs::path& at)> make;
    bool needsRoot;
};

void PrintTo(const CNotAFileCase& c, std::ostream* os)
{
    *os << c.label;
}

const CNotAFileCase kNotAFileCases[] = {
    {"Fifo", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, false},
    {"Folder", [](const fs::path& at) { fs::create_directory(at); }, false},
    // A private null device, made in the test folder.
    {"CharacterDevice", [](const fs::path& at) { ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); },
     true},
};

class NotAFileTest : public ::testing::TestWithParam<CNotAFileCase> {
protected:
    void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
    void TearDown() override { std::signal(SIGPIPE, previous_); }
    test::CTempFolder temp{"vitrelle-hostile"};

private:
    void (*previous_)(int) = SIG_DFL;
};

TEST_P(NotAFileTest, IsRefusedAsAProfileFileBeforeItIsOpened)
{
    const CNotAFileCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root can make a device node";
    c.make(temp / "profiles");
    const std::string refused = "vitrelle-render: the profile file \"profiles\" is not a regular file";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } commands[] = {
        {{"--import-profiles", "profiles"}, refused + "; nothing imported\n"},
        {{"--profile-file", "profiles", "--text", "x", "-o", "out.png"}, refused + "\n"},
    };
    for (const auto& command : commands) {
        std::unique_ptr<test::CFifoFeeder> feeder;
        if (fs::is_fifo(temp / "profiles"))
            feeder = std::make_unique<test::CFifoFeeder>(temp / "profiles", 0);
        const CChildRun run = RunMeasured(command.args, temp.Path());
        if (feeder)
            feeder->Stop();
        EXPECT_EQ(run.status, 1) << command.args[0];
        EXPECT_EQ(run.err, command.err);
    }
    EXPECT_FALSE(fs::exists(temp / "out.png"));
    CSettingsStore store(temp / "config" / "Quillmere" / u8"ヴィトレル(x64)");
    EXPECT_TRUE(store.EnumValues(u"Profiles").empty()) << "something was stored";
}

INSTANTIATE_TEST_SUITE_P(ProfileFiles, NotAFileTest, ::testing::ValuesIn(kNotAFileCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vitrelle
