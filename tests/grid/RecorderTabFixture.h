// A display tab whose recorder sites come from the test: the tab's site factory makes
// RecorderSite objects, its dialogs are answered at once, the site database holds the rows a
// test writes, and the settings the recorder roads read are put back after every test.
#pragma once

#include "DisplayFrameFixture.h"
#include "RecorderSite.h"
#include "SiteRows.h"

#include <QSignalSpy>

#include <memory>
#include <vector>

class RecorderTabTest : public DisplayFrameTest
{
protected:
    void SetUp() override
    {
        DisplayFrameTest::SetUp();
        settings.keep(configuration.LAST_EL1, configuration.RECONNECT_INTERVAL, configuration.LIVESTORAGEPATH,
                      configuration.ENABLE_LIVE_STORAGE, configuration.LIVE_STORAGE_I_FRAME,
                      configuration.VIDEOLOSS_DISPLAY);
        configuration.LAST_EL1 = QStringLiteral("operator");
        configuration.ENABLE_RECONNECT = true;
        configuration.RECONNECT_INTERVAL = 3;
        configuration.LIVESTORAGEPATH = QStringLiteral("/srv/live");
        configuration.ENABLE_LIVE_STORAGE = true;
        configuration.LIVE_STORAGE_I_FRAME = false;
        SiteRows::clear();
        logMark = SiteRows::lastId(SiteRows::logPath(), "ostrellog");
        useTestSites(*tab);
        messages = std::make_unique<QSignalSpy>(tab.get(), &UCDisplayFrame::signalAutoCloseMessage);
    }

    void TearDown() override
    {
        messages.reset();
        DisplayFrameTest::TearDown();
    }

    // The tab makes its sites here; a test may turn production off.
    void useTestSites(UCDisplayFrame& frame)
    {
        frame.setSiteFactory([this](ISite** out, ISite::MODEL model, ISite::SITE_TYPE) {
            models.push_back(model);
            if (produce) {
                auto* site = new RecorderSite(model);
                made.push_back(site);
                *out = site;
            }
            return true;
        });
        frame.setDialogFunction([this](QString title, QString text, int) {
            dialogs << title + QStringLiteral(": ") + text;
            return 0;
        });
    }

    // Log rows written since the test began: type|user|name|ip|channel|mac|reqTime.
    QStringList logRows() const
    {
        return SiteRows::rowsAfter(SiteRows::logPath(), "ostrellog", logMark,
                                   "log_type, log_user, site_name, site_ip, site_channel, site_mac, site_reqTime");
    }

    RecorderSite* last() const { return made.empty() ? nullptr : made.back(); }

    // Runs the queued slots and the events the sites' threads posted.
    static void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

    std::vector<RecorderSite*> made;   // freed by the tab; compare, or check RecorderSite::alive first
    std::vector<ISite::MODEL> models;
    bool produce = true;
    QStringList dialogs;
    long long logMark = 0;
    std::unique_ptr<QSignalSpy> messages;
};
