// SPDX-License-Identifier: MIT
#include "gradient_stops_editor.h"

#include "brush_info.h"
#include "extra_params.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace vitrelle {

namespace {

// Edits a gradient's angle, span and colour stops directly in the fill it was given, so changes
// take effect at once and closing the dialog does not undo them. The stop handlers work on a copy
// of the stops and hand it back through SetGradientStops; when that refuses, they return without a
// signal. Refresh brings the controls in line with the fill and sets selected_, the index that the
// handlers work on and the signals carry.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CGradientStopsEditor", text);
}

// `text` must be marked with QT_TRANSLATE_NOOP at the call, as it is only looked up here. The
// label gets its parent when the grid takes it in.
QLabel* AddLabel(QGridLayout* grid, int row, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(Tr(text));
    label->setBuddy(buddy);
    // Tab stops at a spin box's own field, which the label does not name by itself.
    if (auto* field = buddy->findChild<QLineEdit*>())
        field->setAccessibleName(label->text());
    grid->addWidget(label, row, 0);
    return label;
}

}  // namespace

// `fill` is kept as a pointer and read at once by Refresh, so it must not be null and must outlive
// the dialog.
CGradientStopsEditor::CGradientStopsEditor(CVLBrushInfo* fill, QWidget* parent) : QDialog(parent), fill_(fill)
{
    setWindowTitle(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "グラデーションの詳細")));
    auto* grid = new QGridLayout(this);

    angle_ = new QDoubleSpinBox;
    // Ends short of 360, which is the same direction as 0; wrapping joins the two ends.
    angle_->setRange(0, 359.9);
    angle_->setDecimals(1);
    angle_->setWrapping(true);
    angle_->setSingleStep(15);
    angle_->setSuffix(QStringLiteral("°"));
    AddLabel(grid, 0, QT_TRANSLATE_NOOP("CGradientStopsEditor", "角度(時計回り)"), angle_);
    grid->addWidget(angle_, 0, 1, 1, 2);

    span_ = new QComboBox;
    // The order matters: OnSpan and Refresh take index 0 as per line and 1 as whole.
    span_->addItem(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "行ごと")));
    span_->addItem(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "全体")));
    spanLabel_ = AddLabel(grid, 1, QT_TRANSLATE_NOOP("CGradientStopsEditor", "範囲"), span_);
    grid->addWidget(span_, 1, 1, 1, 2);

    stop_ = new QComboBox;
    AddLabel(grid, 2, QT_TRANSLATE_NOOP("CGradientStopsEditor", "分岐点"), stop_);
    grid->addWidget(stop_, 2, 1, 1, 2);

    position_ = new QDoubleSpinBox;
    position_->setRange(0, 100);
    position_->setDecimals(1);
    position_->setSuffix(QStringLiteral(" %"));
    AddLabel(grid, 3, QT_TRANSLATE_NOOP("CGradientStopsEditor", "位置"), position_);
    grid->addWidget(position_, 3, 1, 1, 2);

    add_ = new QPushButton(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "分岐点を追加")));
    remove_ = new QPushButton(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "分岐点を削除")));
    grid->addWidget(add_, 4, 1);
    grid->addWidget(remove_, 4, 2);

    // Only the user's edits count: Refresh sets the boxes with their signals blocked.
    connect(angle_, &QDoubleSpinBox::valueChanged, this, &CGradientStopsEditor::OnAngle);
    // `activated` comes only from the user's choice, not from setCurrentIndex, so the two combo
    // boxes need no blocker in Refresh.
    connect(span_, &QComboBox::activated, this, &CGradientStopsEditor::OnSpan);
    connect(stop_, &QComboBox::activated, this, &CGradientStopsEditor::OnStop);
    connect(position_, &QDoubleSpinBox::valueChanged, this, &CGradientStopsEditor::OnPosition);
    connect(add_, &QPushButton::clicked, this, &CGradientStopsEditor::OnAdd);
    connect(remove_, &QPushButton::clicked, this, &CGradientStopsEditor::OnRemove);
    Refresh(0);
}

void CGradientStopsEditor::Refresh(int stop)
{
    const CVLGradientExtra* extra = fill_->GradientExtra();
    const auto stops = fill_->GradientStops();
    // Needs at least one stop, or the upper bound would fall below 0.
    selected_ = std::clamp(stop, 0, int(stops.size()) - 1);
    // Both blockers hold until Refresh returns, which also covers setRange, as that can change the
    // value.
    const QSignalBlocker blockAngle(angle_);
    const QSignalBlocker blockPosition(position_);
    angle_->setValue(extra != nullptr ? extra->angle : 0.0);
    span_->setCurrentIndex(extra != nullptr && extra->span == CVLGradientExtra::kSpanWhole ? 1 : 0);
    // The canvas has no lines: its gradient always spans the canvas.
    span_->setVisible(fill_->lineResizeAvailable != 0);
    spanLabel_->setVisible(fill_->lineResizeAvailable != 0);
    stop_->clear();
    for (std::size_t i = 0; i < stops.size(); ++i)
        stop_->addItem(Tr(QT_TRANSLATE_NOOP("CGradientStopsEditor", "色%1")).arg(i + 1));
    stop_->setCurrentIndex(selected_);
    // An end stop may move inwards up to its neighbour; an inner one between its neighbours.
    const double low = selected_ == 0 ? 0.0 : stops[selected_ - 1].position;
    const double high = selected_ + 1 == int(stops.size()) ? 100.0 : stops[selected_ + 1].position;
    // The range goes first because setValue is clamped to it. With stops at 0, 50 and 100, going
    // from the first (0 to 50) to the last (50 to 100) would otherwise cut 100 down to 50.
    position_->setRange(low, high);
    position_->setValue(stops[selected_].position);
    // OnAdd and OnRemove check the same limits again: kMaxStops at most, two at least.
    add_->setEnabled(stops.size() < CVLGradientExtra::kMaxStops);
    remove_->setEnabled(stops.size() > 2);
}

void CGradientStopsEditor::OnAngle(double degrees)
{
    CVLGradientExtra* extra = fill_->GradientExtra();
    if (extra == nullptr)
        return;
    extra->angle = CVLGradientExtra::NormalizeAngle(float(degrees));
    emit gradientChanged(selected_);
}

void CGradientStopsEditor::OnSpan(int index)
{
    CVLGradientExtra* extra = fill_->GradientExtra();
    if (extra == nullptr || index < 0)
        return;
    extra->span = index == 1 ? CVLGradientExtra::kSpanWhole : CVLGradientExtra::kSpanLine;
    emit gradientChanged(selected_);
}

void CGradientStopsEditor::OnStop(int index)
{
    // Choosing the current stop again does nothing. Another one only changes what is shown, so
    // stopSelected is sent and not gradientChanged.
    if (index < 0 || index == selected_)
        return;
    Refresh(index);
    emit stopSelected(selected_);
}

// No Refresh is needed: the allowed range depends on the neighbours, which have not moved.
void CGradientStopsEditor::OnPosition(double percent)
{
    auto stops = fill_->GradientStops();
    stops[selected_].position = float(percent);
    if (!fill_->SetGradientStops(stops))
        return;
    emit gradientChanged(selected_);
}

void CGradientStopsEditor::OnAdd()
{
    auto stops = fill_->GradientStops();
    if (stops.size() >= CVLGradientExtra::kMaxStops)
        return;
    // Halfway to the next stop (to the previous one from the last), in the selected colour.
    const int from = selected_ + 1 < int(stops.size()) ? selected_ : selected_ - 1;
    const CVLGradientExtra::Stop added{stops[selected_].color, (stops[from].position + stops[from + 1].position) / 2};
    stops.insert(stops.begin() + from + 1, added);
    if (!fill_->SetGradientStops(stops))
        return;
    // Selects the new stop before the signal, so that listeners get its index.
    Refresh(from + 1);
    emit gradientChanged(selected_);
}

void CGradientStopsEditor::OnRemove()
{
    auto stops = fill_->GradientStops();
    if (stops.size() <= 2)
        return;
    stops.erase(stops.begin() + selected_);
    if (!fill_->SetGradientStops(stops))
        return;
    // The stop that followed moves into the selection. After removing the last of three, min(2, 1)
    // selects the new last one.
    Refresh(std::min(selected_, int(stops.size()) - 1));
    emit gradientChanged(selected_);
}

}  // namespace vitrelle
