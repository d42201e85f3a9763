// SPDX-License-Identifier: MIT
#include "preview_picture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vitrelle {
namespace {

constexpr ARGB kBase = 0xFF808080;
constexpr ARGB kCell = 0xFF767676;

// Premultiplied pixels with every alpha, from clear to opaque, each with its own colour.
QImage Translucent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = (x * 29 + y * 7) % 256;
            const QColor straight(QColor::fromRgb((x * 13) % 256, (y * 31) % 256, (x + y) % 256, alpha));
            image.setPixel(x, y, qPremultiply(straight.rgba()));
        }
    }
    return image;
}

// The same view drawn as the preview drew it before the picture: the tiled checkerboard, then
// the image over it with Qt's own source-over.
QImage DrawnByQt(const QImage& image, QSize size, QPoint scroll)
{
    QImage tile(CPreviewPicture::kTile, CPreviewPicture::kTile, QImage::Format_ARGB32_Premultiplied);
    tile.fill(QColor::fromRgba(kBase));
    QPainter tilePainter(&tile);
    tilePainter.fillRect(0, 0, CPreviewPicture::kCell, CPreviewPicture::kCell, QColor::fromRgba(kCell));
    tilePainter.fillRect(CPreviewPicture::kCell, CPreviewPicture::kCell, CPreviewPicture::kCell, CPreviewPicture::kCell,
                         QColor::fromRgba(kCell));
    tilePainter.end();
    QImage view(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&view);
    painter.setBrushOrigin(-(scroll.x() % CPreviewPicture::kTile), -(scroll.y() % CPreviewPicture::kTile));
    painter.fillRect(view.rect(), QBrush(tile));
    if (!image.isNull())
        painter.drawImage(QPoint(CPreviewPicture::kBorder, CPreviewPicture::kBorder) - scroll, image);
    return view;
}

QImage DrawnByPicture(CPreviewPicture& picture, QSize size, QPoint scroll)
{
    QImage view(size, QImage::Format_ARGB32_Premultiplied);
    view.fill(Qt::magenta);
    QPainter painter(&view);
    picture.Draw(painter, QRect(QPoint(), size), QPoint(), scroll);
    return view;
}

int CountDifferences(const QImage& a, const QImage& b)
{
    int differences = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differences += a.pixel(x, y) != b.pixel(x, y);
    return differences;
}

struct PictureCase {
    const char* name;
    QSize view;
    QPoint scroll;
};

class PreviewPictureViews : public ::testing::TestWithParam<PictureCase> {};

// The blended picture is what Qt's source-over gives, pixel for pixel, wherever the view lies.
TEST_P(PreviewPictureViews, MatchTheBoardWithTheImageDrawnOverIt)
{
    const PictureCase& c = GetParam();
    const QImage image = Translucent(150, 90);
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    picture.SetImage(image);
    const QImage drawn = DrawnByPicture(picture, c.view, c.scroll);
    const QImage expected = DrawnByQt(image, c.view, c.scroll);
    EXPECT_EQ(CountDifferences(drawn, expected), 0);
    // The image part was blended, not drawn some other way.
    const QRect shown = QRect(QPoint(), c.view) & image.rect().translated(QPoint(8, 8) - c.scroll);
    EXPECT_EQ(picture.BlendedPixels(), std::uint64_t(shown.width()) * std::uint64_t(shown.height()));
}

INSTANTIATE_TEST_SUITE_P(
    ScrolledAndSized, PreviewPictureViews,
    ::testing::Values(PictureCase{"AllOfIt", {200, 130}, {0, 0}}, PictureCase{"TopLeft", {60, 40}, {0, 0}},
                      PictureCase{"Inside", {70, 50}, {37, 21}}, PictureCase{"OffTileCorner", {90, 45}, {5, 13}},
                      PictureCase{"PastTheEnd", {120, 80}, {100, 60}}, PictureCase{"BoardOnly", {40, 30}, {170, 110}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewPicture, WithoutAnImageDrawsTheBoard)
{
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    EXPECT_EQ(CountDifferences(DrawnByPicture(picture, {75, 50}, {3, 40}), DrawnByQt(QImage(), {75, 50}, {3, 40})), 0);
    EXPECT_EQ(picture.BlendedPixels(), 0u);
}

// An opaque picture's unused top byte may hold anything: the colours show as they are.
TEST(PreviewPicture, OpaqueImagesShowTheirColoursWhateverTheirTopByte)
{
    QImage image(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = 0x00123456U + std::uint32_t(x);
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    picture.SetImage(image);
    const QImage drawn = DrawnByPicture(picture, {40, 30}, {0, 0});
    EXPECT_EQ(drawn.pixel(8, 8), 0xFF123456U);
    EXPECT_EQ(drawn.pixel(27, 17), 0xFF123456U + 19);
}

// Pixels once shown are copied afterwards; only a new image or a new board colour blends again.
TEST(PreviewPicture, BlendsEachPixelOnceUntilTheImageOrTheBoardChanges)
{
    const QImage image = Translucent(100, 60);
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    picture.SetImage(image);
    DrawnByPicture(picture, {60, 40}, {0, 0});
    const std::uint64_t firstView = 52 * 32;
    EXPECT_EQ(picture.BlendedPixels(), firstView);

    // The same view again, and a view inside it.
    DrawnByPicture(picture, {60, 40}, {0, 0});
    DrawnByPicture(picture, {20, 20}, {10, 10});
    EXPECT_EQ(picture.BlendedPixels(), firstView);

    // Scrolled half out of the shown part: only the newly shown pixels.
    const QImage scrolled = DrawnByPicture(picture, {60, 40}, {30, 0});
    EXPECT_EQ(picture.BlendedPixels(), firstView + 30 * 32);
    EXPECT_EQ(CountDifferences(scrolled, DrawnByQt(image, {60, 40}, {30, 0})), 0);

    const std::uint64_t beforeColours = picture.BlendedPixels();
    picture.SetColours(kBase, kCell);  // unchanged
    DrawnByPicture(picture, {60, 40}, {0, 0});
    EXPECT_EQ(picture.BlendedPixels(), beforeColours);
    picture.SetColours(0xFF404040, 0xFF363636);
    DrawnByPicture(picture, {60, 40}, {0, 0});
    EXPECT_EQ(picture.BlendedPixels(), beforeColours + firstView);

    // A new image with other pixels everywhere blends the shown part again.
    QImage other(image.size(), QImage::Format_ARGB32_Premultiplied);
    other.fill(0xFF102030);
    picture.SetImage(other);
    DrawnByPicture(picture, {60, 40}, {0, 0});
    EXPECT_EQ(picture.BlendedPixels(), beforeColours + 2 * firstView);
}

struct ChangeCase {
    const char* name;
    std::function<QImage(const QImage&)> next;  // made from the image shown before
    QRegion changed;                            // in image pixels
    std::uint64_t blended;                      // pixels blended to show all of the next image
};

class PreviewPictureChanges : public ::testing::TestWithParam<ChangeCase> {};

// A keystroke changes a line or two of the image: only the pixels that differ from the image
// shown before, and those of either image outside the other, look different; only those of
// them in the new image are blended again, and what is drawn is the new image over the board.
TEST_P(PreviewPictureChanges, ANewImageBlendsOnlyWhereItDiffersFromTheOneBefore)
{
    const ChangeCase& c = GetParam();
    const QImage first = Translucent(100, 60);
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    picture.SetImage(first);
    DrawnByPicture(picture, {140, 90}, {0, 0});
    const std::uint64_t blended = picture.BlendedPixels();
    const QImage next = c.next(first);
    EXPECT_EQ(picture.SetImage(next), c.changed);
    EXPECT_EQ(CountDifferences(DrawnByPicture(picture, {140, 90}, {0, 0}), DrawnByQt(next, {140, 90}, {0, 0})), 0);
    EXPECT_EQ(picture.BlendedPixels() - blended, c.blended);
}

QImage WithBlock(const QImage& image)
{
    QImage changed = image.copy();
    QPainter(&changed).fillRect(QRect(30, 20, 7, 5), QColor(0, 0, 255, 255));
    return changed;
}

// `image` in a larger canvas, at its top left, clear elsewhere.
QImage Grown(const QImage& image, int width, int height)
{
    QImage grown(width, height, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter(&grown).drawImage(0, 0, image);
    return grown;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreviewPictureChanges,
    ::testing::Values(
        ChangeCase{"SamePixels", [](const QImage& i) { return i.copy(); }, QRegion(), 0},
        ChangeCase{"ABlockChanged", WithBlock, QRegion(30, 20, 7, 5), 7 * 5},
        ChangeCase{"Wider", [](const QImage& i) { return Grown(i, 112, 60); }, QRegion(100, 0, 12, 60), 12 * 60},
        ChangeCase{"Taller", [](const QImage& i) { return Grown(WithBlock(i), 100, 65); },
                   QRegion(0, 60, 100, 5) + QRect(30, 20, 7, 5), 100 * 5 + 7 * 5},
        ChangeCase{"Narrower", [](const QImage& i) { return i.copy(0, 0, 90, 60); }, QRegion(90, 0, 10, 60), 0},
        ChangeCase{"OpaqueAfterTranslucent", [](const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); },
                   QRegion(0, 0, 100, 60), 100 * 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A huge image is not copied: it is drawn over the board at every repaint, with the same pixels.
TEST(PreviewPicture, DrawsAHugeImageWithoutKeepingABlendedCopy)
{
    QImage huge(2100, 2000, QImage::Format_ARGB32_Premultiplied);
    ASSERT_GT(std::int64_t(huge.width()) * huge.height(), CPreviewPicture::kMaxBlendedPixels);
    huge.fill(qPremultiply(qRgba(0x40, 0x80, 0xC0, 0x90)));
    const QImage patch = Translucent(60, 50);
    QPainter(&huge).drawImage(QPoint(1010, 905), patch);
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    picture.SetImage(huge);
    for (const QPoint scroll : {QPoint(1000, 900), QPoint(0, 0), QPoint(2080, 1990)}) {
        EXPECT_EQ(CountDifferences(DrawnByPicture(picture, {100, 80}, scroll), DrawnByQt(huge, {100, 80}, scroll)), 0)
            << scroll.x() << "," << scroll.y();
    }
    EXPECT_EQ(picture.BlendedPixels(), 0u);
}

// Typing changes the image a letter at a time: a smaller image after a larger one shows only
// itself, nothing of the larger one's pixels.
TEST(PreviewPicture, ASmallerImageAfterALargerOneShowsOnlyItself)
{
    CPreviewPicture picture;
    picture.SetColours(kBase, kCell);
    QImage large(120, 70, QImage::Format_ARGB32_Premultiplied);
    large.fill(0xFF0000FF);
    picture.SetImage(large);
    DrawnByPicture(picture, {140, 90}, {0, 0});
    const QImage small = Translucent(50, 30);
    picture.SetImage(small);
    EXPECT_EQ(CountDifferences(DrawnByPicture(picture, {140, 90}, {0, 0}), DrawnByQt(small, {140, 90}, {0, 0})), 0);
}

}  // namespace
}  // namespace vitrelle
