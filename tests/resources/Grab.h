// A grab of a shown widget as the user sees it; with VANTOR_GRAB_DIR set it is also kept there
// under the given name, for a look by eye.
#pragma once

#include <QApplication>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

inline QImage grabOf(QWidget* window, const QString& name)
{
    QApplication::processEvents();
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString keep = qEnvironmentVariable("VANTOR_GRAB_DIR");
    if (!keep.isEmpty())
        shot.save(keep + "/" + QString(name).replace(QRegularExpression("[^A-Za-z0-9_]+"), "_") + ".png");
    return shot;
}
