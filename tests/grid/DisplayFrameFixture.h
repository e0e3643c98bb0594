// A display tab under test: its fields opened to the tests, settings restored after every test,
// real backup folders written once per run, synthetic frames, and waiting with the event loop.
#pragma once

#include "GridFakes.h"

#include "BackupFolderWriter.h"
#include "CConfiguration.h"
#include "CThreadLedger.h"
#include "TestEnvironment.h"
#include "UCDisplayFrame.h"
#include "UCRecorderReconnect.h"
#include "SettingsGuard.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cstring>
#include <functional>
#include <memory>

class TestFrame : public UCDisplayFrame
{
public:
    explicit TestFrame(QWidget* parent = nullptr) : UCDisplayFrame(parent) {}

    using UCDisplayFrame::appendWidget;
    using UCDisplayFrame::createView;
    using UCDisplayFrame::mDBMetaLogManager;
    using UCDisplayFrame::mAnimationGroup;
    using UCDisplayFrame::mFocusedWidget;
    using UCDisplayFrame::mFullScreenWidget;
    using UCDisplayFrame::mHoverWidget;
    using UCDisplayFrame::mMaxMainStream;
    using UCDisplayFrame::mPopupWidget;
    using UCDisplayFrame::mSiteCloseWaitMs;
    using UCDisplayFrame::mSnapShotList;
    using UCDisplayFrame::mSnapShotMutex;
    using UCDisplayFrame::mFrameRouting;
    using UCDisplayFrame::mRotateTimer;
    using UCDisplayFrame::mSelectedWidgetList;
    using UCDisplayFrame::mWidgetList;
    using UCDisplayFrame::mSound;
    using UCDisplayFrame::mBottomTexts;
    using UCDisplayFrame::mRecDateInfoList;
    using UCDisplayFrame::mDBManager;
    using UCDisplayFrame::mDBLogManager;
    // Recorder roads, reconnection and site reports.
    using UCDisplayFrame::closeWidget;
    using UCDisplayFrame::mReconnect;
    using UCDisplayFrame::mSiteIdList;
    using UCDisplayFrame::mSiteReports;
    using UCDisplayFrame::SITE_REPORT_LIMIT;
};

// A site that records seeks and wants every frame.
class ShownSite : public FakeSite
{
public:
    explicit ShownSite(unsigned long long id, int openMode = OPENSITEPARAM::OPEN_BACKUP_FILE) : FakeSite(id)
    {
        param.openMode = openMode;
    }
    struct Goto { int year, month, day, hour, minute, second; };
    std::vector<Goto> gotos;
    std::vector<int> audioChannels;

    bool getMustReceived(int) override { return true; }
    int requestTimeGoto(int y, int mo, int d, int h, int mi, int s, bool) override
    {
        gotos.push_back({y, mo, d, h, mi, s});
        return 0;
    }
    void startAudio(int channel) override { audioChannels.push_back(channel); }
    // Disconnected once every channel of its mask was closed, so the tab ends and frees it.
    void closeChannel(int channel) override { closedMask |= 1ull << channel; }
    bool isDisconnectedAll() override { return (param.channelMask & ~closedMask) == 0; }
    unsigned long long closedMask = 0;
};

namespace DisplayFrameFixtures {

constexpr int kPatienceMs = 60000;


// A small folder plan: 4 s from 09:30:00 on 2024-01-15, 10 frames per second.
inline FolderPlan plan(const QString& root, QList<int> channels, int width, int height)
{
    FolderPlan p;
    p.root = root;
    p.channelList = channels;
    p.channels = channels.size();
    p.start = QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0), Qt::UTC);
    p.durationSeconds = 4;
    p.fileSeconds = 4;
    p.width = width;
    p.height = height;
    p.fps = 10;
    p.gop = 5;
    p.bitrateKbps = 100;
    p.clipSeconds = 1;
    p.writeIndexes = true;
    return p;
}

// Writes the plan and answers the day folder of its files.
inline QString write(const FolderPlan& p)
{
    BackupFolderWriter writer;
    if (!writer.write(p)) {
        ADD_FAILURE() << writer.error().toStdString();
        return QString();
    }
    return writer.siteFolder() + "/" + p.start.date().toString(QStringLiteral("yyyyMMdd"));
}

// Channel 0 at 160 x 96 and channel 1 at 192 x 112 in one day folder, so each tile's
// resolution text tells which channel reached it.
inline const QString& twoSizeFolder()
{
    static const QString folder = [] {
        const QString root = TestEnvironment::makeTempDir(QStringLiteral("twosize"));
        write(plan(root, {0}, 160, 96));
        return write(plan(root, {1}, 192, 112));
    }();
    return folder;
}

// Two channels of 30 s at 160 x 96: more pictures than a decode queue holds.
inline const QString& longFolder()
{
    static const QString folder = [] {
        FolderPlan p = plan(TestEnvironment::makeTempDir(QStringLiteral("long")), {0, 1}, 160, 96);
        p.durationSeconds = 30;
        p.fileSeconds = 30;
        return write(p);
    }();
    return folder;
}

// While it lives, answers every message box that opens with the given button, keeping count and
// the last box's text.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(int button) : button(button)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++answers;
                text = box->informativeText().remove(QChar(0x200B)); // without the invisible break chances
                box->done(this->button);
            }
        });
        timer.start(10);
    }
    int button;
    int answers = 0;
    QString text;
    QTimer timer;
};

// A heap frame as the decode thread would hand it over; the receiver frees it.
inline PUSHVIDEO* makeFrame(ISite* site, int channel, int width, int height, int date, int time,
                            unsigned char fill = 0x40)
{
    auto* f = new PUSHVIDEO;
    f->site = site;
    f->channel = channel;
    f->width = width;
    f->height = height;
    f->streamWidth = width;
    f->streamHeight = height;
    f->date = date;
    f->time = time;
    f->fps = 25;
    f->length = width * height * 4;
    f->image = new unsigned char[size_t(f->length)];
    std::memset(f->image, fill, size_t(f->length));
    for (int i = 3; i < f->length; i += 4)
        f->image[i] = 255;
    return f;
}

} // namespace DisplayFrameFixtures

class DisplayFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.keep(configuration.CAPTUREPATH, configuration.DATE_FORMAT, configuration.SHOW_TEXT_FPS,
                      configuration.SPEC_HIGH, configuration.STREAM_TYPE, configuration.ENABLE_LIVE_META_DATA,
                      configuration.ENABLE_RECONNECT);
        configuration.CAPTUREPATH = TestEnvironment::makeTempDir(QStringLiteral("capture")) + "/shots";
        configuration.DATE_FORMAT = 0;
        configuration.SHOW_TEXT_FPS = false;
        configuration.SPEC_HIGH = false;
        configuration.STREAM_TYPE = 1;
        configuration.ENABLE_LIVE_META_DATA = false;
        tab = std::make_unique<TestFrame>();
        tab->mSiteCloseWaitMs = 0;
        tab->resize(1000, 800);
    }

    void TearDown() override
    {
        tab.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settings.restore();
    }

    // A painter view showing (site, channel) in playback mode, placed in the tab's list.
    IDPWidget* addView(ISite* site, int channel)
    {
        IDPWidget* view = tab->createView(IDPWidget::DISPLAY_PAINTER);
        if (site)
            view->setSiteInfo(site, channel, -1);
        view->setPlaybackMode(true);
        tab->appendWidget(view);
        return view;
    }

    SettingsGuard settings;
    std::unique_ptr<TestFrame> tab;
};
