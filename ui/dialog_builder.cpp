#include "dialog_builder.h"

#include <QApplication>
#include <QCheckBox>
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

namespace vitrelle {

namespace {

constexpr int kIconSize = 32;

bool Has(const CDialogControl& control, std::uint32_t style)
{
    return (control.styles & style) != 0;
}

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
    edit->setLineWrapMode(Has(control, kStyleAutoHScroll) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(Has(control, kStyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // In a dialog, Tab moves on to the next control.
    edit->setTabChangesFocus(true);
    return edit;
}

QWidget* MakeCombo(const CDialogControl& control, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(control.kind == CDialogControlKind::DropDownCombo);
    if (Has(control, kStyleSorted)) {
        combo->setInsertPolicy(QComboBox::InsertAlphabetically);
    }
    // Items the program adds are put in order by whoever adds them; the property says they must be.
    combo->setProperty("sorted", Has(control, kStyleSorted));
    for (const char* item : control.items) {
        combo->addItem(QString::fromUtf8(item));
    }
    return combo;
}

QWidget* MakeStandardWidget(const CDialogControl& control, QWidget* parent)
{
    const QString text = QString::fromUtf8(control.text);
    switch (control.kind) {
        case CDialogControlKind::PushButton:
        case CDialogControlKind::CheckBox:
        case CDialogControlKind::RadioButton:
            return MakeButton(control, text, parent);
        case CDialogControlKind::Label: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case CDialogControlKind::Edit:
            return MakeEdit(control, text, parent);
        case CDialogControlKind::DropDownCombo:
        case CDialogControlKind::DropDownList:
            return MakeCombo(control, parent);
        case CDialogControlKind::OwnerDrawStatic:
            return new QWidget(parent);
        case CDialogControlKind::FrameStatic: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            return frame;
        }
        case CDialogControlKind::Icon: {
            auto* icon = new QLabel(parent);
            icon->setPixmap(QApplication::windowIcon().pixmap(kIconSize, kIconSize));
            return icon;
        }
        case CDialogControlKind::Trackbar:
            return new QSlider(Qt::Horizontal, parent);
    }
    return new QWidget(parent);
}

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

QFont CDialogBuilder::DialogFont(const CDialogTemplate& dialogTemplate)
{
    QFont font = QApplication::font();
    font.setPointSize(dialogTemplate.pointSize);
    return font;
}

CDialogUnits CDialogBuilder::Build(const CDialogTemplate& dialogTemplate, QWidget* host, const CControlFactory& factory)
{
    const QFont font = DialogFont(dialogTemplate);
    host->setFont(font);
    const CDialogUnits units = CDialogUnits::FromFont(font);
    host->resize(units.MapDialogSize(dialogTemplate.width, dialogTemplate.height));
    for (const CDialogControl& control : dialogTemplate.controls) {
        QWidget* widget = factory ? factory(control, host) : nullptr;
        if (widget == nullptr) {
            widget = CreateControl(control, units, host);
        } else {
            widget->setGeometry(PlaceOf(control, units, widget));
            if (control.id != kNoControlId) {
                widget->setObjectName(QString::number(control.id));
            }
        }
    }
    return units;
}

QWidget* CDialogBuilder::CreateControl(const CDialogControl& control, const CDialogUnits& units, QWidget* parent)
{
    QWidget* widget = MakeStandardWidget(control, parent);
    if (control.id != kNoControlId) {
        widget->setObjectName(QString::number(control.id));
    }
    ApplyFocusPolicy(control, widget);
    widget->setGeometry(PlaceOf(control, units, widget));
    return widget;
}

QWidget* FindControl(const QWidget* root, int id)
{
    if (root == nullptr || id == kNoControlId) {
        return nullptr;
    }
    return root->findChild<QWidget*>(QString::number(id));
}

}  // namespace vitrelle
