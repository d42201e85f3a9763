// SPDX-License-Identifier: MIT
#include "color_dialog_layout.h"

#include "color_dialog_templates.h"
#include "color_picker_ctrl.h"
#include "dialog_builder.h"
#include "fixed_window_size.h"
#include "lightness_picker_ctrl.h"

#include <QRadioButton>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstddef>

namespace vitrelle {

namespace {

// The tables may overlap, and a control listed in several gets each change in turn: the opacity
// trackbar moves down and widens, and the browse button moves right and then up with the texture
// group.
constexpr int kMovedDown[] = {
    kIdOpacityLabel,   kIdOpacityTrackbar, kIdSample,
    kIdAlphaLabel,     kIdAlphaEdit,       kIdRedLabel,
    kIdRedEdit,        kIdGreenLabel,      kIdGreenEdit,
    kIdBlueLabel,      kIdBlueEdit,        kIdHueLabel,
    kIdHueEdit,        kIdSaturationLabel, kIdSaturationEdit,
    kIdLightnessLabel, kIdLightnessEdit,   kIdHexLabel,
    kIdHexEdit,        kIdSwapButton,      kIdGradientDetailsButton,
};
constexpr int kMovedRight[] = {kIdLightnessStrip, kIdBrowseButton, kIdLoadButton};
constexpr int kWidened[] = {kIdOpacityTrackbar, kIdTextureFileEdit};
constexpr int kTextureGroup[] = {kIdTextureFileLabel, kIdTextureFileEdit,  kIdBrowseButton,   kIdLoadButton,
                                 kIdTileRadio,        kIdWholeResizeRadio, kIdLineResizeRadio};

// Hands `change` a copy of each control's rectangle and writes the result back.
template <std::size_t N, class Change>
void ForEach(QWidget* dialog, const int (&ids)[N], Change change)
{
    for (int id : ids) {
        if (QWidget* control = FindControl(dialog, id)) {
            QRect rect = control->geometry();
            change(rect);
            control->setGeometry(rect);
        }
    }
}

}  // namespace

void LayOutColorDialog(QWidget* dialog)
{
    QWidget* area = FindControl(dialog, kIdHueSaturationArea);
    if (area == nullptr) {
        return;
    }
    // Both differences must be taken before the resize below. An area built at 200 x 200 gives 41
    // down and 40 right; an area taller than the target gives a negative value, which moves the
    // controls up.
    const int grownDown = CColorPickerCtrl::kAreaHeight - area->height();
    const int grownRight = CColorPickerCtrl::kAreaWidth - area->width();
    const int areaTop = area->y();
    area->resize(CColorPickerCtrl::kAreaWidth, CColorPickerCtrl::kAreaHeight);

    ForEach(dialog, kMovedDown, [&](QRect& r) { r.translate(0, grownDown); });
    // A width that shrinks or stays the same leaves the right-hand controls and the window width
    // alone.
    if (grownRight > 0) {
        ForEach(dialog, kMovedRight, [&](QRect& r) { r.translate(grownRight, 0); });
        // setRight keeps the left edge, so the control grows by exactly this amount.
        ForEach(dialog, kWidened, [&](QRect& r) { r.setRight(r.right() + grownRight); });
    }
    if (QWidget* strip = FindControl(dialog, kIdLightnessStrip)) {
        strip->resize(strip->width(), CLightnessPickerCtrl::kStripHeight);
    }

    QSize size = dialog->size();
    if (grownRight > 0) {
        size.rwidth() += grownRight;
    }
    if (QWidget* fileLabel = FindControl(dialog, kIdTextureFileLabel)) {
        // The texture controls are shown instead of the colour controls, in their place.
        const int formerTop = fileLabel->y();
        // One shift for the whole group keeps its inner arrangement. With the label at 300 and the
        // area at 40, everything moves up by 260.
        ForEach(dialog, kTextureGroup, [&](QRect& r) { r.translate(0, areaTop - formerTop); });
        // The window now ends where the texture group used to begin, plus the growth: 300 + 41 =
        // 341.
        size.setHeight(formerTop + grownDown);
    } else {
        size.rheight() += grownDown;
    }
    FixWindowSize(dialog, size);

    // The template's widths were measured for another font: a radio button whose text would be
    // clipped gets the width it needs, as far as the window reaches.
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        // At x = 150 in a window 240 wide, a button wanting 120 gets 90. Buttons are only ever
        // widened, not narrowed.
        const int needed = std::min(button->sizeHint().width(), size.width() - button->x());
        if (needed > button->width()) {
            button->resize(needed, button->height());
        }
    }
}

}  // namespace vitrelle
