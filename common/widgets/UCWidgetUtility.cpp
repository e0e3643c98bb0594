/*
 * Shows modal message boxes, fills labels and line edits, and works out which screen a window or
 * point is on. The screen searches take the first match in the order Qt lists the screens, and
 * they differ in what they return when nothing matches. The calls work on live widgets and
 * screens, so they belong on the GUI thread.
 */
#include "UCWidgetUtility.h"

#include "CConfiguration.h"
#include "UCUtility.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>

// ---- message box and images ----

int UCWidgetUtility::showDialog(QString title, QString text, int type)
{
    // An unknown type shows nothing and returns 0, which equals QMessageBox::NoButton; otherwise
    // the result is what exec returns.
    if (type < 1 || type > 3)
        return 0;
    QMessageBox box;
    // QMessageBox::setWindowModality re-parents the box and so resets its window flags: set the
    // modality first.
    if (type == 1)
        box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(title);
    box.setInformativeText(UCUtility::breakableText(text));
    box.setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint
                       | Qt::WindowMaximizeButtonHint);
    box.setStyleSheet(configuration.styleSheetText);
    if (type == 1) {
        box.setIcon(QMessageBox::Information);
    } else if (type == 2) {
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    }
    // Keeps the box at least 320 pixels wide.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(320, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                      0, 1, grid->columnCount());
    return box.exec();
}

void UCWidgetUtility::addImgToQLable(QLabel* label, QString path)
{
    if (!label)
        return;
    const QImage image(path);
    // An unreadable image clears the label instead of leaving the previous picture.
    label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// ---- screens ----

namespace {

QRect screenRect(const QScreen* screen, bool full)
{
    // The available geometry leaves out areas the desktop reserves, such as a task bar.
    return full ? screen->geometry() : screen->availableGeometry();
}

} // namespace

QRect UCWidgetUtility::getCurrentScreenRect(QWidget* widget, bool full)
{
    if (!widget)
        return {};
    // In screen coordinates for a top-level widget only; a child's geometry is relative to its
    // parent.
    const QRect geometry = widget->geometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The top left corner decides for all screens before the top right is tried, so a window
    // across two screens belongs to the one holding its left corner. With neither corner on a
    // screen, the widget's own rectangle is returned.
    for (const QScreen* s : screens)
        if (screenRect(s, full).contains(geometry.topLeft()))
            return screenRect(s, full);
    for (const QScreen* s : screens)
        if (screenRect(s, full).contains(geometry.topRight()))
            return screenRect(s, full);
    return geometry;
}

QRect UCWidgetUtility::getCurrentScreenRect(QPoint point, bool full)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {};
    for (const QScreen* s : screens)
        if (screenRect(s, full).contains(point))
            return screenRect(s, full);
    // A point outside all screens gets the last one listed.
    return screenRect(screens.last(), full);
}

bool UCWidgetUtility::isScreenRect(QRect rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* s : screens)
        if (s->availableGeometry().contains(rect.topLeft()))
            return true;
    // Reached when the top left corner is on no screen; the bottom corners are not considered.
    for (const QScreen* s : screens)
        if (s->availableGeometry().contains(rect.topRight()))
            return true;
    return false;
}

void UCWidgetUtility::setTextFromStart(QLineEdit* field, const QString& text)
{
    if (!field)
        return;
    field->setText(text);
    field->setCursorPosition(0); // setText leaves the cursor, and so the view, at the end
    // Keeps the whole text readable when the field is too narrow for it.
    field->setToolTip(text);
}
