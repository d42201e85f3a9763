// SPDX-License-Identifier: MIT
#include "colour/brush_color_dialog_fixture.h"

#include "color_dialog_templates.h"
#include "dialog_units.h"
#include "x_select_color_dialog.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace vitrelle::test {
namespace {

// The pixel layout the dialogs must have: the template's rectangles, moved by what the area grew.
class ColourDialogLayout {
public:
    // The units come from the template's own dialog font, and both members are ready before the
    // body runs, because Rect() needs them to measure the area.
    explicit ColourDialogLayout(const CDialogTemplate& dialogTemplate)
        : units_(CDialogUnits::FromFont(CDialogBuilder::DialogFont(dialogTemplate))), template_(dialogTemplate)
    {
        const QRect area = Rect(kIdHueSaturationArea);
        // The area must end up 240 by 241 pixels, and these are the differences from its template
        // size. A template area of 230 by 200 gives right 10 and down 41. A width of 260 gives
        // right 0, not -20, while down has no such limit and may be negative.
        down = 241 - area.height();
        right = std::max(0, 240 - area.width());
    }

    // Converts the first control with this id from dialog units to pixels. An unknown id gives a
    // null rectangle at 0, 0, so a wrong id shows up as a wrong position in the caller's check,
    // not as an error here.
    QRect Rect(int id) const
    {
        for (const CDialogControl& control : template_.controls) {
            if (control.id == id) {
                return units_.ControlRect(control.x, control.y, control.w, control.h);
            }
        }
        return {};
    }
    // The size before any growth; callers add right and down themselves.
    QSize Size() const { return units_.MapDialogSize(template_.width, template_.height); }

    int down = 0;
    int right = 0;

private:
    CDialogUnits units_;
    // Held by reference, so the template must outlive the layout. The tests pass constants.
    const CDialogTemplate& template_;
};

// Takes a plain QWidget so that both dialogs share the same rules: the strip moves right, the
// controls below the area move down, and the opacity trackbar gets wider.
void ExpectColourControlsPlaced(QWidget* dialog, const ColourDialogLayout& layout)
{
    const QRect area = layout.Rect(kIdHueSaturationArea);
    // The top left corner stays where the template has it, and only the size is forced.
    EXPECT_EQ(FindControl(dialog, kIdHueSaturationArea)->geometry(), QRect(area.topLeft(), QSize(240, 241)));
    const QWidget* strip = FindControl(dialog, kIdLightnessStrip);
    EXPECT_EQ(strip->pos(), layout.Rect(kIdLightnessStrip).topLeft() + QPoint(layout.right, 0));
    EXPECT_EQ(strip->height(), 241);
    for (int id : {kIdSample, kIdAlphaEdit, kIdRedLabel, kIdLightnessEdit, kIdHexEdit, kIdOpacityLabel}) {
        EXPECT_EQ(FindControl(dialog, id)->pos(), layout.Rect(id).topLeft() + QPoint(0, layout.down)) << id;
    }
    const QWidget* trackbar = FindControl(dialog, kIdOpacityTrackbar);
    EXPECT_EQ(trackbar->width(), layout.Rect(kIdOpacityTrackbar).width() + layout.right);
    // The sample sits below the area, clear of it.
    EXPECT_GT(FindControl(dialog, kIdSample)->y(), area.top() + 241);
}

TEST_F(BrushColorDialogTest, LayoutFitsTheAreaAndPutsTheTextureControlsInPlaceOfTheColours)
{
    const ColourDialogLayout layout(kBrushColorDialogTemplate);
    Open(params.textFill);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("324"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("文字の色"));
    ExpectColourControlsPlaced(dialog, layout);

    // The texture controls all rise by one distance, which keeps their spacing. With the label at
    // 300 and the area at 20 the lift is 280, so a radio button at 330 lands at 50.
    const int lift = layout.Rect(kIdTextureFileLabel).top() - layout.Rect(kIdHueSaturationArea).top();
    EXPECT_EQ(FindControl(dialog, kIdTextureFileLabel)->y(), layout.Rect(kIdHueSaturationArea).top());
    EXPECT_EQ(FindControl(dialog, kIdTileRadio)->pos(), layout.Rect(kIdTileRadio).topLeft() - QPoint(0, lift));
    EXPECT_EQ(FindControl(dialog, kIdLoadButton)->pos(),
              layout.Rect(kIdLoadButton).topLeft() + QPoint(layout.right, -lift));
    // The height is counted from the template top of the texture label, not from layout.Size(),
    // because the texture rows no longer take up room below the colours. A label at 300 with down
    // 41 gives 341.
    EXPECT_EQ(dialog->size(),
              QSize(layout.Size().width() + layout.right, layout.Rect(kIdTextureFileLabel).top() + layout.down));
    // Every colour control ends inside the window.
    EXPECT_LE(FindControl(dialog, kIdHexEdit)->geometry().bottom(), dialog->height());
}

// The dialog is never shown here, so title, positions and size must be right as soon as the
// constructor returns.
TEST(PlainColorDialogLayout, FitsTheAreaAndGrowsTheWindowByWhatTheAreaGrew)
{
    const ColourDialogLayout layout(kPlainColorDialogTemplate);
    CXSelectColorDialog dialog(QStringLiteral("輪郭2の色"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("323"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("輪郭2の色"));
    ExpectColourControlsPlaced(&dialog, layout);
    EXPECT_EQ(dialog.size(), layout.Size() + QSize(layout.right, layout.down));
    // These controls belong to the brush dialog; FindControl must give null for each.
    for (int id : {kIdFillTypeCombo, kIdGradientColorCombo, kIdSwapButton, kIdTextureFileEdit, kIdLoadButton}) {
        EXPECT_EQ(FindControl(&dialog, id), nullptr) << id;
    }
}

// Pictures of both dialogs for a person to look at, in the build folder.
TEST_F(BrushColorDialogTest, ScreenshotsOfBothDialogs)
{
    const QString folder = QStringLiteral(VITRELLE_TEST_OUTPUT_DIR);
    const QString texture = QString::fromStdString(
        WriteTwoColourPng(folder.toStdString() + "/texture.png", {16, 16}, 0xFFE0A020, 0xFF2060C0).string());
    struct Shot {
        const char* file;
        std::int32_t fillType;
        bool alphaAllowed;
    };
    for (const Shot& shot : {Shot{"brush-colour-solid.png", CVLBrushInfo::kSolid, true},
                             Shot{"brush-colour-gradient.png", CVLBrushInfo::kGradient, false},
                             Shot{"brush-colour-texture.png", CVLBrushInfo::kTexture, true}}) {
        // A fresh record for each shot, so no fill settings carry over. The dialog is closed and
        // deleted at the end of the pass, before the record goes out of scope.
        CVLParams record;
        CVLBrushInfo& fill = record.shadowFill;
        fill.alphaAllowed = shot.alphaAllowed;
        fill.color = 0xA0E04080;
        if (shot.fillType == CVLBrushInfo::kTexture) {
            // The cast is needed because utf16() returns unsigned shorts. The string copies the
            // characters, with the length taken from size().
            fill.SetTexture(std::u16string(reinterpret_cast<const char16_t*>(texture.utf16()), texture.size()));
        } else {
            fill.fillType = shot.fillType;
        }
        Open(fill, QStringLiteral("影の色"));
        dialog->MakeCheckerBrush(0xFFFFFFFF, 0xFFCCCCCC);
        const QPixmap picture = dialog->grab();
        // A pixmap's size is in device pixels, so this holds at a device pixel ratio of 1.
        EXPECT_EQ(picture.size(), dialog->size());
        EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QLatin1String(shot.file)));
        dialog->close();
        // No event loop runs between shots, so the deletion has to be carried out by hand.
        RunDeferredDeletes();
    }

    CXSelectColorDialog plain(QStringLiteral("輪郭の色"));
    plain.SetTransparencyAllowed(false);
    plain.SetColor(0xFF3070B0);
    plain.show();
    const QPixmap picture = plain.grab();
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/plain-colour.png")));
}

}  // namespace
}  // namespace vitrelle::test
