// Image output of the editing dialog: saving as PNG, the clipboard copy and the close question.
#include "vitrelle_frame_dialog.h"

#include "commands.h"
#include "gfx/png_writer.h"
#include "image_output.h"
#include "io/output_file.h"
#include "prompts.h"
#include "vl_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

namespace vitrelle {

namespace {

CFileChoice PngChoice(const QString& initialName)
{
    return CFileChoice{{{QStringLiteral("pngファイル(*.png)"), QStringLiteral("*.png")},
                        {QStringLiteral("すべてのファイル(*.*)"), QStringLiteral("*")}},
                       initialName,
                       QStringLiteral("png")};
}

// The wait cursor for as long as it lives.
class CWaitCursor {
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace

std::shared_ptr<CVLBitmap> CVitrelleFrameDialog::CurrentImage() const
{
    // A canvas too large to make leaves a failed bitmap in the preview: that is no image either.
    std::shared_ptr<CVLBitmap> image = previewCtrl_ != nullptr ? previewCtrl_->Image() : nullptr;
    return image && image->IsValid() ? image : nullptr;
}

void CVitrelleFrameDialog::OnCommand(int command)
{
    if (command == kCommandSaveAs)
        OnSaveImage();
    else if (command == kCommandCopyImage)
        CopyImageToClipboard();
}

void CVitrelleFrameDialog::OnSaveImage()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image) {
        if (context_.prompts != nullptr)
            context_.prompts->ShowMessage(this, QStringLiteral("セーブする画像がありません。"));
        return;
    }
    SaveImageAs(image);
}

bool CVitrelleFrameDialog::SaveImageAs(const std::shared_ptr<CVLBitmap>& image)
{
    if (context_.prompts == nullptr)
        return false;
    const std::optional<QString> path = context_.prompts->ChooseSaveFile(this, PngChoice(lastSavePath_));
    if (!path)
        return false;
    lastSavePath_ = *path;
    // Saved files are kept: they get the smaller encoding. The file is replaced in one step, so
    // a failed write leaves an older file of that name as it was.
    const auto png = EncodePng(*image, CVLPngColor::Rgba32, CVLPngOptions::Small());
    if (!png || !WriteOutputFile(path->toStdString(), *png).empty()) {
        context_.prompts->ShowMessage(this, QStringLiteral("保存できませんでした。"));
        return false;
    }
    emit imageSaved(*path);
    savedParams_ = std::make_unique<CVLParams>();
    savedParams_->CopyFrom(params_);
    savedText_ = Text();
    return true;
}

bool CVitrelleFrameDialog::ConfirmClose()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return true;
    if (Text() == savedText_ && savedParams_ && savedParams_->IsSame(params_))
        return true;
    if (context_.prompts == nullptr)
        return true;
    switch (context_.prompts->Ask(this, QStringLiteral("ファイルに保存しますか？"), CPrompts::CQuestion::YesNoCancel)) {
        case CPrompts::CAnswer::No:
            return true;
        case CPrompts::CAnswer::Yes:
            return SaveImageAs(image);
        default:
            return false;
    }
}

void CVitrelleFrameDialog::CopyImageToClipboard()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return;
    const CWaitCursor wait;
    CImageOutput::CopyImageToClipboard(image, QGuiApplication::clipboard());
}

}  // namespace vitrelle
