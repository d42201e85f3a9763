// SPDX-License-Identifier: MIT
#include "color_value_editor.h"

#include "color_dialog_templates.h"
#include "color_picker_ctrl.h"
#include "colour_model.h"
#include "dialog_builder.h"
#include "lightness_picker_ctrl.h"

#include <QEvent>
#include <QLineEdit>
#include <QSlider>
#include <QString>

namespace vitrelle {

namespace {

// Keeps one colour as A, R, G, B and H, L, S numbers and spreads each edit from one view to the
// others. A handler first takes the new value from its view, then derives the other colour model
// with TakeRgb or TakeHls, rewrites the dependent views and emits colorEdited. The model that was
// edited is kept as entered and not derived back. Text fields written by the editor itself are
// ignored through the updating count, while the trackbar's echo is stopped by comparing it with
// the held alpha.
std::u16string ToU16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

int ReadField(const QLineEdit* field, int limit)
{
    return ReadValueField(ToU16(field->text()), limit);
}

}  // namespace

// Raises the updating flag for one scope, so that the editor's own writes are not taken as edits.
class CColorValueEditor::CUpdating {
public:
    // A count and not a flag, so that the end of a nested scope leaves the outer one in force.
    explicit CUpdating(CColorValueEditor& editor) : editor_(editor) { ++editor_.updating_; }
    ~CUpdating() { --editor_.updating_; }
    // A copy would lower the count a second time without having raised it.
    CUpdating(const CUpdating&) = delete;
    CUpdating& operator=(const CUpdating&) = delete;

private:
    CColorValueEditor& editor_;
};

// The dialog's controls must exist before the editor is made, because they are looked up by ID
// only here. The dialog becomes the parent and so deletes the editor.
CColorValueEditor::CColorValueEditor(QWidget* dialog) : QObject(dialog)
{
    alphaField_ = FindControl<QLineEdit>(dialog, kIdAlphaEdit);
    redField_ = FindControl<QLineEdit>(dialog, kIdRedEdit);
    greenField_ = FindControl<QLineEdit>(dialog, kIdGreenEdit);
    blueField_ = FindControl<QLineEdit>(dialog, kIdBlueEdit);
    hueField_ = FindControl<QLineEdit>(dialog, kIdHueEdit);
    saturationField_ = FindControl<QLineEdit>(dialog, kIdSaturationEdit);
    lightnessField_ = FindControl<QLineEdit>(dialog, kIdLightnessEdit);
    hexField_ = FindControl<QLineEdit>(dialog, kIdHexEdit);
    trackbar_ = FindControl<QSlider>(dialog, kIdOpacityTrackbar);
    area_ = FindControl<CColorPickerCtrl>(dialog, kIdHueSaturationArea);
    strip_ = FindControl<CLightnessPickerCtrl>(dialog, kIdLightnessStrip);
    Q_ASSERT(alphaField_ && redField_ && greenField_ && blueField_ && hueField_ && saturationField_ &&
             lightnessField_ && hexField_ && trackbar_ && area_ && strip_);

    // Set before the connections, so that a position changed by the new range is not taken as an
    // edit.
    trackbar_->setRange(0, kChannelLimit);
    connect(trackbar_, &QSlider::valueChanged, this, &CColorValueEditor::OnTrackbarMoved);
    connect(area_, &CColorPickerCtrl::pickerChanged, this, &CColorValueEditor::OnAreaPicked);
    connect(strip_, &CLightnessPickerCtrl::pickerChanged, this, &CColorValueEditor::OnStripPicked);

    // textChanged also fires on setText, hence the check of the updating count. The event filter
    // is there for the moment the field loses focus.
    const auto onEdit = [this](QLineEdit* field, auto handler) {
        connect(field, &QLineEdit::textChanged, this, [this, handler] {
            if (!IsUpdating()) {
                handler();
            }
        });
        field->installEventFilter(this);
    };
    onEdit(alphaField_, [this] { OnAlphaEdited(); });
    // The handler gets the channel by reference, so one method serves red, green and blue; hue,
    // saturation and lightness share theirs in the same way, each with its own limit.
    onEdit(redField_, [this] { OnRgbEdited(r_, redField_); });
    onEdit(greenField_, [this] { OnRgbEdited(g_, greenField_); });
    onEdit(blueField_, [this] { OnRgbEdited(b_, blueField_); });
    onEdit(hueField_, [this] { OnHlsEdited(h_, hueField_, kHueLimit); });
    onEdit(saturationField_, [this] { OnHlsEdited(s_, saturationField_, kSaturationLimit); });
    onEdit(lightnessField_, [this] { OnHlsEdited(l_, lightnessField_, kLightnessLimit); });
    onEdit(hexField_, [this] { OnHexEdited(); });
}

// All values are set before any view is written. WriteTrackbar in particular relies on a_ being
// current, or the trackbar's change would be reported as an edit.
void CColorValueEditor::Show(ARGB color)
{
    a_ = AlphaOf(color);
    r_ = RedOf(color);
    g_ = GreenOf(color);
    b_ = BlueOf(color);
    TakeRgb();
    WriteArgbFields();
    WriteHlsFields();
    WriteHexField();
    WritePickers();
    WriteTrackbar();
}

ARGB CColorValueEditor::Color() const
{
    return MakeARGB(static_cast<std::uint8_t>(a_), static_cast<std::uint8_t>(r_), static_cast<std::uint8_t>(g_),
                    static_cast<std::uint8_t>(b_));
}

// The values were already taken at each keystroke, so only the text is rewritten from them, and no
// colorEdited follows.
bool CColorValueEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving a field shows what it holds: a typed 300 becomes 255, an empty field 0.
        if (watched == alphaField_) {
            WriteField(alphaField_, a_);
        } else if (watched == redField_) {
            WriteField(redField_, r_);
        } else if (watched == greenField_) {
            WriteField(greenField_, g_);
        } else if (watched == blueField_) {
            WriteField(blueField_, b_);
        } else if (watched == hueField_) {
            WriteField(hueField_, h_);
        } else if (watched == saturationField_) {
            WriteField(saturationField_, s_);
        } else if (watched == lightnessField_) {
            WriteField(lightnessField_, l_);
        } else if (watched == hexField_) {
            WriteHexField();
        }
    }
    // The base class returns false, so the field still handles its own focus change.
    return QObject::eventFilter(watched, event);
}

void CColorValueEditor::OnAreaPicked(int hue, int saturation)
{
    h_ = hue;
    s_ = saturation;
    // The area already holds the picked pair; only the strip has to be told.
    strip_->SetHueSaturation(h_, s_);
    OnPickedHls();
}

void CColorValueEditor::OnStripPicked(int lightness)
{
    l_ = lightness;
    OnPickedHls();
}

// The picked hue, lightness and saturation are not recomputed from the rounded RGB. At lightness 0
// the colour is black whatever the hue, yet the hue stays and returns when the lightness is
// raised.
void CColorValueEditor::OnPickedHls()
{
    WriteHlsFields();
    TakeHls();
    WriteArgbFields();
    WriteHexField();
    emit colorEdited();
}

void CColorValueEditor::OnAlphaEdited()
{
    a_ = ReadField(alphaField_, kChannelLimit);
    // Moving the trackbar calls OnTrackbarMoved at once; since a_ already has the new value, it
    // returns without a second colorEdited. The alpha field itself is left alone, so a typed 300
    // stays visible while a_ is 255.
    WriteTrackbar();
    WriteHexField();
    emit colorEdited();
}

// `channel` is r_, g_ or b_ itself. The RGB fields are not rewritten, because setText would
// disturb the one being typed in.
void CColorValueEditor::OnRgbEdited(int& channel, QLineEdit* field)
{
    channel = ReadField(field, kChannelLimit);
    TakeRgb();
    WriteHlsFields();
    WritePickers();
    // The seven values are complete here, but the hexadecimal text is still the old one: listeners
    // should read the values, not that field.
    emit colorEdited();
    WriteHexField();
}

// `value` is h_, s_ or l_ itself and stays as read, so typing a hue for a grey is not undone by a
// conversion back from RGB.
void CColorValueEditor::OnHlsEdited(int& value, QLineEdit* field, int limit)
{
    value = ReadField(field, limit);
    TakeHls();
    WriteArgbFields();
    WriteHexField();
    emit colorEdited();
    WritePickers();
}

void CColorValueEditor::OnHexEdited()
{
    const CArgbColor parsed = ParseColorHex(ToU16(hexField_->text()));
    a_ = parsed.a;
    r_ = parsed.r;
    g_ = parsed.g;
    b_ = parsed.b;
    WriteArgbFields();
    // Has to follow the assignment of a_, for the same reason as in Show.
    WriteTrackbar();
    // The text being typed stays as typed; leaving the field writes it in full.
    TakeRgb();
    WriteHlsFields();
    WritePickers();
    emit colorEdited();
}

void CColorValueEditor::OnTrackbarMoved(int position)
{
    // True when the editor itself set the trackbar, which must not count as an edit.
    if (position == a_) {
        return;
    }
    a_ = position;
    WriteField(alphaField_, a_);
    WriteHexField();
    emit colorEdited();
}

// Replaces all three values from RGB alone; a hue picked earlier is not remembered.
void CColorValueEditor::TakeRgb()
{
    const CHlsColor hls = RgbToHls(r_, g_, b_);
    h_ = hls.h;
    l_ = hls.l;
    s_ = hls.s;
}

void CColorValueEditor::TakeHls()
{
    const CRgbColor rgb = HlsToRgb(h_, l_, s_);
    r_ = rgb.r;
    g_ = rgb.g;
    b_ = rgb.b;
}

// setText notifies before it returns, so the guard has to live only as long as this call.
void CColorValueEditor::WriteField(QLineEdit* field, int value)
{
    const CUpdating updating(*this);
    field->setText(QString::number(value));
}

void CColorValueEditor::WriteArgbFields()
{
    WriteField(alphaField_, a_);
    WriteField(redField_, r_);
    WriteField(greenField_, g_);
    WriteField(blueField_, b_);
}

void CColorValueEditor::WriteHlsFields()
{
    WriteField(hueField_, h_);
    WriteField(lightnessField_, l_);
    WriteField(saturationField_, s_);
}

void CColorValueEditor::WriteHexField()
{
    const CUpdating updating(*this);
    const std::u16string text = FormatColorHex(a_, r_, g_, b_, transparencyAllowed_);
    hexField_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void CColorValueEditor::WritePickers()
{
    // The strip takes hue and saturation as well as its own lightness.
    area_->SetHueSaturation(h_, s_);
    strip_->SetHueSaturation(h_, s_);
    strip_->SetLightness(l_);
}

void CColorValueEditor::WriteTrackbar()
{
    // Needs no CUpdating, since OnTrackbarMoved does not look at the count.
    trackbar_->setValue(a_);
}

}  // namespace vitrelle
