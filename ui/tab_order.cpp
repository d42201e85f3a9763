// SPDX-License-Identifier: MIT
#include "tab_order.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace vitrelle {

// Derives the Tab order from where the controls stand now. The host's direct children that accept
// Tab focus are sorted by top edge, cut into lines, sorted by left edge within each line and then
// chained pairwise.
void ArrangeTabOrder(QWidget* host)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if ((child->focusPolicy() & Qt::TabFocus) != 0 && !child->isWindow()) {
            controls.push_back(child);
        }
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    std::vector<QWidget*> ordered;
    for (std::size_t first = 0; first < controls.size();) {
        const QRect lineStart = controls[first]->geometry();
        std::size_t end = first + 1;
        // Sorting by y lets the scan stop at the first control below the line. If the first
        // control covers y 10 to 29, one at 29 joins its line and one at 30 starts the next.
        while (end < controls.size() && controls[end]->y() <= lineStart.bottom()) {
            ++end;
        }
        std::stable_sort(controls.begin() + static_cast<std::ptrdiff_t>(first),
                         controls.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        ordered.insert(ordered.end(), controls.begin() + static_cast<std::ptrdiff_t>(first),
                       controls.begin() + static_cast<std::ptrdiff_t>(end));
        first = end;
    }
    // Each call links one pair, so going front to back builds the whole chain; fewer than two
    // controls need no link.
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        QWidget::setTabOrder(ordered[i - 1], ordered[i]);
    }
}

}  // namespace vitrelle
