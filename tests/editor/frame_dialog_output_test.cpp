// SPDX-License-Identifier: MIT
#include "frame_dialog_test_fixture.h"

#include "commands.h"
#include "image_output.h"
#include "render.h"
#include "settings_keys.h"
#include "support/image_decode.h"
#include "support/png_read.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <deque>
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
    // The scripted prompts use up one name for each save dialog. A std::nullopt, or a list that
    // has run out, acts as a cancelled dialog.
    prompts.fileNames = {path};
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnCommand(kCommandSaveAs);

    // The count is asserted before indexing, so a save dialog that never opened ends the test
    // instead of reading past the end.
    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_EQ(prompts.fileChoices[0].defaultExtension, "png");
    ASSERT_EQ(prompts.fileChoices[0].filters.size(), 4u);
    EXPECT_EQ(prompts.fileChoices[0].filters[0].description, "pngファイル(*.png)");
    EXPECT_EQ(prompts.fileChoices[0].filters[1].patterns, "*.webp");
    EXPECT_EQ(prompts.fileChoices[0].filters[2].patterns, "*.jpg *.jpeg");
    EXPECT_EQ(prompts.fileChoices[0].filters[3].description, "すべてのファイル(*.*)");
    const auto png = ReadPngFile(path.toStdString());
    ASSERT_TRUE(png);
    // In PNG, colour type 6 is truecolour with alpha. A saved file keeps the alpha channel,
    // whereas the clipboard copy drops it for an opaque image, as a later test shows.
    EXPECT_EQ(png->colorType, 6) << "always RGBA";
    EXPECT_EQ(png->width, Image()->Width());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), path);

    // Unchanged since the save, or changed and changed back: closing asks nothing.
    EXPECT_TRUE(dialog->ConfirmClose());
    // The second edit restores the saved text, so a flag set by any edit would wrongly ask here.
    // The dialog has to compare the content with what was saved.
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
    // The stream is a temporary, so the file is written and closed before its permissions change
    // on the next line.
    std::ofstream(target) << "old image";
    // Read-only for everyone is a mode that a newly created file would not normally get, so
    // finding it again afterwards shows that it was carried over.
    std::filesystem::permissions(target, std::filesystem::perms(0444));
    // The link holds a relative target, which is resolved from the folder of the link and not from
    // the working directory.
    std::filesystem::create_symlink("real.png", temp / "link.png");
    prompts.fileNames = {QString::fromStdString((temp / "link.png").string())};
    dialog->OnSaveImage();

    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.png"));
    // The target is read by its own name, so an image written in place of the link would not pass.
    const auto png = ReadPngFile(target.string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, Image()->Width());
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0444));
}

enum class SavedAs { Nothing, Png, Webp, Jpeg };

// One row of the table: the file name offered, the canvas, the scripted answers, and what must
// come of them. Nothing in the saved field means that no file may appear and no signal may be
// sent.
struct SaveFormatCase {
    const char* label;
    const char* name;
    bool opaqueCanvas;
    std::deque<CPrompts::CAnswer> answers;
    SavedAs saved;
    bool asked;           // the question about laying a transparent image on white
    const char* message;  // "" when none
};

// The wording must match the dialog's question exactly, as the test looks it up in the list of
// questions asked.
const QString kJpegQuestion =
    QStringLiteral("JPEGには透明な部分を保存できません。透明な部分を白で塗って保存しますか？");

class SaveFormat : public OutputTest, public ::testing::WithParamInterface<SaveFormatCase> {};

TEST_P(SaveFormat, TheNamesExtensionChoosesTheFormat)
{
    const SaveFormatCase& c = GetParam();
    TypeText(QStringLiteral("Format"));
    // The left margin leaves a strip of canvas beside the text, so the pixel at (0, 0) shows the
    // canvas colour when it is sampled below.
    Type(CFrameId::kMarginLeft, QStringLiteral("3"));
    // Writing to the parameters goes past the edit fields, so RenderCurrent() has to follow for
    // the image to show the new fill.
    Params().canvasFill.color = c.opaqueCanvas ? 0xFF336699 : 0x00000000;
    dialog->RenderCurrent();
    const std::string path = (temp / c.name).string();
    prompts.fileNames = {QString::fromStdString(path)};
    prompts.answers = c.answers;
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnSaveImage();

    EXPECT_EQ(prompts.questions.contains(kJpegQuestion), c.asked);
    EXPECT_EQ(prompts.messages, std::string(c.message).empty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(saved.count(), c.saved == SavedAs::Nothing ? 0 : 1);
    // An opaque canvas keeps its colour in each format. A transparent one becomes white in a JPEG,
    // which has no alpha, and stays 0 in PNG and WebP.
    const ARGB corner = c.opaqueCanvas ? 0xFF336699 : c.saved == SavedAs::Jpeg ? 0xFFFFFFFF : 0x00000000;
    // Each format is brought into this one type so that the checks after the switch serve all
    // three. It stays empty if the file does not decode as the expected format, which the
    // assertion below reports.
    std::optional<test::CDecodedImage> image;
    switch (c.saved) {
        case SavedAs::Nothing:
            EXPECT_FALSE(std::filesystem::exists(path));
            return;
        case SavedAs::Png:
            if (const auto png = ReadPngFile(path))
                image = test::CDecodedImage{png->width, png->height, true, true, png->pixels};
            break;
        case SavedAs::Webp:
            image = test::DecodeWebp(test::ReadFileBytes(path));
            if (image) {
                EXPECT_TRUE(image->lossless);
                // WebP is written without loss, so each pixel must match, with alpha not
                // multiplied into the colours. JPEG can only be compared roughly.
                EXPECT_EQ(image->pixels, Image()->StraightPixels());
            }
            break;
        case SavedAs::Jpeg:
            image = test::ReadJpegFile(path);
            break;
    }
    ASSERT_TRUE(image) << "not the format of the extension";
    EXPECT_EQ(image->width, Image()->Width());
    EXPECT_EQ(image->height, Image()->Height());
    // The four 8-bit channels are compared one at a time, and the tolerance of 3 allows for JPEG
    // loss. For 0xFF336699 the shifts 0, 8, 16 and 24 give 0x99, 0x66, 0x33 and 0xFF.
    for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(int(image->At(0, 0) >> shift & 0xff), int(corner >> shift & 0xff), 3)
            << std::hex << image->At(0, 0);
}

using A = CPrompts::CAnswer;
// The rows cover letter case, both JPEG spellings, either answer to the white question, a missing
// extension and a refused one. Each label becomes part of a test name, so it must be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveFormat,
    ::testing::Values(SaveFormatCase{"Webp", "x.webp", false, {}, SavedAs::Webp, false, ""},
                      SaveFormatCase{"WebpInCapitals", "x.WebP", false, {}, SavedAs::Webp, false, ""},
                      SaveFormatCase{"OpaqueJpeg", "x.jpg", true, {}, SavedAs::Jpeg, false, ""},
                      SaveFormatCase{"JpegOnWhite", "x.jpeg", false, {A::Yes}, SavedAs::Jpeg, true, ""},
                      SaveFormatCase{"JpegDeclined", "x.jpg", false, {A::No}, SavedAs::Nothing, true, ""},
                      SaveFormatCase{"NoExtensionIsPng", "x", false, {}, SavedAs::Png, false, ""},
                      SaveFormatCase{"UnknownExtension",
                                     "x.gif",
                                     false,
                                     {},
                                     SavedAs::Nothing,
                                     false,
                                     "保存できるのは png、webp、jpg、jpeg の画像だけです。"
                                     "ファイル名の拡張子をどれかにしてください。"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(OutputTest, TheCloseQuestionAndItsThreeAnswers)
{
    EXPECT_TRUE(dialog->ConfirmClose()) << "no image, nothing to lose";
    TypeText(QStringLiteral("Unsaved"));

    prompts.answers = {CPrompts::CAnswer::Cancel};
    EXPECT_FALSE(dialog->ConfirmClose());
    EXPECT_EQ(prompts.questions.last(), "ファイルに保存しますか？");
    // Answering No lets the window close but does not mark the text as saved, so the question
    // comes again in the next step.
    prompts.answers = {CPrompts::CAnswer::No};
    EXPECT_TRUE(dialog->ConfirmClose());
    // Yes, then a cancelled save dialog: the window stays.
    prompts.answers = {CPrompts::CAnswer::Yes};
    EXPECT_FALSE(dialog->ConfirmClose());
    // Yes and a save: it may close, and the next close asks nothing.
    prompts.answers = {CPrompts::CAnswer::Yes};
    prompts.fileNames = {QString::fromStdString((temp / "x.png").string())};
    EXPECT_TRUE(dialog->ConfirmClose());
    // The number of questions is noted after the successful save, and the second close must leave
    // it unchanged.
    const int asked = prompts.questions.size();
    EXPECT_TRUE(dialog->ConfirmClose());
    EXPECT_EQ(prompts.questions.size(), asked);
}

TEST_F(OutputTest, AFailedWriteKeepsThePathAndChangesNothingElse)
{
    TypeText(QStringLiteral("Fail"));
    // The folder is never created, so the write itself fails after a name has been chosen.
    const QString bad = QString::fromStdString((temp / "no such folder" / "x.png").string());
    // The second entry cancels the second save dialog, which is opened only to see which name it
    // suggests.
    prompts.fileNames = {bad, std::nullopt};
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnSaveImage();
    EXPECT_EQ(prompts.messages, QStringList{"保存できませんでした。"});
    EXPECT_EQ(saved.count(), 0);
    dialog->OnSaveImage();
    ASSERT_EQ(prompts.fileChoices.size(), 2u);
    EXPECT_EQ(prompts.fileChoices[1].initialName, bad) << "the failed path is offered again";
    // An answer is supplied because the question must still appear: a failed save does not count
    // as saving.
    prompts.answers = {CPrompts::CAnswer::Cancel};
    EXPECT_FALSE(dialog->ConfirmClose()) << "nothing was saved";
}

TEST_F(OutputTest, TheFirstSaveOffersTheFirstLineInTheFolderSavedInLastAndRemembersTheNewOne)
{
    std::filesystem::create_directories(temp / "before");
    std::filesystem::create_directories(temp / "chosen");
    ASSERT_TRUE(Set(store, kLastSaveFolder, (temp / "before").u16string()));
    // The suggested name comes from the first line only, with the outer spaces removed and the
    // slash, which cannot stand in a file name, replaced by an underscore. " 見出し/一 " becomes
    // 見出し_一.png.
    TypeText(QStringLiteral(" 見出し/一 \n二行目"));
    const QString chosen = QString::fromStdString((temp / "chosen" / "x.png").string());
    prompts.fileNames = {chosen, std::nullopt};
    dialog->OnSaveImage();
    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    EXPECT_EQ(prompts.fileChoices[0].initialName,
              QString::fromStdString((temp / "before").string()) + QStringLiteral("/見出し_一.png"));
    // What is stored is the folder of the chosen file, not its full path.
    EXPECT_EQ(QString::fromStdU16String(Get(store, kLastSaveFolder)),
              QString::fromStdString((temp / "chosen").string()));

    // The rest of the run offers the path chosen last; the next run starts in its folder.
    dialog->OnSaveImage();
    ASSERT_EQ(prompts.fileChoices.size(), 2u);
    EXPECT_EQ(prompts.fileChoices[1].initialName, chosen);
    // A second dialog on the same store stands for the next run. It knows nothing of the path
    // chosen in the first one, so only the stored folder can reach it. The list of names is used
    // up by then, so its save dialog is cancelled after the suggestion is recorded.
    CVitrelleFrameDialog nextRun(CEditorContext{&store, &prompts, &background});
    nextRun.InitDialog();
    qobject_cast<QPlainTextEdit*>(nextRun.Control(CFrameId::kText))->setPlainText(QStringLiteral("Next"));
    nextRun.OnSaveImage();
    ASSERT_EQ(prompts.fileChoices.size(), 3u);
    EXPECT_EQ(prompts.fileChoices[2].initialName,
              QString::fromStdString((temp / "chosen").string()) + QStringLiteral("/Next.png"));
}

TEST_F(OutputTest, AFailedWriteDoesNotBecomeTheFolderOfTheNextRun)
{
    TypeText(QStringLiteral("Fail"));
    prompts.fileNames = {QString::fromStdString((temp / "no such folder" / "x.png").string())};
    dialog->OnSaveImage();
    // Nothing was stored beforehand, so the mere presence of the key would show that the failed
    // path had been remembered.
    EXPECT_FALSE(Exists(store, kLastSaveFolder));
}

// Settings that give no image: no text, or a canvas too large to make (the engine's failed bitmap).
struct NoImageCase {
    const char* name;
    const char* text;
    // Kept as text because it is typed into the field key by key; it must also be a whole number
    // that std::stoi can read.
    const char* leftMargin;
};

class NoImage : public OutputTest, public ::testing::WithParamInterface<NoImageCase> {};

TEST_P(NoImage, SaveIsDisabledAndSaysSoWhenRunAnyway)
{
    TypeText(QString::fromUtf8(GetParam().text));
    QLineEdit* margin = Edit(CFrameId::kMarginLeft);
    // Selecting the old value first makes the typed digits replace it instead of being added to
    // it.
    margin->selectAll();
    QTest::keyClicks(margin, QString::fromLatin1(GetParam().leftMargin));
    // This makes sure the typed value reached the parameters. Without it, the oversized canvas
    // case would not show why there is no image.
    ASSERT_EQ(Params().marginLeft, std::stoi(GetParam().leftMargin));
    // The button follows the image once the render of the last edit is done.
    dialog->FinishRendering();

    EXPECT_FALSE(dialog->HasImage());
    EXPECT_FALSE(Button(CFrameId::kSaveImage)->isEnabled());
    // Calling the handler directly goes past the disabled button, so the handler has to check for
    // an image itself.
    dialog->OnSaveImage();
    EXPECT_EQ(prompts.messages, QStringList{"セーブする画像がありません。"});
    EXPECT_TRUE(prompts.fileChoices.empty()) << "no save dialog";
    EXPECT_TRUE(dialog->ConfirmClose()) << "nothing to lose";
    EXPECT_TRUE(prompts.questions.isEmpty());
    // A known text on the clipboard shows whether the copy command touched it.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    dialog->OnCommand(kCommandCopyImage);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept") << "nothing to copy";
}

// The first row has no text at all. The second has text, but a left margin of 40000 makes the
// canvas too large, so having text is not enough to have an image.
INSTANTIATE_TEST_SUITE_P(Table, NoImage,
                         ::testing::Values(NoImageCase{"NoText", "", "0"},
                                           NoImageCase{"CanvasTooLarge", "Big", "40000"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputTest, TheCopyOffersPngBytesAnImageAndTheTemporaryFile)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString path = CImageOutput::GetTempPngPath();
    ASSERT_FALSE(path.isEmpty());
    // The mask leaves only the read, write and execute bits for comparison. The folder must be
    // open to its owner alone, which is mode 0700.
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(path.toStdString()).parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    struct Case {
        const char* label;
        bool opaqueCanvas;
        int colorType;
    };
    // PNG colour type 2 is truecolour without alpha, so the opaque copy must leave the alpha
    // channel out. Going round twice also shows that the second copy overwrites the same temporary
    // file.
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
        // The bytes on the clipboard and the file are decoded separately, since a program that
        // pastes may take either.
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
    // Replacing the contents withdraws the file from the clipboard, and only then may the next
    // clean-up delete it.
    clipboard->setText(QStringLiteral("something else"));
    CImageOutput::CleanUpTempPng(clipboard);
    EXPECT_FALSE(QFile::exists(path));
}

// The @2x option, off at first: a save with it also writes the design at twice its size beside
// the file, in the same format; the option's state is kept for the next save and the next run.
TEST_F(OutputTest, TheAt2xOptionWritesTheCompanionAndIsRemembered)
{
    TypeText(QStringLiteral("Twice 二倍"));
    Type(CFrameId::kMarginLeft, QStringLiteral("3"));
    const auto path = [&](const char* name) { return QString::fromStdString((temp / name).string()); };
    prompts.fileNames = {path("plain.png"), path("pair.png"), path("pair.webp"), path("single.png")};
    // Two answers serve four saves. The first leaves the box off, the second turns it on, and the
    // last two saves have no answer and keep what they are offered. The boxes offered are
    // therefore off, off, on, on.
    prompts.optionAnswers = {false, true};
    for (int i = 0; i < 4; ++i)
        dialog->OnSaveImage();
    EXPECT_EQ(prompts.optionsOffered, (std::vector<bool>{false, false, true, true}));
    ASSERT_EQ(prompts.fileChoices.size(), 4u);
    EXPECT_FALSE(prompts.fileChoices[0].optionLabel.isEmpty());
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join(u'\n').toStdString();
    EXPECT_FALSE(std::filesystem::exists(temp / "plain@2x.png"));

    CVLRenderContext context;
    CVLParams params;
    params.CopyFrom(Params());
    // The expected companion is the same text and parameters rendered at scale 2. Comparing all
    // pixels with it rules out a companion made by enlarging the normal image.
    const auto expected = RenderScaled(context, u"Twice 二倍", params, 2.0f);
    ASSERT_TRUE(expected && expected->IsValid());
    const auto main = ReadPngFile((temp / "pair.png").string());
    const auto png = ReadPngFile((temp / "pair@2x.png").string());
    const auto webp = test::DecodeWebp(test::ReadFileBytes((temp / "pair@2x.webp").string()));
    ASSERT_TRUE(main && png && webp);
    EXPECT_EQ(main->pixels, Image()->StraightPixels());
    EXPECT_EQ(png->width, expected->Width());
    // The width is only required to be at least double, as the larger render need not come to
    // exactly twice the rounded width of the small one.
    EXPECT_GE(png->width, 2 * main->width);
    EXPECT_EQ(png->pixels, expected->StraightPixels());
    EXPECT_EQ(webp->width, expected->Width());
    EXPECT_EQ(webp->pixels, expected->StraightPixels());

    // The last save left the box checked: the file single@2x.png is written and the next run
    // offers the box checked.
    EXPECT_TRUE(std::filesystem::exists(temp / "single@2x.png"));
    EXPECT_EQ(Get(store, kSaveAt2x), 1);
    CVitrelleFrameDialog nextRun(CEditorContext{&store, &prompts, &background});
    nextRun.InitDialog();
    qobject_cast<QPlainTextEdit*>(nextRun.Control(CFrameId::kText))->setPlainText(QStringLiteral("Next"));
    prompts.fileNames = {path("next.png")};
    // This answer unchecks a box that was offered checked, so the test sees the stored option
    // change back to 0 and no companion written.
    prompts.optionAnswers = {false};
    nextRun.OnSaveImage();
    EXPECT_EQ(prompts.optionsOffered.back(), true);
    EXPECT_FALSE(std::filesystem::exists(temp / "next@2x.png"));
    EXPECT_EQ(Get(store, kSaveAt2x), 0);
}

// A companion that cannot be written is reported; the main file is saved all the same.
TEST_F(OutputTest, AFailedCompanionIsReportedAndTheMainFileKept)
{
    TypeText(QStringLiteral("Kept"));
    // A folder that already has the companion's name makes that one write fail, while the main
    // file beside it can still be written.
    std::filesystem::create_directories(temp / "kept@2x.png");
    prompts.fileNames = {QString::fromStdString((temp / "kept.png").string())};
    prompts.optionAnswers = {true};
    QSignalSpy saved(dialog.get(), &CVitrelleFrameDialog::imageSaved);
    dialog->OnSaveImage();
    EXPECT_EQ(prompts.messages, QStringList{"2倍の大きさの画像 kept@2x.png は保存できませんでした。"});
    // The signal reports the main file, so it is sent once even though the companion failed.
    EXPECT_EQ(saved.count(), 1);
    const auto png = ReadPngFile((temp / "kept.png").string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, Image()->StraightPixels());
    EXPECT_TRUE(std::filesystem::is_directory(temp / "kept@2x.png"));
}

}  // namespace
}  // namespace vitrelle::test
