// SPDX-License-Identifier: MIT
#pragma once

#include "colour_value.h"

#include <QObject>

class QLineEdit;
class QSlider;
class QWidget;

namespace vitrelle {

class CColorPickerCtrl;
class CLightnessPickerCtrl;

// The colour controls both colour dialogs share, kept in step with each other: the value fields
// A, R, G, B, H, S, L, the hexadecimal field, the opacity trackbar, the hue/saturation area and
// the lightness strip. It holds the seven values; the dialog decides what a changed colour means.
class CColorValueEditor : public QObject {
    Q_OBJECT

public:
    // Binds to the controls of `dialog` by their IDs and sets the trackbar's range to 0 … 255.
    explicit CColorValueEditor(QWidget* dialog);

    // Every view shows `color`; nothing is reported.
    void Show(ARGB color);
    // A, R, G and B as held, alpha included whatever the transparency flag says.
    ARGB Color() const;
    int Alpha() const { return a_; }
    int Red() const { return r_; }
    int Green() const { return g_; }
    int Blue() const { return b_; }
    int Hue() const { return h_; }
    int Saturation() const { return s_; }
    int Lightness() const { return l_; }

    // Whether the hexadecimal field shows alpha (when it is not 255). The field is written anew
    // the next time the colour is shown or edited.
    void SetTransparencyAllowed(bool allowed) { transparencyAllowed_ = allowed; }
    bool IsTransparencyAllowed() const { return transparencyAllowed_; }

    // True while the editor writes its own fields, whose change notifications it then ignores.
    bool IsUpdating() const { return updating_ > 0; }

signals:
    // The user changed the colour in one of the views; the values hold the new colour.
    void colorEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CUpdating;

    void OnAreaPicked(int hue, int saturation);
    void OnStripPicked(int lightness);
    void OnPickedHls();
    void OnAlphaEdited();
    void OnRgbEdited(int& channel, QLineEdit* field);
    void OnHlsEdited(int& value, QLineEdit* field, int limit);
    void OnHexEdited();
    void OnTrackbarMoved(int position);

    void TakeRgb();
    void TakeHls();
    void WriteField(QLineEdit* field, int value);
    void WriteArgbFields();
    void WriteHlsFields();
    void WriteHexField();
    void WritePickers();
    void WriteTrackbar();

    QLineEdit* alphaField_ = nullptr;
    QLineEdit* redField_ = nullptr;
    QLineEdit* greenField_ = nullptr;
    QLineEdit* blueField_ = nullptr;
    QLineEdit* hueField_ = nullptr;
    QLineEdit* saturationField_ = nullptr;
    QLineEdit* lightnessField_ = nullptr;
    QLineEdit* hexField_ = nullptr;
    QSlider* trackbar_ = nullptr;
    CColorPickerCtrl* area_ = nullptr;
    CLightnessPickerCtrl* strip_ = nullptr;

    int h_ = 0;
    int s_ = 0;
    int l_ = 0;
    int a_ = 0;
    int r_ = 0;
    int g_ = 0;
    int b_ = 0;
    bool transparencyAllowed_ = true;
    int updating_ = 0;
};

}  // namespace vitrelle
