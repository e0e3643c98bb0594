// The window helpers of both programs: the modal message box, a picture in a label and the
// screens a window is on. The engine's plain helpers are in UCUtility.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

class UCWidgetUtility
{
public:
    // Modal message box: 1 information, 2 question (Yes/No, Yes default), 3 plain; other types show
    // nothing and give 0. Returns the button code.
    static int showDialog(QString title, QString text, int type);
    static void addImgToQLable(QLabel* label, QString path);
    // A read-only field that shows the beginning of a long text, and all of it as its tool tip.
    static void setTextFromStart(QLineEdit* field, const QString& text);

    static QRect getCurrentScreenRect(QWidget* widget, bool full);
    static QRect getCurrentScreenRect(QPoint point, bool full);
    static bool isScreenRect(QRect rect);
};
