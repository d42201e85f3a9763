// SPDX-License-Identifier: MIT
#include "dialog_builder.h"
#include "frame_dialog_template.h"
#include "vitrelle_frame_dialog.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace vitrelle {
namespace {

// Ids for which Control() returns null are left out, so the map can be walked later with
// Control(it.key()) as long as none of those widgets has gone. QMap compares by content, which
// lets a whole layout be compared in one step.
QMap<int, QRect> GeometryOfAll(const CVitrelleFrameDialog& dialog)
{
    QMap<int, QRect> geometry;
    for (const CDialogControl& control : FrameDialogTemplate().controls) {
        if (const QWidget* widget = dialog.Control(control.id)) {
            geometry.insert(control.id, widget->geometry());
        }
    }
    return geometry;
}

// Each id in the group must have a widget, because the result of Control() is used without a
// check. An empty group gives INT_MAX.
int TopOf(const CVitrelleFrameDialog& dialog, std::span<const int> group)
{
    int top = INT_MAX;
    for (int id : group) {
        top = std::min(top, dialog.Control(id)->geometry().top());
    }
    return top;
}

int BottomOf(const CVitrelleFrameDialog& dialog, std::span<const int> group)
{
    int bottom = INT_MIN;
    for (int id : group) {
        const QRect place = dialog.Control(id)->geometry();
        // This is one past the last pixel row, unlike QRect::bottom(). A control at y 10 with
        // height 20 gives 30, not 29, so adding the group gap gives the top of the next group
        // directly.
        bottom = std::max(bottom, place.y() + place.height());
    }
    return bottom;
}

TEST(FrameDialogTemplate, TablesNameControlsOfTheTemplate)
{
    const CDialogTemplate& dialogTemplate = FrameDialogTemplate();
    EXPECT_EQ(dialogTemplate.width, 504);
    EXPECT_EQ(dialogTemplate.height, 404);
    EXPECT_EQ(dialogTemplate.controls.size(), 77u);
    QSet<int> ids;
    for (const CDialogControl& control : dialogTemplate.controls) {
        // The shared "no id" value is kept out of the duplicate check, so more than one control
        // may carry it.
        if (control.id != kNoControlId) {
            EXPECT_FALSE(ids.contains(control.id)) << control.id;
            ids.insert(control.id);
        }
    }
    // One flat list is enough here, because a repeated id does no harm in a lookup. An id missing
    // from the template would make Control() return null in the helpers above.
    std::vector<int> named(kBottomRow.begin(), kBottomRow.end());
    for (std::span<const int> group : kGroupTables) {
        named.insert(named.end(), group.begin(), group.end());
    }
    named.insert(named.end(), kSwatches.begin(), kSwatches.end());
    for (int id : named) {
        EXPECT_TRUE(ids.contains(id)) << id;
    }
}

// Each test gets a fresh dialog that is initialised, has its preview placed and stands at the size
// it had after InitDialog(). That size is kept in templateSize, so tests state their expectations
// as differences from it.
class FrameDialogLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A child of a shown window, as in the view: resizing it then resizes it at once.
        host.show();
        dialog.InitDialog();
        // The view gives the dialog its size after creation; the first resize places the preview.
        templateSize = dialog.size();
        // Resizing to the current size sends no resize event, so the dialog goes one pixel away
        // and back. It ends at its starting size, but with its resize handling run.
        dialog.resize(templateSize + QSize(1, 1));
        dialog.resize(templateSize);
    }

    // The host must be declared before the dialog. Members are destroyed in reverse order, so the
    // dialog leaves its parent first; the other way round, the host would delete a child that is
    // also a member here.
    QWidget host;
    CVitrelleFrameDialog dialog{CEditorContext{}, &host};
    QSize templateSize;
};

TEST_F(FrameDialogLayout, MeasuresThePlaceholderAndPutsThePreviewInItsPlace)
{
    const CDialogUnits& units = dialog.Units();
    // These numbers are dialog units, which ControlRect() turns into pixels. The placeholder
    // widget no longer exists after initialisation, so its place has to be worked out from the
    // template.
    const QRect placeholder = units.ControlRect(108, 16, 392, 360);
    // The gaps are the template's; the dialog may have grown wider than the template for the
    // quality list, and the preview with it.
    const QSize fromTemplate = units.MapDialogSize(504, 404);
    const int grown = templateSize.width() - fromTemplate.width();
    EXPECT_GE(grown, 0);
    EXPECT_EQ(templateSize.height(), fromTemplate.height());
    EXPECT_EQ(dialog.Control(CFrameId::kPreviewPlaceholder), nullptr);
    ASSERT_NE(dialog.Preview(), nullptr);
    EXPECT_EQ(dialog.Preview()->objectName(), QStringLiteral("9000"));
    EXPECT_EQ(dialog.Control(CFrameId::kPreview), dialog.Preview());
    EXPECT_EQ(dialog.PreviewLeft(), placeholder.x());
    EXPECT_EQ(dialog.PreviewTop(), placeholder.y());
    // In dialog units the right gap is 504 - 108 - 392 = 4 and the bottom gap 404 - 16 - 360 = 28.
    // The subtraction is done in pixels because each value is rounded when converted, and
    // converting the difference could come out a pixel off.
    EXPECT_EQ(dialog.PreviewRightGap(), fromTemplate.width() - placeholder.x() - placeholder.width());
    EXPECT_EQ(dialog.PreviewBottomGap(), fromTemplate.height() - placeholder.y() - placeholder.height());
    // Only the right edge moves by the extra width; the left, top and bottom edges stay those of
    // the placeholder.
    EXPECT_EQ(dialog.Preview()->geometry(), placeholder.adjusted(0, 0, grown, 0));
    EXPECT_EQ(dialog.GroupGap(), units.ToPixelsY(4));
    EXPECT_EQ(dialog.GroupTop(), units.ToPixelsY(192));
    // Swatches are square in real pixels, whatever the dialog units would make of their template
    // size.
    for (int id : kSwatches) {
        EXPECT_EQ(dialog.Control(id)->size(), QSize(32, 32)) << id;
    }
    auto* widths = qobject_cast<QComboBox*>(dialog.Control(CFrameId::kOutlineWidth));
    ASSERT_NE(widths, nullptr);
    ASSERT_EQ(widths->count(), 9);
    EXPECT_EQ(widths->itemText(8), QStringLiteral("2.5"));
}

TEST_F(FrameDialogLayout, TheQualityListShowsItsItemsFromItsTemplatePlace)
{
    const CDialogUnits& units = dialog.Units();
    auto* quality = qobject_cast<QComboBox*>(dialog.Control(CFrameId::kQuality));
    ASSERT_NE(quality, nullptr);
    const QRect place = units.ControlRect(476, 388, 24, 30);
    // Only the corner is compared, since the list may be wider than the 24 units the template
    // gives it.
    EXPECT_EQ(quality->pos(), place.topLeft());
    // Qt's measure of the width the longest item needs, in the box's own font (the dialog's).
    EXPECT_GE(quality->width(), quality->sizeHint().width());
    QStyleOptionComboBox option;
    option.initFrom(quality);
    option.frame = true;
    // The edit field is what the style leaves for text after the frame and the arrow. Measuring
    // each item against it catches a text that is cut off even though the box as a whole looks
    // wide enough.
    const QRect field =
        quality->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, quality);
    for (int i = 0; i < quality->count(); ++i) {
        EXPECT_GE(field.width(), quality->fontMetrics().horizontalAdvance(quality->itemText(i))) << i;
    }
    // The margin beside it is the template's, and the preview's right edge still lines up with it.
    const int margin = units.MapDialogSize(504, 404).width() - (place.x() + place.width());
    EXPECT_EQ(templateSize.width() - (quality->x() + quality->width()), margin);
    const QRect preview = dialog.Preview()->geometry();
    EXPECT_EQ(preview.x() + preview.width(), quality->x() + quality->width());
    // After widening, the list must still begin no further right than the end of its label.
    EXPECT_LE(quality->x(),
              dialog.Control(CFrameId::kQualityLabel)->x() + dialog.Control(CFrameId::kQualityLabel)->width())
        << "under its label";
}

TEST_F(FrameDialogLayout, EnlargingMovesPreviewAndBottomRowOnly)
{
    const QMap<int, QRect> before = GeometryOfAll(dialog);
    const QRect previewBefore = dialog.Preview()->geometry();
    dialog.resize(templateSize + QSize(100, 50));

    const QRect preview = dialog.Preview()->geometry();
    EXPECT_EQ(preview.topLeft(), previewBefore.topLeft());
    EXPECT_EQ(preview.width(), previewBefore.width() + 100);
    EXPECT_EQ(preview.height(), previewBefore.height() + 50);
    QSet<int> bottomRow(kBottomRow.begin(), kBottomRow.end());
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QRect now = dialog.Control(it.key())->geometry();
        // Only the added height reaches the bottom row: growing by 100 x 50 shifts it by (0, 50).
        // The other controls in the map must not move, and translated() keeps the size, so a
        // changed width or height fails too.
        const QPoint shift = bottomRow.contains(it.key()) ? QPoint(0, 50) : QPoint(0, 0);
        EXPECT_EQ(now, it.value().translated(shift)) << it.key();
    }
}

TEST_F(FrameDialogLayout, TooSmallAWindowGivesThePreviewNoSize)
{
    // The space left for the preview is -10 pixels wide and 5 pixels less the bottom gap high.
    // Both must come out as 0, not as negative sizes.
    dialog.resize(dialog.PreviewLeft() + dialog.PreviewRightGap() - 10, dialog.PreviewTop() + 5);
    EXPECT_EQ(dialog.Preview()->width(), 0);
    // The first bottom row gap belongs to this label and runs from the lower edge of the window to
    // the label's top.
    EXPECT_EQ(dialog.Preview()->height(), 0);
    // The bottom row moves up over the left column; nothing stops it.
    EXPECT_EQ(dialog.Control(CFrameId::kDirectionLabel)->y(), dialog.height() - dialog.BottomRowGaps().front());
}

TEST(FrameDialogBeforeInit, ResizingMovesNothing)
{
    QWidget host;
    CVitrelleFrameDialog dialog{CEditorContext{}, &host};
    // Showing the host makes the later resize take effect at once. On a hidden window the resize
    // event would be held back, and the test would pass without reaching the dialog's handling.
    host.show();
    const QMap<int, QRect> before = GeometryOfAll(dialog);
    dialog.resize(dialog.size() + QSize(100, 50));
    EXPECT_FALSE(dialog.IsLayoutReady());
    EXPECT_EQ(GeometryOfAll(dialog), before);
    EXPECT_EQ(dialog.Preview(), nullptr);
    EXPECT_NE(dialog.Control(CFrameId::kPreviewPlaceholder), nullptr);
}

TEST_F(FrameDialogLayout, PlainStyleStacksTheTextGroupWithItsTopmostMemberAtGroupTop)
{
    // StackGroup() takes y as the top of the group and moves it on to where the next group starts,
    // which is checked below as the group's bottom plus the gap.
    int y = dialog.GroupTop();
    dialog.StackGroup(kGroupText, y);
    const std::vector<QRect>& rects = dialog.GroupRects(kGroupText);
    for (std::size_t i = 0; i < kTextGroup.size(); ++i) {
        // GroupRects() holds one rectangle for each id, in the order of the group table, with y
        // counted from the topmost member. Adding the group top therefore gives the final place.
        EXPECT_EQ(dialog.Control(kTextGroup[i])->geometry(), rects[i].translated(0, dialog.GroupTop()))
            << kTextGroup[i];
    }
    EXPECT_EQ(TopOf(dialog, kTextGroup), dialog.GroupTop());
    EXPECT_EQ(y, BottomOf(dialog, kTextGroup) + dialog.GroupGap());
    // Sideways nothing moves, and the label stays within a pixel of its template place (the
    // squared swatch may reach a pixel above it, and it is the topmost member then).
    EXPECT_EQ(dialog.Control(CFrameId::kTextColourLabel)->x(), dialog.Units().ToPixelsX(4));
    EXPECT_NEAR(dialog.Control(CFrameId::kTextColourLabel)->y(), dialog.Units().ToPixelsY(192), 1);
}

TEST_F(FrameDialogLayout, ShadowStylesStackShadowGroupsBelowTheTextGroup)
{
    dialog.ShowGroup(kOutlineGroup, false);
    dialog.ShowGroup(kOutline2Group, false);
    // The same y runs through all three calls, so the order of the loop is the order of the groups
    // on screen.
    int y = dialog.GroupTop();
    for (CDecorationGroup group : {kGroupText, kGroupShadow, kGroupShadow2}) {
        dialog.StackGroup(group, y);
        dialog.ShowGroup(kGroupTables[group], true);
    }
    EXPECT_EQ(TopOf(dialog, kTextGroup), dialog.GroupTop());
    EXPECT_EQ(TopOf(dialog, kShadowGroup), BottomOf(dialog, kTextGroup) + dialog.GroupGap());
    EXPECT_EQ(TopOf(dialog, kShadow2Group), BottomOf(dialog, kShadowGroup) + dialog.GroupGap());
    // Each group keeps its own shape: the offsets inside it are those of the template.
    const std::vector<QRect>& shadow = dialog.GroupRects(kGroupShadow);
    for (std::size_t i = 0; i < kShadowGroup.size(); ++i) {
        // The top can be measured from the widgets because the smallest y among the captured
        // rectangles is 0.
        EXPECT_EQ(dialog.Control(kShadowGroup[i])->geometry(), shadow[i].translated(0, TopOf(dialog, kShadowGroup)));
    }
    for (int id : kOutlineGroup) {
        // isVisibleTo() asks whether the control would show if the dialog did, so the result does
        // not depend on the state of the windows above it. A hidden group must be disabled as
        // well.
        EXPECT_FALSE(dialog.Control(id)->isVisibleTo(&dialog)) << id;
        EXPECT_FALSE(dialog.Control(id)->isEnabled()) << id;
    }
    for (int id : kShadow2Group) {
        EXPECT_TRUE(dialog.Control(id)->isVisibleTo(&dialog)) << id;
        EXPECT_TRUE(dialog.Control(id)->isEnabled()) << id;
    }
}

TEST_F(FrameDialogLayout, CapturedRectanglesAreRelativeToTheTopmostMember)
{
    std::vector<QRect> rects;
    // The rectangles are taken from where the widgets stand now, and nothing has been stacked in
    // this test.
    dialog.CaptureGroupRects(kShadow2Group, rects);
    ASSERT_EQ(rects.size(), kShadow2Group.size());
    const int top = TopOf(dialog, kShadow2Group);
    int minTop = INT_MAX;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRect place = dialog.Control(kShadow2Group[i])->geometry();
        // Only y is made relative; x stays as it is in the dialog. Members at y 310 and 318 would
        // be stored with 0 and 8.
        EXPECT_EQ(rects[i], place.translated(0, -top));
        minTop = std::min(minTop, rects[i].top());
    }
    EXPECT_EQ(minTop, 0);
}

}  // namespace
}  // namespace vitrelle
