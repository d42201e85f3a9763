// SPDX-License-Identifier: MIT
#include "frame_dialog_output.h"

#include "commands.h"
#include "encode_png.h"
#include "image_encode.h"
#include "image_output.h"
#include "io/output_file.h"
#include "prompts.h"
#include "render.h"
#include "save_location.h"
#include "settings_keys.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace vitrelle {

namespace {

// The formats a saved image can have; the chosen name's extension decides which is written.
CFileChoice ImageChoice(const QString& initialName)
{
    // Turns the preview's image into a file or a clipboard picture and decides whether the window
    // may close. Saving, copying and the closing question start at CurrentImage, which yields null
    // when there is nothing usable. SaveImageAs takes the path and format from the user, encodes,
    // writes, and after a successful write copies the text and record; ConfirmClose compares the
    // dialog with that copy. The optional double-size companion is rendered anew from the dialog's
    // text and record, and its failure does not undo the main save.
    return CFileChoice{
        {{QCoreApplication::translate("CVitrelleFrameDialog", "pngファイル(*.png)"), QStringLiteral("*.png")},
         {QCoreApplication::translate("CVitrelleFrameDialog", "webpファイル(*.webp)"), QStringLiteral("*.webp")},
         {QCoreApplication::translate("CVitrelleFrameDialog", "jpegファイル(*.jpg;*.jpeg)"),
          QStringLiteral("*.jpg *.jpeg")},
         {QCoreApplication::translate("CVitrelleFrameDialog", "すべてのファイル(*.*)"), QStringLiteral("*")}},
        initialName,
        QStringLiteral("png")};
}

// The colour a transparent image is laid on for JPEG, which holds no alpha.
constexpr std::uint32_t kJpegBackground = 0xFFFFFFFF;

// The wait cursor for as long as it lives.
class CWaitCursor {
public:
    // Override cursors form a stack, so the one set here has to be restored exactly once, on early
    // returns too.
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take off one it never set.
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace

CFrameDialogOutput::CFrameDialogOutput(CVitrelleFrameDialog& dialog) : dialog_(dialog) {}

CFrameDialogOutput::~CFrameDialogOutput() = default;

void CFrameDialogOutput::Connect()
{
    if (auto* save = qobject_cast<QAbstractButton*>(dialog_.Control(CFrameId::kSaveImage)))
        QObject::connect(save, &QAbstractButton::clicked, &dialog_, [this] { OnSaveImage(); });
}

std::shared_ptr<CVLBitmap> CFrameDialogOutput::CurrentImage() const
{
    // Never an image of earlier settings: a render still outstanding is finished first.
    dialog_.FinishRendering();
    // A canvas too large to make leaves a failed bitmap in the preview: that is no image either.
    const CVLCtrl* preview = dialog_.PreviewControl();
    // The shared pointer keeps this bitmap alive while prompts are open, even if the preview moves
    // on to another.
    std::shared_ptr<CVLBitmap> image = preview != nullptr ? preview->Image() : nullptr;
    return image && image->IsValid() ? image : nullptr;
}

void CFrameDialogOutput::OnCommand(int command)
{
    if (command == kCommandSaveAs)
        OnSaveImage();
    else if (command == kCommandCopyImage)
        CopyImageToClipboard();
}

void CFrameDialogOutput::OnSaveImage()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image) {
        if (CPrompts* prompts = dialog_.Context().prompts)
            prompts->ShowMessage(&dialog_,
                                 QCoreApplication::translate("CVitrelleFrameDialog", "セーブする画像がありません。"));
        return;
    }
    SaveImageAs(image);
}

// True means the main file was written. Cancelling, having no prompts, a refused extension and a
// failed write all give false, which ConfirmClose passes on so that the window stays open.
bool CFrameDialogOutput::SaveImageAs(const std::shared_ptr<CVLBitmap>& image)
{
    CPrompts* prompts = dialog_.Context().prompts;
    if (prompts == nullptr)
        return false;
    CSettingsStore* store = dialog_.Context().store;
    bool at2x = store != nullptr && Get(*store, kSaveAt2x) != 0;
    CFileChoice choice = ImageChoice(InitialSavePath());
    choice.optionLabel = QCoreApplication::translate("CVitrelleFrameDialog", "2倍の大きさの画像も保存する(名前@2x)");
    // The prompt gets a pointer to this local, so the pointer is good only until this function
    // returns; the user's answer is read from at2x after ChooseSaveFile.
    choice.option = &at2x;
    const std::optional<QString> path = prompts->ChooseSaveFile(&dialog_, choice);
    if (!path)
        return false;
    // Stored only once a path was chosen; cancelling leaves the setting alone.
    if (store != nullptr)
        Set(*store, kSaveAt2x, at2x ? 1 : 0);
    // Kept even if the save fails further on, so after a refused extension the next attempt offers
    // this name again for correction.
    lastSavePath_ = *path;
    const std::string file = path->toStdString();
    // A name without an extension gets PNG, as before; another extension is never written as PNG.
    const std::optional<CVLImageFormat> format =
        HasFileExtension(file) ? ImageFormatOfPath(file) : std::optional(CVLImageFormat::Png);
    if (!format) {
        prompts->ShowMessage(&dialog_,
                             QCoreApplication::translate("CVitrelleFrameDialog",
                                                         "保存できるのは png、webp、jpg、jpeg の画像だけです。"
                                                         "ファイル名の拡張子をどれかにしてください。"));
        return false;
    }
    // Saved files are kept: they get the smaller encoding. JPEG holds no alpha: the user decides
    // whether a transparent image is laid on white.
    CVLEncodeOptions options;
    options.format = *format;
    options.smallPng = true;
    // Asked before encoding, so a No leaves the disk untouched. An opaque image needs no question,
    // and the companion reuses the answer through options.
    if (*format == CVLImageFormat::Jpeg && !image->IsFullyOpaque()) {
        if (prompts->Ask(
                &dialog_,
                QCoreApplication::translate("CVitrelleFrameDialog",
                                            "JPEGには透明な部分を保存できません。透明な部分を白で塗って保存しますか？"),
                CPrompts::CQuestion::YesNo) != CPrompts::CAnswer::Yes)
            return false;
        options.flatten = kJpegBackground;
    }
    // The file is replaced in one step, so a failed write leaves an older file of that name as it was.
    const CVLEncoded encoded = EncodeImage(*image, options);
    if (encoded.status == CVLEncodeStatus::TooLarge) {
        prompts->ShowMessage(&dialog_,
                             QCoreApplication::translate("CVitrelleFrameDialog",
                                                         "webpの画像は縦横%1ピクセルまでです。pngで保存してください。")
                                 .arg(kMaxWebpSide));
        return false;
    }
    if (encoded.status == CVLEncodeStatus::MissingLibrary) {
        prompts->ShowMessage(
            &dialog_,
            QCoreApplication::translate("CVitrelleFrameDialog",
                                        "%1の画像を書き出すライブラリを読み込めません（%2）。pngで保存してください。")
                .arg(QString::fromStdString(ImageFormatName(options.format)), QString::fromStdString(encoded.library)));
        return false;
    }
    // An empty result from WriteOutputFile means success. The encode status is tested first, so a
    // failed encode never reaches the file.
    if (!encoded.Ok() || !WriteOutputFile(file, encoded.bytes).empty()) {
        prompts->ShowMessage(&dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "保存できませんでした。"));
        return false;
    }
    if (store != nullptr)
        Set(*store, kLastSaveFolder, QFileInfo(*path).absolutePath().toStdU16String());
    // The main file stays whatever becomes of its companion.
    if (at2x && !SaveCompanion(CSaveLocation::CompanionFileName(*path), options))
        prompts->ShowMessage(&dialog_, QCoreApplication::translate("CVitrelleFrameDialog",
                                                                   "2倍の大きさの画像 %1 は保存できませんでした。")
                                           .arg(QFileInfo(CSaveLocation::CompanionFileName(*path)).fileName()));
    emit dialog_.imageSaved(*path);
    // A copy of its own, since the dialog's record can change with later edits while this must
    // stay as saved.
    savedParams_ = std::make_unique<CVLParams>();
    savedParams_->CopyFrom(dialog_.Params());
    savedText_ = dialog_.Text();
    return true;
}

bool CFrameDialogOutput::SaveCompanion(const QString& path, const CVLEncodeOptions& options)
{
    // Declared first and so destroyed last: the wait cursor covers rendering, encoding and
    // writing.
    const CWaitCursor wait;
    // Rendering gets its own context and a copy of the record, apart from those the dialog uses.
    CVLRenderContext context;
    CVLParams params;
    params.CopyFrom(dialog_.Params());
    const std::shared_ptr<CVLBitmap> image = RenderScaled(context, dialog_.Text(), params, 2.0f);
    if (!image || !image->IsValid())
        return false;
    const CVLEncoded encoded = EncodeImage(*image, options);
    return encoded.Ok() && WriteOutputFile(path.toStdString(), encoded.bytes).empty();
}

QString CFrameDialogOutput::InitialSavePath() const
{
    // The path chosen in this run wins over the stored folder, which SaveImageAs changes only
    // after a successful write.
    if (!lastSavePath_.isEmpty())
        return lastSavePath_;
    const CSettingsStore* store = dialog_.Context().store;
    const QString lastFolder = store != nullptr ? QString::fromStdU16String(Get(*store, kLastSaveFolder)) : QString();
    const QString folder = CSaveLocation::StartFolder(lastFolder);
    const QString name = CSaveLocation::SuggestedFileName(QString::fromStdU16String(dialog_.Text()));
    // An empty folder leaves just the name; otherwise /tmp/out and title.png give
    // /tmp/out/title.png.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

bool CFrameDialogOutput::ConfirmClose()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return true;
    // Matching text alone is not enough: savedText_ starts empty, so an empty text would match it
    // before the first save. savedParams_ is null until then, which makes the question appear.
    if (dialog_.Text() == savedText_ && savedParams_ && savedParams_->IsSame(dialog_.Params()))
        return true;
    CPrompts* prompts = dialog_.Context().prompts;
    // Without a way to ask, closing is allowed.
    if (prompts == nullptr)
        return true;
    switch (prompts->Ask(&dialog_, QCoreApplication::translate("CVitrelleFrameDialog", "ファイルに保存しますか？"),
                         CPrompts::CQuestion::YesNoCancel)) {
        case CPrompts::CAnswer::No:
            return true;
        case CPrompts::CAnswer::Yes:
            return SaveImageAs(image);
        // Cancel, like any answer that is neither yes nor no, keeps the window open.
        default:
            return false;
    }
}

// Does nothing when there is no image, where saving shows a message. Copying does not count as
// saving, so ConfirmClose still asks afterwards about unsaved changes.
void CFrameDialogOutput::CopyImageToClipboard()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return;
    const CWaitCursor wait;
    CImageOutput::CopyImageToClipboard(image, QGuiApplication::clipboard());
}

}  // namespace vitrelle
