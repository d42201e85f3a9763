// SPDX-License-Identifier: MIT
#include "colour/brush_color_dialog_fixture.h"

#include "bitmap_holder.h"
#include "color_dialog_templates.h"
#include "vl_color_sample_ctrl.h"

#include <QLineEdit>
#include <QRadioButton>

#include <fstream>
#include <ostream>

namespace vitrelle::test {
namespace {

// Checks the dialog's texture side: choosing and loading a picture, failed loads, the fit modes,
// and going back to a solid fill. The tests write small two-colour pictures into the fixture's
// temporary folder and load them through SetTexture or the dialog's own buttons. Chooser answers
// are queued in the scripted prompts, which also record the choices offered and the messages
// shown. The two colours are opaque and distinct, so one sampled pixel tells which half of a tile
// it came from.
constexpr QRgb kLeft = 0xFFE01010;
constexpr QRgb kRight = 0xFF1010E0;

class BrushTextureTest : public BrushColorDialogTest {
protected:
    // Returns the path of a freshly written picture. At the default 8 by 8 size each colour fills
    // four columns.
    QString Picture(const char* name, QSize size = {8, 8})
    {
        return QString::fromStdString(WriteTwoColourPng(folder / name, size, kLeft, kRight).string());
    }

    // Passes the length explicitly, so the copy does not depend on finding a terminator.
    static std::u16string U16(const QString& text)
    {
        return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    }

    // Setting the text alone loads nothing; the attempt comes with the click. Two calls with bad
    // names therefore give exactly two messages.
    void LoadWithButton(const QString& path)
    {
        FindControl<QLineEdit>(dialog, kIdTextureFileEdit)->setText(path);
        QTest::mouseClick(FindControl(dialog, kIdLoadButton), Qt::LeftButton);
    }
};

// Choosing the texture kind switches the page at once, but the fill stays solid until a picture
// has loaded. That makes two reports: one for the switch and one for the load.
TEST_F(BrushTextureTest, ThePictureChooserOffersPicturesThenEveryFileAndLoadsTheChoice)
{
    params.textFill.alphaAllowed = 0;
    Open(params.textFill);
    Choose(dialog, kIdFillTypeCombo, 2);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kSolid) << "no file yet: the fill stays solid";
    EXPECT_TRUE(prompts.messages.isEmpty()) << "switching kind shows no message";
    EXPECT_TRUE(Shown(kIdLoadButton));
    EXPECT_FALSE(Shown(kIdHueSaturationArea));

    const QString path = Picture("tile.png");
    FindControl<QLineEdit>(dialog, kIdTextureFileEdit)->setText(QStringLiteral("start.png"));
    // The answer has to be queued before the click, because the scripted chooser replies during
    // it.
    prompts.fileNames.push_back(path);
    QTest::mouseClick(FindControl(dialog, kIdBrowseButton), Qt::LeftButton);

    ASSERT_EQ(prompts.fileChoices.size(), 1u);
    const CFileChoice& choice = prompts.fileChoices.front();
    EXPECT_EQ(choice.initialName, QStringLiteral("start.png"));
    ASSERT_EQ(choice.filters.size(), 2u);
    EXPECT_EQ(choice.filters[0].description,
              QStringLiteral("画像ファイル(*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tiff;*.exif)"));
    EXPECT_EQ(choice.filters[0].patterns, QStringLiteral("*.png *.jpg *.jpeg *.gif *.bmp *.tiff *.exif"));
    EXPECT_EQ(choice.filters[1].description, QStringLiteral("すべてのファイル(*.*)"));
    // The pattern is "*" although the label reads "*.*", so names without a dot match too.
    EXPECT_EQ(choice.filters[1].patterns, QStringLiteral("*"));

    EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kTexture);
    EXPECT_EQ(params.textFill.textureFile, U16(path));
    ASSERT_TRUE(params.textFill.texture);
    EXPECT_EQ(params.textFill.texture->width, 8);
    EXPECT_EQ(FieldText(dialog, kIdTextureFileEdit), path);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported.back().texture, params.textFill.texture) << "reported after the texture was set";

    // Tiled at natural size from the sample's corner: 4 pixels of each colour, repeating.
    const QImage sample = dialog->Sample()->grab().toImage();
    // Columns 0 and 3 are the edges of the left half, and 8 and 11 the same edges one tile further
    // on. Exact equality also rules out scaling or blending at the borders.
    for (int x : {0, 3, 8, 11}) {
        EXPECT_EQ(sample.pixel(x, 2), kLeft) << x;
    }
    for (int x : {4, 7, 12, 15}) {
        EXPECT_EQ(sample.pixel(x, 2), kRight) << x;
    }
}

// Covers two kinds of failure, a file that is no picture and a name that does not exist. Each must
// leave kind, file name and texture as they were and show one message.
TEST_F(BrushTextureTest, APictureThatCannotBeLoadedIsReportedAndChangesNothing)
{
    const QString good = Picture("good.png");
    params.textFill.SetTexture(U16(good));
    ASSERT_EQ(params.textFill.fillType, CVLBrushInfo::kTexture);
    // Kept for comparison in the loop, to show that the fill still has the texture it started
    // with.
    const auto holder = params.textFill.texture;
    Open(params.textFill);
    EXPECT_EQ(FieldText(dialog, kIdTextureFileEdit), good);

    const std::filesystem::path broken = folder / "broken.png";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the dialog tries to read it.
    std::ofstream(broken) << "not a picture";
    for (const QString& path :
         {QString::fromStdString(broken.string()), QString::fromStdString((folder / "none.png").string())}) {
        LoadWithButton(path);
        EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kTexture);
        EXPECT_EQ(params.textFill.textureFile, U16(good));
        EXPECT_EQ(params.textFill.texture, holder);
    }
    EXPECT_EQ(prompts.messages, QStringList({QStringLiteral("画像ファイルをロードできません。"),
                                             QStringLiteral("画像ファイルをロードできません。")}));
    EXPECT_TRUE(reported.empty());

    LoadWithButton(QString());
    EXPECT_EQ(prompts.messages.size(), 2) << "an empty name loads nothing and says nothing";
}

// Which fit the fill's lines allow, and which mode each button stands for.
struct FitCase {
    const char* name;
    bool lineResizeAvailable;
    int button;
    // The mode expected after the click. For LineOnCanvas it is the starting mode, as the hidden
    // button ends the test before any click.
    std::int32_t mode;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c)
{
    return out << c.name;
}

class FitModeTest : public BrushTextureTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitModeTest, OffersLineResizeOnlyWhereTheFillHasLinesAndStoresTheMode)
{
    const FitCase& c = GetParam();
    CVLBrushInfo& fill = c.lineResizeAvailable ? params.shadowFill : params.canvasFill;
    // Starts from whole stretching so that both the tile and the line button make a real change,
    // which is what triggers a report.
    fill.textureMode = CVLBrushInfo::kStretchWhole;
    fill.SetTexture(U16(Picture("fit.png")));
    Open(fill, c.lineResizeAvailable ? QStringLiteral("影の色") : QStringLiteral("キャンバスの色"));

    EXPECT_TRUE(FindControl<QRadioButton>(dialog, kIdWholeResizeRadio)->isChecked());
    EXPECT_TRUE(Shown(kIdTileRadio));
    EXPECT_TRUE(Shown(kIdWholeResizeRadio));
    EXPECT_EQ(Shown(kIdLineResizeRadio), c.lineResizeAvailable);
    for (int id : {kIdHueSaturationArea, kIdRedEdit, kIdHexEdit, kIdSwapButton, kIdGradientColorCombo}) {
        EXPECT_FALSE(Shown(id)) << id;
    }

    auto* button = FindControl<QRadioButton>(dialog, c.button);
    // A fill without lines has no line button to click, so its case ends with the visibility
    // checks.
    if (!button->isVisible()) {
        return;
    }
    // Clicks near the left edge, on the button's indicator: a radio button reacts only over its
    // indicator and label, and the centre of a wide one can miss both.
    QTest::mouseClick(button, Qt::LeftButton, {}, {4, button->height() / 2});
    EXPECT_EQ(fill.textureMode, c.mode);
    // Checking one radio button also unchecks another, but the pair of toggles must give a single
    // report.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back().textureMode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Table, FitModeTest,
                         ::testing::Values(FitCase{"TileOnText", true, kIdTileRadio, CVLBrushInfo::kTile},
                                           FitCase{"LineOnText", true, kIdLineResizeRadio, CVLBrushInfo::kStretchLine},
                                           FitCase{"TileOnCanvas", false, kIdTileRadio, CVLBrushInfo::kTile},
                                           FitCase{"LineOnCanvas", false, kIdLineResizeRadio,
                                                   CVLBrushInfo::kStretchWhole}),
                         [](const auto& info) { return std::string(info.param.name); });

// Loading a texture leaves the solid colour in place, so it reappears in both the hex field and
// the sample when the kind goes back to solid.
TEST_F(BrushTextureTest, LeavingTextureForSolidShowsTheColourTheFillKept)
{
    params.textFill.color = 0xFF3060C0;
    params.textFill.SetTexture(U16(Picture("kept.png")));
    Open(params.textFill);
    Choose(dialog, kIdFillTypeCombo, 0);
    EXPECT_EQ(params.textFill.fillType, CVLBrushInfo::kSolid);
    EXPECT_FALSE(params.textFill.texture) << "the textures are released";
    EXPECT_EQ(FieldText(dialog, kIdHexEdit), QStringLiteral("#3060C0"));
    EXPECT_EQ(QColor(PixelOf(dialog->Sample(), {3, 3})), QColor(0x30, 0x60, 0xC0));
}

}  // namespace
}  // namespace vitrelle::test
