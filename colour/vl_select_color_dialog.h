// SPDX-License-Identifier: MIT
#pragma once

#include "color_dialog_base.h"
#include "prompts.h"

#include <QPointer>

#include <vector>

class QComboBox;
class QLineEdit;

namespace vitrelle {

class CVLBrushInfo;
class CVLColorSampleCtrl;
class CGradientStopsEditor;

// The brush colour dialog (324): edits one fill of the host's record in place, its kind, its
// colour or gradient colours with opacity (angle, span and stops in a small window of their own), or its texture
// picture and fit, and tells the host after every change so that it renders again.
class CVLSelectColorDialog : public CColorDialogBase {
    Q_OBJECT

public:
    static constexpr const char* kLoadFailedMessage =
        QT_TRANSLATE_NOOP("CColorDialog", "画像ファイルをロードできません。");

    // `fill` is the host's and must outlive the dialog; `prompts` answer the file chooser and carry
    // the load failure message. The window is a tool window of `parent`.
    CVLSelectColorDialog(const QString& title, CVLBrushInfo* fill, CPrompts* prompts, QWidget* parent = nullptr);

    CVLBrushInfo* Fill() const { return fill_; }
    CVLColorSampleCtrl* Sample() const;
    // Which gradient stop's colour the fields show: 0 for the first, up to the last stop.
    int ColorIndex() const { return colorIndex_; }
    // Opens (or raises) the gradient's angle, span and stops editor ("詳細..."); null while closed.
    void OpenStopsEditor();
    CGradientStopsEditor* StopsEditor() const;
    bool IsTransparencyAllowed() const { return transparencyAllowed_; }

    // After the host changed the fill behind the dialog's back: takes its transparency flag and
    // kind and shows it again, without reporting anything.
    void SyncFromBrush();
    // Shows the controls that the selected kind, the transparency flag and the fill's lines allow.
    void UpdateVisibility();
    // Writes the fields from the fill, by the kind selected in the kind combo box.
    void RefreshFromBrush();
    // Stores the edited colour into the fill by the fill's kind, then reports the change.
    void ApplyToBrush();

    // The filter of the texture file chooser: pictures first, then every file.
    static std::vector<CFileFilter> TextureFileFilters();

signals:
    // The fill changed; the host renders again before the dialog goes on.
    void brushChanged();

private:
    void NotifyChanged();
    void OnFillTypeChosen(int index);
    void OnGradientColorChosen(int index);
    void OnSwap();
    // The stop chooser lists one colour per stop, the edited one selected.
    void RebuildStopCombo();
    void OnGradientEdited(int stop);
    void OnStopSelected(int stop);
    void OnBrowse();
    void OnLoad();
    void OnFitClicked();

    CVLBrushInfo* fill_ = nullptr;
    CPrompts* prompts_ = nullptr;
    int colorIndex_ = 0;
    bool transparencyAllowed_ = false;
    QComboBox* fillTypeCombo_ = nullptr;
    QComboBox* gradientCombo_ = nullptr;
    QLineEdit* fileField_ = nullptr;
    QPointer<CGradientStopsEditor> stopsEditor_;
};

}  // namespace vitrelle
