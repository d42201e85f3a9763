// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QScrollBar>

#include <optional>

namespace vitrelle {

// A scroll bar that is painted again only when its look changes. Typing changes the image's size
// and with it the range at every key, yet in a wide image a letter moves the handle by less than
// a pixel; painting the bar costs more than a small image's whole repaint (its translucent lines
// go through Qt's thread pool in pieces).
class CPreviewScrollBar : public QScrollBar {
public:
    explicit CPreviewScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What a paint shows of the range and position: the handle's rectangle, and whether it is at
    // either end (the arrows' look) or has nowhere to go.
    struct CLook {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool empty = false;
        bool operator==(const CLook&) const = default;
    };
    CLook Look() const;

    std::optional<CLook> painted_;
};

}  // namespace vitrelle
