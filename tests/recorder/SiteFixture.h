// A recorder simulator serving a folder of recordings made by the test, a started network service,
// and a recorder site opened on it the way the backup pages open one.
#pragma once

#include "CRecorderSimulator.h"
#include "IBackupSite.h"
#include "INetworkService.h"
#include "RecorderEvents.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>


// What a test knows about one file it wrote: the fields that make up its name and the exact bytes,
// kept so that a copy can be compared with them later.
struct Recording
{
    int channel;
    int date; // yyyymmdd
    int time; // hhmmss
    bool d;
    std::size_t size;
    QByteArray bytes;

    std::string relativePath() const
    {
        char name[64];
        // Date and time are zero-padded to eight and six digits, the channel to two: channel 5 at
        // 235959 on 20240115 with d set gives "20240115/23595905D.ssf", and time 0 gives "000000".
        std::snprintf(name, sizeof name, "%08d/%06d%02d%c.ssf", date, time, channel, d ? 'D' : 'S');
        return name;
    }
};

class SiteFixture : public ::testing::Test
{
public:
    static constexpr int KEEPALIVE_MS = 100;
    // Cut to 32 bits it would become 0x34, so a narrowing on the way shows as a wrong id.
    static constexpr uint64_t SITE_ID = 0x1200000034ull; // wider than 32 bits on purpose
    static constexpr intptr_t OWNER = 0x5A5A;

protected:

    // The service runs before any test body, since openSite hands it to the site.
    void SetUp() override
    {
        root = TestEnvironment::makeTempDir("site").toStdString();
        ASSERT_TRUE(CreateNetworkService(&service));
        service->start();
    }

    void TearDown() override
    {
        // The site goes first because it works on the service, and the service is stopped and
        // joined before it is destroyed. closeSite does nothing if the test already closed its
        // site.
        closeSite();
        if (service) {
            service->stop();
            service->join();
            DestroyNetworkService(&service);
            service = nullptr;
        }
        if (sim)
            sim->stop();
    }

    // The same seed gives the same bytes in every run, so a failed comparison can be repeated.
    static QByteArray randomBytes(std::size_t n, unsigned seed)
    {
        std::mt19937 gen(seed);
        QByteArray b(int(n), '\0');
        for (auto& c : b)
            c = char(gen());
        return b;
    }

    // Writes the file and remembers it. The seed mixes channel and time: channel 1 at 83000 uses
    // 7919 + 83000 = 90919. The returned reference holds only until the next call, which may move
    // the vector's elements.
    const Recording& addRecording(int channel, int date, int time, bool d, std::size_t size)
    {
        Recording r{channel, date, time, d, size, randomBytes(size, unsigned(channel * 7919 + time))};
        const std::string path = root + "/" + r.relativePath();
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        std::ofstream out(path, std::ios::binary);
        out.write(r.bytes.constData(), std::streamsize(r.bytes.size()));
        recordings.push_back(r);
        return recordings.back();
    }

    void startSimulator(CRecorderSimulator::Options o = {})
    {
        // These two fields are set last and replace whatever the caller put there.
        o.folder = root;
        o.httpPort = -1;
        sim = std::make_unique<CRecorderSimulator>(o);
        std::string error;
        ASSERT_TRUE(sim->start(&error)) << error;
    }

    // Takes account and camera count from the running simulator, so a login with the result
    // succeeds unless the test changes it. Without a port the simulator must already be started;
    // with one, no simulator is needed.
    BACKUPSITEPARAM siteParam(int port = -1)
    {
        BACKUPSITEPARAM p;
        p.siteId = SITE_ID;
        p.siteName = "Lobby";
        p.host = "127.0.0.1";
        p.port = port >= 0 ? port : sim->port();
        p.user = sim ? sim->options().user : "admin";
        p.password = sim ? sim->options().password : "";
        p.cameraCount = sim ? sim->options().cameras : 16;
        events.bind(p);
        return p;
    }

    // keepAliveMs below 0: the fixture's default cycle.
    void openSite(BACKUPSITEPARAM p, int keepAliveMs = -1,
                  int loginLimitMs = IBackupSource::DEFAULT_LOGIN_LIMIT_MS)
    {
        ASSERT_TRUE(CreateBackupSite(&site, IBackupSite::TYPE_KESWIN,
                                     keepAliveMs < 0 ? defaultKeepAliveMs : keepAliveMs, loginLimitMs));
        // The factory also returns true for a type it does not know and leaves the pointer alone,
        // so the pointer is checked separately.
        ASSERT_NE(site, nullptr);
        p.owner = OWNER;
        // Initialize has to come before Open: without the service Open returns false.
        site->Initialize(service);
        site->Open(&p);
    }

    void openSite() { openSite(siteParam()); }

    // True as soon as any login result has arrived; whether it was a success is for the test to
    // check.
    bool waitForLogin(int timeoutMs = kEngineWaitMs)
    {
        return events.waitFor([](RecorderEvents& e) { return !e.logins.empty(); }, timeoutMs);
    }

    // Ends the site in the owners' order; nothing may reach the callbacks afterwards.
    void closeSite()
    {
        if (!site)
            return;
        site->EndRead();
        site->Destroy();
        DestroyBackupSite(&site);
        // DestroyBackupSite leaves the pointer as it was; clearing it here keeps a second
        // closeSite, such as the one in TearDown, from destroying the site twice.
        site = nullptr;
        // Sealed only after the site is gone: callbacks during EndRead and Destroy are allowed,
        // later ones are not. A test that opens another site calls unseal first.
        events.seal();
    }

    std::vector<Recording> recordingsOf(int channel, int date) const
    {
        std::vector<Recording> out;
        for (const auto& r : recordings)
            if (r.channel == channel && r.date == date)
                out.push_back(r);
        // Ordered by time; at the same time the one without d comes first, as false sorts before
        // true.
        std::sort(out.begin(), out.end(), [](const Recording& a, const Recording& b) {
            return std::make_pair(a.time, a.d) < std::make_pair(b.time, b.d);
        });
        return out;
    }

    // Long enough that a sanitizer build under load never misses an answer by four cycles;
    // tests of the keep-alive itself set KEEPALIVE_MS.
    int defaultKeepAliveMs = 250;
    std::string root;
    std::vector<Recording> recordings;
    std::unique_ptr<CRecorderSimulator> sim;
    // Both raw pointers belong to the fixture and are released through their Destroy functions;
    // null means there is nothing to release.
    INetworkService* service = nullptr;
    IBackupSite* site = nullptr;
    RecorderEvents events;
};
