// SPDX-License-Identifier: MIT
#include "dialog_builder.h"

#include "tab_order.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace vitrelle {

namespace {

// Turns a table of control descriptions into child widgets of a host. Build sets the font and
// derives the units from it, then takes the rows in order: a factory may supply the widget,
// otherwise the kind and styles choose a standard one, which is named after its ID and placed.
// Labels are paired and widened only after the loop, because both steps look at neighbouring
// controls, and the tab order comes last. The object name is the link to the rest of the program:
// FindControl looks a widget up by its ID written as decimal text.
constexpr int kIconSize = 32;

// True when at least one of the given bits is set, so a combination of styles would not be tested
// as a whole.
bool Has(const CDialogControl& control, std::uint32_t style)
{
    return (control.styles & style) != 0;
}

// Plain check boxes and radio buttons return early from the switch. What leaves it becomes a
// QPushButton: the push-like variants, made checkable below, and real push buttons, which alone
// look at the default style.
QWidget* MakeButton(const CDialogControl& control, const QString& text, QWidget* parent)
{
    switch (control.kind) {
        case CDialogControlKind::CheckBox:
            if (!Has(control, kStylePushLike)) {
                return new QCheckBox(text, parent);
            }
            break;
        case CDialogControlKind::RadioButton:
            if (!Has(control, kStylePushLike)) {
                return new QRadioButton(text, parent);
            }
            break;
        default:
            break;
    }
    auto* button = new QPushButton(text, parent);
    if (control.kind == CDialogControlKind::CheckBox) {
        button->setCheckable(true);
    } else if (control.kind == CDialogControlKind::RadioButton) {
        // Push-like radio buttons of one dialog form one group, as sibling radio buttons do.
        button->setCheckable(true);
        // Qt applies this among buttons with the same parent, so two separate push-like groups in
        // one host would release each other.
        button->setAutoExclusive(true);
    } else if (Has(control, kStyleDefaultButton)) {
        button->setDefault(true);
    }
    return button;
}

QWidget* MakeEdit(const CDialogControl& control, const QString& text, QWidget* parent)
{
    if (!Has(control, kStyleMultiLine)) {
        return new QLineEdit(text, parent);
    }
    auto* edit = new QPlainTextEdit(text, parent);
    // Without the horizontal scroll style the text wraps at the width of the widget. The
    // horizontal bar is off in both cases, so an unwrapped long line is reached by moving the
    // cursor.
    edit->setLineWrapMode(Has(control, kStyleAutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(Has(control, kStyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In a dialog, Tab moves on to the next control.
    edit->setTabChangesFocus(true);
    return edit;
}

// Null and empty texts give a null string without asking the translator.
QString Translated(const char* context, const char* text)
{
    return text == nullptr || *text == '\0' ? QString() : QCoreApplication::translate(context, text);
}

QWidget* MakeCombo(const CDialogControl& control, const char* context, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(control.kind == CDialogControlKind::DropDownCombo);
    if (Has(control, kStyleSorted)) {
        // Concerns only entries the user types in; addItem below still appends the template's
        // items in their given order.
        combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    // Items the program adds are put in order by whoever adds them; the property says they must be.
    combo->setProperty("sorted", Has(control, kStyleSorted));
    for (const char* item : control.items) {
        combo->addItem(Translated(context, item));
    }
    return combo;
}

QWidget* MakeStandardWidget(const CDialogControl& control, const char* context, QWidget* parent)
{
    const QString text = Translated(context, control.text);
    switch (control.kind) {
        case CDialogControlKind::PushButton:
        case CDialogControlKind::CheckBox:
        case CDialogControlKind::RadioButton:
            return MakeButton(control, text, parent);
        case CDialogControlKind::Label: {
            auto* label = new QLabel(text, parent);
            // Keeps a text that contains angle brackets from being taken for rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case CDialogControlKind::Edit:
            return MakeEdit(control, text, parent);
        case CDialogControlKind::DropDownCombo:
        case CDialogControlKind::DropDownList:
            return MakeCombo(control, context, parent);
        case CDialogControlKind::OwnerDrawStatic:
            return new QWidget(parent);
        case CDialogControlKind::FrameStatic: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            return frame;
        }
        case CDialogControlKind::Icon: {
            auto* icon = new QLabel(parent);
            // The size matches the square that PlaceOf gives an icon, whatever size its row
            // states.
            icon->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
            return icon;
        }
        case CDialogControlKind::Trackbar:
            return new QSlider(Qt::Horizontal, parent);
    }
    // Reached only for a kind that has no case above; the caller still gets a widget it can name
    // and place.
    return new QWidget(parent);
}

// Static kinds without the tab stop style take no focus at all. Other controls without it can
// still be focused with the mouse, but Tab passes them by.
void ApplyFocusPolicy(const CDialogControl& control, QWidget* widget)
{
    switch (control.kind) {
        case CDialogControlKind::Label:
        case CDialogControlKind::OwnerDrawStatic:
        case CDialogControlKind::FrameStatic:
        case CDialogControlKind::Icon:
            if (!Has(control, kStyleTabStop)) {
                widget->setFocusPolicy(Qt::NoFocus);
                return;
            }
            break;
        default:
            break;
    }
    widget->setFocusPolicy(Has(control, kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
}

// Controls that show no text of their own and take their accessible name from a label.
bool NamedByLabel(CDialogControlKind kind)
{
    switch (kind) {
        case CDialogControlKind::Edit:
        case CDialogControlKind::DropDownCombo:
        case CDialogControlKind::DropDownList:
        case CDialogControlKind::Trackbar:
            return true;
        default:
            return false;
    }
}

// A label names the control of the next row, or else that of the row before it when no label
// names that one yet: the label is the control's buddy, which screen readers announce.
void PairLabels(const std::vector<std::pair<const CDialogControl*, QWidget*>>& rows)
{
    // One mark per row, so that a control gets at most one label. With the rows label A, edit,
    // label B, A takes the edit; B has no row after it, finds the edit taken and stays without a
    // buddy.
    std::vector<bool> named(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(rows[i].second);
        // The cast fails when a factory supplied something other than a QLabel for a label row;
        // such a row is passed over.
        if (rows[i].first->kind != CDialogControlKind::Label || label == nullptr || label->text().isEmpty()) {
            continue;
        }
        if (i + 1 < rows.size() && NamedByLabel(rows[i + 1].first->kind) && !named[i + 1]) {
            label->setBuddy(rows[i + 1].second);
            named[i + 1] = true;
        } else if (i > 0 && NamedByLabel(rows[i - 1].first->kind) && !named[i - 1]) {
            label->setBuddy(rows[i - 1].second);
            named[i - 1] = true;
        }
    }
}

// The template's units come from the font's Latin letters; a text in another script (or another
// font) can be wider than its label. Such a label grows to the right into the free room up to the
// next control beside it, so that its text is not cut off; the template itself is unchanged.
void WidenLabels(QWidget* host)
{
    // Direct children only: the inner parts of a combo box or text edit have positions relative to
    // their own parent and cannot be compared with the label's.
    const QList<QWidget*> children = host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        auto* label = qobject_cast<QLabel*>(child);
        if (label == nullptr || label->wordWrap() || label->text().isEmpty()) {
            continue;
        }
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        // The widest line plus whatever the label's frame and margins take from its width.
        const int need = widest + label->width() - label->contentsRect().width();
        if (need <= label->width()) {
            continue;
        }
        const QRect rect = label->geometry();
        int limit = host->width();
        for (const QWidget* other : children) {
            const QRect place = other->geometry();
            // Counts controls that start further right and share at least one pixel row with the
            // label. Just their left edge and vertical extent are used, which widening leaves
            // alone, so the order in which labels are treated does not matter.
            if (other != label && place.left() > rect.left() && place.top() <= rect.bottom() &&
                rect.top() <= place.bottom()) {
                limit = std::min(limit, place.left());
            }
        }
        // For a label at x 10, 50 wide and needing 80, a neighbour at 75 leaves 65, and the label
        // becomes 65 wide. With the neighbour at 55 only 45 are free, and the outer max keeps the
        // 50: a label never shrinks.
        label->resize(std::max(rect.width(), std::min(need, limit - rect.left())), rect.height());
    }
}

// Needs the finished widget and not just the row, because the height of a combo box comes from its
// size hint, which depends on the font it inherited from the host.
QRect PlaceOf(const CDialogControl& control, const CDialogUnits& units, const QWidget* widget)
{
    QRect rect = units.ControlRect(control.x, control.y, control.w, control.h);
    if (qobject_cast<const QComboBox*>(widget) != nullptr) {
        // The template gives the height of the dropped list; the closed box has the height of its field.
        rect.setHeight(widget->sizeHint().height());
    } else if (control.kind == CDialogControlKind::Icon) {
        rect.setSize(QSize(kIconSize, kIconSize));
    }
    return rect;
}

}  // namespace

// Takes the family from the application's font and only the point size from the template, so the
// face named there has no effect here.
QFont CDialogBuilder::DialogFont(const CDialogTemplate& dialogTemplate)
{
    QFont font = QApplication::font();
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

CDialogUnits CDialogBuilder::Build(const CDialogTemplate& dialogTemplate, QWidget* host, const CControlFactory& factory)
{
    const QFont font = DialogFont(dialogTemplate);
    // Set before any child is made, so that the children inherit the font from which the units are
    // measured.
    host->setFont(font);
    const CDialogUnits units = CDialogUnits::FromFont(font);
    host->resize(units.MapDialogSize(dialogTemplate.width, dialogTemplate.height));
    std::vector<std::pair<const CDialogControl*, QWidget*>> rows;
    for (const CDialogControl& control : dialogTemplate.controls) {
        // An empty factory or a null result means the standard widget.
        QWidget* widget = factory ? factory(control, host) : nullptr;
        if (widget == nullptr) {
            widget = CreateControl(control, units, host, dialogTemplate.context);
        } else {
            // A factory's widget gets its place and name here but keeps its own focus policy, as
            // ApplyFocusPolicy runs only in CreateControl.
            widget->setGeometry(PlaceOf(control, units, widget));
            if (control.id != kNoControlId) {
                widget->setObjectName(QString::number(control.id));
            }
        }
        // Stores the address of the row inside the template, not a copy; it is used only until
        // this call returns.
        rows.emplace_back(&control, widget);
    }
    PairLabels(rows);
    WidenLabels(host);
    ArrangeTabOrder(host);
    return units;
}

// Also usable for a single control outside Build, but then the label pairing, widening and tab
// order are not done. The parent owns the result.
QWidget* CDialogBuilder::CreateControl(const CDialogControl& control, const CDialogUnits& units, QWidget* parent,
                                       const char* context)
{
    QWidget* widget = MakeStandardWidget(control, context, parent);
    if (control.id != kNoControlId) {
        widget->setObjectName(QString::number(control.id));
    }
    ApplyFocusPolicy(control, widget);
    widget->setGeometry(PlaceOf(control, units, widget));
    return widget;
}

QString CDialogBuilder::Text(const CDialogTemplate& dialogTemplate, const char* text)
{
    return Translated(dialogTemplate.context, text);
}

QString CDialogBuilder::Caption(const CDialogTemplate& dialogTemplate)
{
    return Translated(dialogTemplate.context, dialogTemplate.caption);
}

// Searches the whole tree below root, so a nested widget with the same number as its name can be
// found too. The ID for unnamed controls is refused at once, since several rows may share it.
QWidget* FindControl(const QWidget* root, int id)
{
    if (root == nullptr || id == kNoControlId) {
        return nullptr;
    }
    return root->findChild<QWidget*>(QString::number(id));
}

}  // namespace vitrelle
