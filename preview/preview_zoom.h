// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <optional>

namespace vitrelle {

// The preview's zoom: device pixels per image pixel, 1 to 8. Setting it reports real changes only.
class CPreviewZoom : public QObject {
    Q_OBJECT

public:
    static constexpr int kMin = 1;
    static constexpr int kMax = 8;

    explicit CPreviewZoom(QObject* parent = nullptr) : QObject(parent) {}

    int Value() const { return value_; }
    // Clamps into kMin … kMax; emits changed when the value differs from the one before.
    void SetValue(int value);
    // The zoom one wheel notch leads to (up: larger), or none for a zero delta or at either end.
    std::optional<int> Stepped(int wheelDelta) const;

    // The scroll position, in image pixels, that keeps the image pixel under the pointer (at
    // `pointer` client pixels) under it when the zoom changes from `from` to `to`.
    static int AnchoredScroll(int pointer, int scroll, int from, int to);

signals:
    void changed(int value);

private:
    int value_ = kMin;
};

}  // namespace vitrelle
