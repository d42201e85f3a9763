#include "frame_dialog_test_fixture.h"

#include "commands.h"
#include "image_output.h"
#include "support/png_read.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

namespace vitrelle::test {
namespace {

using OutputTest = FrameDialogTest;

TEST_F(OutputTest, SavingWritesA32BitPngAndRemembersWhatWasSaved)
{
    TypeText(QStringLiteral("Save me"));
    Type(CFrameId::kFontSize, QStringLiteral("40"));
    const QString path = QString::fromStdString((temp / "saved.png").string());
    prompts.fileNames = {path};
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnCommand(kCommandSaveAs);

    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_EQ(prompts.fileChoices[0].defaultExtension, "png");
    ASSERT_EQ(prompts.fileChoices[0].filters.size(), 2u);
    EXPECT_EQ(prompts.fileChoices[0].filters[0].description, "pngファイル(*.png)");
    EXPECT_EQ(prompts.fileChoices[0].filters[1].description, "すべてのファイル(*.*)");
    const auto png = ReadPngFile(path.toStdString());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->colorType, 6) << "always RGBA";
    EXPECT_EQ(png->width, Image()->Width());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), path);

    // Unchanged since the save, or changed and changed back: closing asks nothing.
    EXPECT_TRUE(dialog->ConfirmClose());
    TypeText(QStringLiteral("Save me!"));
    TypeText(QStringLiteral("Save me"));
    EXPECT_TRUE(dialog->ConfirmClose());
    EXPECT_TRUE(prompts.questions.isEmpty());
}

// Saving onto a link writes the file it points to, which keeps its permissions; the link stays.
TEST_F(OutputTest, SavingOntoALinkWritesItsTargetAndKeepsTheLink)
{
    TypeText(QStringLiteral("Linked"));
    const std::filesystem::path target = temp / "real.png";
    std::ofstream(target) << "old image";
    std::filesystem::permissions(target, std::filesystem::perms(0444));
    std::filesystem::create_symlink("real.png", temp / "link.png");
    prompts.fileNames = {QString::fromStdString((temp / "link.png").string())};
    dialog->OnSaveImage();

    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.png"));
    const auto png = ReadPngFile(target.string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, Image()->Width());
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
}

TEST_F(OutputTest, TheCloseQuestionAndItsThreeAnswers)
{
    EXPECT_TRUE(dialog->ConfirmClose()) << "no image, nothing to lose";
    TypeText(QStringLiteral("Unsaved"));

    prompts.answers = {CPrompts::CAnswer::Cancel};
    EXPECT_FALSE(dialog->ConfirmClose());
    EXPECT_EQ(prompts.questions.last(), "ファイルに保存しますか？");
    prompts.answers = {CPrompts::CAnswer::No};
    EXPECT_TRUE(dialog->ConfirmClose());
    // Yes, then a cancelled save dialog: the window stays.
    prompts.answers = {CPrompts::CAnswer::Yes};
    EXPECT_FALSE(dialog->ConfirmClose());
    // Yes and a save: it may close, and the next close asks nothing.
    prompts.answers = {CPrompts::CAnswer::Yes};
    prompts.fileNames = {QString::fromStdString((temp / "x.png").string())};
    EXPECT_TRUE(dialog->ConfirmClose());
    const int asked = prompts.questions.size();
    EXPECT_TRUE(dialog->ConfirmClose());
    EXPECT_EQ(prompts.questions.size(), asked);
}

TEST_F(OutputTest, AFailedWriteKeepsThePathAndChangesNothingElse)
{
    TypeText(QStringLiteral("Fail"));
    const QString bad = QString::fromStdString((temp / "no such folder" / "x.png").string());
    prompts.fileNames = {bad, std::nullopt};
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnSaveImage();
    EXPECT_EQ(prompts.messages, QStringList{"保存できませんでした。"});
    EXPECT_EQ(saved.count(), 0);
    dialog->OnSaveImage();
    ASSERT_EQ(prompts.fileChoices.size(), 2u);
    EXPECT_EQ(prompts.fileChoices[1].initialName, bad) << "the failed path is offered again";
    prompts.answers = {CPrompts::CAnswer::Cancel};
    EXPECT_FALSE(dialog->ConfirmClose()) << "nothing was saved";
}

// Settings that give no image: no text, or a canvas too large to make (the engine's failed bitmap).
struct NoImageCase {
    const char* name;
    const char* text;
    const char* leftMargin;
};

class NoImage : public OutputTest, public ::testing::WithParamInterface<NoImageCase> {};

TEST_P(NoImage, SaveIsDisabledAndSaysSoWhenRunAnyway)
{
    TypeText(QString::fromUtf8(GetParam().text));
    QLineEdit* margin = Edit(CFrameId::kMarginLeft);
    margin->selectAll();
    QTest::keyClicks(margin, QString::fromLatin1(GetParam().leftMargin));
    ASSERT_EQ(Params().marginLeft, std::stoi(GetParam().leftMargin));
    // The button follows the image once the render of the last edit is done.
    dialog->FinishRendering();

    EXPECT_FALSE(dialog->HasImage());
    EXPECT_FALSE(Button(CFrameId::kSaveImage)->isEnabled());
    dialog->OnSaveImage();
    EXPECT_EQ(prompts.messages, QStringList{"セーブする画像がありません。"});
    EXPECT_TRUE(prompts.fileChoices.empty()) << "no save dialog";
    EXPECT_TRUE(dialog->ConfirmClose()) << "nothing to lose";
    EXPECT_TRUE(prompts.questions.isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    dialog->OnCommand(kCommandCopyImage);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept") << "nothing to copy";
}

INSTANTIATE_TEST_SUITE_P(Table, NoImage,
                         ::testing::Values(NoImageCase{"NoText", "", "0"},
                                           NoImageCase{"CanvasTooLarge", "Big", "40000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputTest, TheCopyOffersPngBytesAnImageAndTheTemporaryFile)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString path = CImageOutput::GetTempPngPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(path.toStdString()).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    struct Case {
        const char* label;
        bool opaqueCanvas;
        int colorType;
    };
    for (const Case& c : {Case{"transparent", false, 6}, Case{"opaque", true, 2}}) {
        SCOPED_TRACE(c.label);
        TypeText(QStringLiteral("Copy"));
        Params().canvasFill.color = c.opaqueCanvas ? 0xFFFFFFFF : 0x00000000;
        dialog->RenderCurrent();
        dialog->OnCommand(kCommandCopyImage);
        const QMimeData* mime = clipboard->mimeData();
        ASSERT_NE(mime, nullptr);
        ASSERT_TRUE(mime->hasFormat("image/png"));
        const QByteArray bytes = mime->data("image/png");
        const auto png = DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->colorType, c.colorType);
        EXPECT_TRUE(mime->hasImage());
        ASSERT_EQ(mime->urls().size(), 1);
        EXPECT_EQ(mime->urls()[0].toLocalFile(), path) << "the same file every time";
        const auto file = ReadPngFile(path.toStdString());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->colorType, c.colorType);
    }

    // While the clipboard offers the file it stays; once it does not, clean-up removes it.
    CImageOutput::CleanUpTempPng(clipboard);
    EXPECT_TRUE(QFile::exists(path));
    clipboard->setText(QStringLiteral("something else"));
    CImageOutput::CleanUpTempPng(clipboard);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace vitrelle::test
