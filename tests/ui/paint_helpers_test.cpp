// SPDX-License-Identifier: MIT
// Qt hands long runs of spans to its global thread pool: once the helpers are limited, a
// translucent line across a wide image starts one helper thread at most, and is drawn as before.
#include "paint_helpers.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vitrelle {
namespace {

int ThreadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST(PaintHelpers, ALongTranslucentLineStartsOneHelperAtMost)
{
    LimitPaintHelpers();
    QImage image(2048, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int before = ThreadsOfThisProcess();
    {
        QPainter painter(&image);
        painter.setPen(QColor(0, 0, 0, 100));
        painter.drawLine(0, 5, 2047, 5);
    }
    EXPECT_LE(ThreadsOfThisProcess(), before + 1);
    for (const int x : {0, 1024, 2047}) {
        EXPECT_EQ(image.pixel(x, 5), image.pixel(0, 5)) << x;
        EXPECT_NE(image.pixel(x, 5), QColor(Qt::white).rgb()) << x;
        EXPECT_EQ(image.pixel(x, 6), QColor(Qt::white).rgb()) << x;
    }
}

}  // namespace
}  // namespace vitrelle
