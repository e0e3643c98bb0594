#include "UCTabStrip.h"

#include <QEvent>
#include <QTabBar>

UCTabStrip::UCTabStrip(QWidget* parent) : QTabWidget(parent) {}

QSize UCTabStrip::sizeHint() const
{
    // Qt caps the hint of a tab widget with scroll buttons at 200 pixels of headers; what the hint
    // has beyond those is the frame, kept around the whole headers.
    QSize hint = QTabWidget::sizeHint();
    const int headers = tabBar()->sizeHint().width();
    const int frame = hint.width() - qMin(headers, 200);
    hint.setWidth(qMax(hint.width(), headers + frame));
    return hint;
}

void UCTabStrip::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    updateGeometry();
}

void UCTabStrip::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    updateGeometry();
}

bool UCTabStrip::event(QEvent* event)
{
    // The header bar asks again when a header is renamed (a language switch).
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QTabWidget::event(event);
}
