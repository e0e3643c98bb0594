// A recording for the main window's tests, written once per run by the recording writer, and
// opening it in a display tab through the tab's own open road.
#pragma once

#include "BackupFolderWriter.h"
#include "IDPWidget.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "UCDisplayFrame.h"

#include <gtest/gtest.h>

namespace playertest {

inline const QDateTime kRecordingStart(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);

// A small recording of the given span from kRecordingStart, at 160 x 96 and 10 pictures a second,
// with its indexes.
inline FolderPlan recordingPlan(const QString& root, int seconds)
{
    FolderPlan p;
    p.root = root;
    p.channels = 2;
    p.start = kRecordingStart;
    p.durationSeconds = seconds;
    p.fileSeconds = seconds;
    p.width = 160;
    p.height = 96;
    p.fps = 10;
    p.gop = 5;
    p.bitrateKbps = 100;
    p.clipSeconds = 1;
    p.writeIndexes = true;
    return p;
}

// Writes the plan and answers its day folder.
inline QString writeDayFolder(const FolderPlan& p)
{
    BackupFolderWriter writer;
    if (!writer.write(p)) {
        ADD_FAILURE() << writer.error().toStdString();
        return QString();
    }
    return writer.siteFolder() + "/" + p.start.date().toString(QStringLiteral("yyyyMMdd"));
}

// Two channels of a minute: long enough to be still playing while a test works on it.
inline const QString& recording()
{
    static const QString folder =
        writeDayFolder(recordingPlan(TestEnvironment::makeTempDir(QStringLiteral("recording")), 60));
    return folder;
}

// Whether the view has shown a picture of the recording (it holds the picture's date).
inline bool showsPicture(IDPWidget* view)
{
    int date = 0;
    int time = 0;
    return view->getDateTime(date, time, 0) && date > 0;
}

// Opens both channels in the tab and waits until each view shows a picture's time.
inline QList<IDPWidget*> openRecording(UCDisplayFrame* tab)
{
    tab->openFolderItem(1, QPoint(-1, -1), recording(), kRecordingStart, 2, QString());
    QList<IDPWidget*> views;
    for (QObject* child : tab->children())
        if (auto* view = dynamic_cast<IDPWidget*>(child))
            views << view;
    EXPECT_EQ(views.size(), 2);
    // (The date text of a new view shows the wall clock until a picture arrives.)
    EXPECT_TRUE(waitFor([&] {
        for (IDPWidget* v : views)
            if (!showsPicture(v))
                return false;
        return !views.isEmpty();
    }));
    return views;
}

} // namespace playertest
