// SPDX-License-Identifier: MIT
// The profile export file's MIME type as a desktop finds it: the shared-mime-info package of the
// program, read by Qt's MIME database from a data folder holding nothing else.
#include "export_file.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vitrelle::test {
namespace {

constexpr char kProfileType[] = "application/x-vitrelle-profile";

// The data folder exists for the whole run: the MIME database is read once per process.
const CTempFolder& DataFolder()
{
    static const CTempFolder folder("vitrelle-mime");
    return folder;
}

std::vector<std::uint8_t> RealExportBytes()
{
    CVLParams record;
    const std::pair<std::u16string, const CVLParams*> entries[] = {{u"mine", &record}};
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(WriteExportBytes(entries, bytes));
    return bytes;
}

struct MimeCase {
    const char* name;
    const char* fileName;
    const char* contents;  // "export": a real export file; anything else: those bytes
    bool profile;
};

class ProfileMimeType : public ::testing::TestWithParam<MimeCase> {
public:
    static void SetUpTestSuite()
    {
        const std::filesystem::path packages = DataFolder() / "mime" / "packages";
        std::filesystem::create_directories(packages);
        std::filesystem::copy_file(VITRELLE_MIME_PACKAGE, packages / "com.quillmere.Vitrelle.xml");
        const std::string data = DataFolder().Path().string();
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", data.c_str(), 1);
    }
};

TEST_P(ProfileMimeType, IsFoundByNameAndByContents)
{
    const MimeCase& c = GetParam();
    CTempFolder temp("vitrelle-mime-file");
    const std::filesystem::path path = temp / c.fileName;
    std::ofstream out(path, std::ios::binary);
    if (std::string(c.contents) == "export") {
        const std::vector<std::uint8_t> bytes = RealExportBytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    } else {
        out << c.contents;
    }
    out.close();
    const QString type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string())).name();
    EXPECT_EQ(type == QLatin1String(kProfileType), c.profile) << type.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileMimeType,
                         ::testing::Values(MimeCase{"ExportFile", "mine.vitrprof", "export", true},
                                           MimeCase{"ExportFileRenamed", "backup", "export", true},
                                           MimeCase{"NameAlone", "empty.VITRPROF", "", true},
                                           MimeCase{"PlainText", "notes", "Charlie was here\n", false},
                                           MimeCase{"PlainTextDotTxt", "notes.txt", "C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The desktop entry opens the type the package defines, and takes the files a file manager passes.
TEST(DesktopEntry, OpensTheProfileTypeWithFilesPassedAsPaths)
{
    QFile entry(QStringLiteral(VITRELLE_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QTextStream(&entry).readAll();
    const QRegularExpressionMatch mime =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(mime.hasMatch());
    EXPECT_TRUE(mime.captured(1).split(u';').contains(QLatin1String(kProfileType)));
    const QRegularExpressionMatch exec =
        QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption).match(text);
    ASSERT_TRUE(exec.hasMatch());
    EXPECT_TRUE(exec.captured(1).endsWith(QStringLiteral(" %F")) || exec.captured(1).endsWith(QStringLiteral(" %U")))
        << exec.captured(1).toStdString();
}

}  // namespace
}  // namespace vitrelle::test
