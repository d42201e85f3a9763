#include "frame_dialog_output.h"

#include "commands.h"
#include "gfx/png_writer.h"
#include "image_output.h"
#include "io/output_file.h"
#include "prompts.h"
#include "vitrelle_frame_dialog.h"
#include "vl_ctrl.h"

#include <QAbstractButton>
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
            prompts->ShowMessage(&dialog_, QStringLiteral("セーブする画像がありません。"));
        return;
    }
    SaveImageAs(image);
}

bool CFrameDialogOutput::SaveImageAs(const std::shared_ptr<CVLBitmap>& image)
{
    CPrompts* prompts = dialog_.Context().prompts;
    if (prompts == nullptr)
        return false;
    const std::optional<QString> path = prompts->ChooseSaveFile(&dialog_, PngChoice(lastSavePath_));
    if (!path)
        return false;
    lastSavePath_ = *path;
    // Saved files are kept: they get the smaller encoding. The file is replaced in one step, so
    // a failed write leaves an older file of that name as it was.
    const auto png = EncodePng(*image, CVLPngColor::Rgba32, CVLPngOptions::Small());
    if (!png || !WriteOutputFile(path->toStdString(), *png).empty()) {
        prompts->ShowMessage(&dialog_, QStringLiteral("保存できませんでした。"));
        return false;
    }
    emit dialog_.imageSaved(*path);
    savedParams_ = std::make_unique<CVLParams>();
    savedParams_->CopyFrom(dialog_.Params());
    savedText_ = dialog_.Text();
    return true;
}

bool CFrameDialogOutput::ConfirmClose()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return true;
    if (dialog_.Text() == savedText_ && savedParams_ && savedParams_->IsSame(dialog_.Params()))
        return true;
    CPrompts* prompts = dialog_.Context().prompts;
    if (prompts == nullptr)
        return true;
    switch (prompts->Ask(&dialog_, QStringLiteral("ファイルに保存しますか？"), CPrompts::CQuestion::YesNoCancel)) {
        case CPrompts::CAnswer::No:
            return true;
        case CPrompts::CAnswer::Yes:
            return SaveImageAs(image);
        default:
            return false;
    }
}

void CFrameDialogOutput::CopyImageToClipboard()
{
    const std::shared_ptr<CVLBitmap> image = CurrentImage();
    if (!image)
        return;
    const CWaitCursor wait;
    CImageOutput::CopyImageToClipboard(image, QGuiApplication::clipboard());
}

}  // namespace vitrelle
