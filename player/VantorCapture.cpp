// Capture of a view by grabbing its widget, for views whose site cannot deliver the decoded
// picture (no site, no picture yet, or the end of the recording).
#include "Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"
#include "UCDlgCaptureMasking.h"
#include "UCUtility.h"

#include <QFileInfo>
#include <QPixmap>

bool Vantor::captureScreen(IDPWidget* view)
{
    if (!view)
        return false;
    const int channel = view->getChannel(0);
    QDateTime at;
    if (!mCurrentDisplay || !mCurrentDisplay->getFocusedPlayTime(at) || !at.isValid())
        if (!view->getDateTime(at, 0) || !at.isValid())
            at = QDateTime::currentDateTime();
    const QDate d = at.date();
    const QTime t = at.time();
    QString file = QString::asprintf("%s/%d%d_ch%02d.png", configuration.CAPTUREPATH.toUtf8().constData(),
                                     d.year() * 10000 + d.month() * 100 + d.day(),
                                     t.hour() * 10000 + t.minute() * 100 + t.second(), channel + 1);
    // Two grabs within a second share the name: the later one is numbered instead of replacing.
    for (int tries = 0; QFileInfo::exists(file) && tries < 1000; ++tries)
        file = UCUtility::addFileNumber(file);

    auto* widget = dynamic_cast<QWidget*>(view);
    const QImage picture = (widget ? widget : static_cast<QWidget*>(this))->grab(QRect(0, 0, -1, -1)).toImage();
    // Written whole or not at all: a full disk leaves no broken picture behind.
    QString error;
    return !picture.isNull() && UCDlgCaptureMasking::writeImage(picture, file, "PNG", &error);
}
