// Whether the texts a grabbed window shows stand out from their ground, read from the grab.
#pragma once

#include "Contrast.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

namespace Readable {

// A rectangle of w, cut to what of w is visible, in the window's coordinates.
inline QRect areaIn(QWidget* window, QWidget* w, QRect local)
{
    local &= w->visibleRegion().boundingRect();
    return QRect(w->mapTo(window, local.topLeft()), local.size());
}

// The part of a widget that holds its text.
inline QRect textArea(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    // Inside a button's border, which may outdo its text.
    if (qobject_cast<QPushButton*>(w))
        return w->rect().adjusted(4, 4, -4, -4);
    return w->rect();
}

inline QString textOf(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->pixmap(Qt::ReturnByValue).isNull() ? label->text() : QString();
    // A tool button that shows its icon only draws no text.
    if (auto* tool = qobject_cast<QToolButton*>(w))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull() ? QString() : tool->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    return QString();
}

// What a text needs against its ground: 4.5 to 1 to be read; a disabled widget (text or mark)
// only has to be seen there, 1.5 to 1.
constexpr double kTextNeed = 4.5;
constexpr double kDisabledNeed = 1.5;

inline QColor centreColour(QWidget* window, const QImage& shot, QWidget* w, QRect local)
{
    return QColor::fromRgb(shot.pixel(areaIn(window, w, local).center()));
}

// Every label, button and check box with a text, shown in the window, stands out from its ground:
// the text need while enabled, the disabled need while disabled. The shot is of
// the window, or of the same window with some marks taken out (so that a button's icon does not
// stand in for its text).
inline QStringList unreadableTexts(QWidget* window, const QImage& shot, const QString& where)
{
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString text = textOf(w).trimmed();
        // A dialog of the window's own is a grab of its own.
        if (text.isEmpty() || text.startsWith('<') || !w->isVisible() || w->visibleRegion().isEmpty()
            || w->window() != window)
            continue;
        const QRect area = areaIn(window, w, textArea(w));
        if (area.width() < 4 || area.height() < 6)
            continue;
        const Contrast::Ink ink = Contrast::inkIn(shot, area);
        const double need = w->isEnabled() ? kTextNeed : kDisabledNeed;
        if (ink.contrast < need)
            faults << QStringLiteral("%1: %2 \"%3\" %4 on %5: %6")
                          .arg(where, w->objectName(), text, ink.ink.name(), ink.background.name())
                          .arg(ink.contrast, 0, 'f', 2);
    }
    return faults;
}

} // namespace Readable
