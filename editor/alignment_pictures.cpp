// SPDX-License-Identifier: MIT
#include "alignment_pictures.h"

#include <QPainter>
#include <QPixmap>

#include <array>
#include <functional>

namespace vitrelle {
namespace {

constexpr int kSize = 16;

// Four strokes of text, long and short in turn, pushed to one side (or centred) of a 16 x 16
// cell; for vertical writing the strokes are columns.
QPixmap DrawAlignment(CAlignmentPicture picture, const QColor& ink)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const std::array<int, 4> lengths{12, 8, 12, 6};
    const bool vertical = picture == CAlignmentPicture::Top || picture == CAlignmentPicture::Middle ||
                          picture == CAlignmentPicture::Bottom;
    for (int i = 0; i < 4; ++i) {
        const int length = lengths[static_cast<std::size_t>(i)];
        int start = 2;
        if (picture == CAlignmentPicture::Centre || picture == CAlignmentPicture::Middle)
            start = (kSize - length) / 2;
        else if (picture == CAlignmentPicture::Right || picture == CAlignmentPicture::Bottom)
            start = kSize - 2 - length;
        const int across = 2 + i * 3 + 1;
        // Columns run from the right, as vertical writing does.
        if (vertical)
            painter.fillRect(kSize - 1 - across - 1, start, 2, length, ink);
        else
            painter.fillRect(start, across, length, 2, ink);
    }
    return pixmap;
}

QIcon MakeIcon(const std::function<QPixmap(const QColor&)>& draw)
{
    QIcon icon;
    icon.addPixmap(draw(QColor(0x20, 0x20, 0x20)), QIcon::Normal);
    icon.addPixmap(draw(QColor(0xA0, 0xA0, 0xA0)), QIcon::Disabled);
    return icon;
}

}  // namespace

QIcon AlignmentIcon(CAlignmentPicture picture)
{
    return MakeIcon([picture](const QColor& ink) { return DrawAlignment(picture, ink); });
}

QIcon SaveIcon()
{
    // A floppy disk: the body, its label and its shutter.
    return MakeIcon([](const QColor& ink) {
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.fillRect(1, 1, 14, 14, ink);
        painter.fillRect(4, 2, 8, 5, Qt::white);
        painter.fillRect(4, 10, 8, 4, QColor(0xE0, 0xE0, 0xE0));
        painter.fillRect(9, 3, 2, 3, ink);
        return pixmap;
    });
}

}  // namespace vitrelle
