// Folders for the file browser's tests: backup folders written by the recording writer (with or
// without their day indexes, protected or not), day indexes made by hand for listings that need
// no playable data, and the steps a user takes in the browser.
#pragma once

#include "BackupFolderWriter.h"
#include "IDPWidget.h"
#include "MainWindowFixture.h"
#include "TestEnvironment.h"
#include "UCDisplayFrame.h"
#include "Vantor.h"
#include "ui_Vantor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeWidget>
#include <QtEndian>

namespace playertest {

inline const QDateTime kFolderStart(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);

struct BrowserFolder {
    int channels = 2;
    int seconds = 20;
    int fileSeconds = 10;
    bool indexes = true;
    QString password;
    QString name = QStringLiteral("CAM %1");
};

// Writes a backup folder of small pictures; returns the day folder that holds the files.
inline QString writeFolder(const BrowserFolder& b)
{
    FolderPlan p;
    p.root = TestEnvironment::makeTempDir(QStringLiteral("browse"));
    p.channels = b.channels;
    p.start = kFolderStart;
    p.durationSeconds = b.seconds;
    p.fileSeconds = b.fileSeconds;
    p.width = 160;
    p.height = 96;
    p.fps = 10;
    p.gop = 5;
    p.bitrateKbps = 100;
    p.clipSeconds = 1;
    p.sameClipForAll = true;
    p.writeIndexes = b.indexes;
    p.password = b.password;
    p.namePattern = b.name;
    BackupFolderWriter writer;
    if (!writer.write(p)) {
        ADD_FAILURE() << writer.error().toStdString();
        return QString();
    }
    return writer.siteFolder() + "/" + p.start.date().toString(QStringLiteral("yyyyMMdd"));
}

// Whether a view of the tab shows a picture of the day writeFolder records (a view without one
// shows the wall clock).
inline bool showsFolderDay(UCDisplayFrame* tab)
{
    const QDate day = kFolderStart.date();
    for (QObject* child : tab->children())
        if (auto* view = dynamic_cast<IDPWidget*>(child)) {
            int date = 0;
            int time = 0;
            if (view->getDateTime(date, time, 0) && date == day.year() * 10000 + day.month() * 100 + day.day())
                return true;
        }
    return false;
}

// A day index by hand: one entry at the time of day, all minutes empty.
inline QByteArray indexBytes(int date, int channel, const QByteArray& name, quint32 hhmmss, bool isProtected = false)
{
    QByteArray b;
    char word[4];
    auto put32 = [&](quint32 v) {
        qToLittleEndian<quint32>(v, word);
        b.append(word, 4);
    };
    put32(static_cast<quint32>(date));
    b.append(static_cast<char>(channel));
    b.append(static_cast<char>(name.size()));
    b.append(name);
    b.append(static_cast<char>(isProtected ? 1 : 0));
    b.append(QByteArray(32, isProtected ? '\x5a' : '\0'));
    b.append(QByteArray(1440, '\0'));
    put32(1);
    put32(400);
    put32(hhmmss);
    return b;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The browser's steps on a window.
struct Browser {
    Vantor* window;
    Ui::Vantor* f;

    QFileSystemModel* model() const { return qobject_cast<QFileSystemModel*>(f->trDriveList->model()); }
    // A double click on the folder in the drive tree.
    void list(const QString& folder) const { window->slotFolderListClicked(model()->index(folder)); }
    int count() const { return f->trFileList->topLevelItemCount(); }
    QString text(int i) const { return f->trFileList->topLevelItem(i)->text(0); }
    bool waitForItems(int n, int ms = 60000) const
    {
        return waitFor([&] { return count() >= n; }, ms);
    }
    // Selects the item and double-clicks it, as the list's doubleClicked signal runs the road.
    void open(int i) const
    {
        f->trFileList->setCurrentItem(f->trFileList->topLevelItem(i));
        emit f->trFileList->doubleClicked(f->trFileList->currentIndex());
    }
    void mode(bool whole) const
    {
        QPushButton* b = whole ? f->pbFileMultiChannel : f->pbFileOneChannel;
        b->click();
    }
    void password(const QString& text) const
    {
        f->pbSSFPassword->setChecked(!text.isNull());
        f->leSSFPassword->setText(text);
    }
};

} // namespace playertest
