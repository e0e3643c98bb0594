// Reconnection of the tab's recorder sites after network failures, and the network errors told
// to the user. The player opens no recorder sites: this serves the tab's recorder roads, kept for
// the design; tests drive it with stand-in sites given through UCDisplayFrame::setSiteFactory.
// Threads: receiveNetworkError runs on the failing sites' threads and takes mReconnectMutex alone;
// everything else runs on the GUI thread. mReconnectMutex is held only around its own fields,
// never while calling a site or the tab.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <atomic>
#include <mutex>

class ISite;
class UCDisplayFrame;
class UCRecorderSites;
struct RECONNECT_ITEM;

class UCRecorderReconnect
{
    Q_DECLARE_TR_FUNCTIONS(UCDisplayFrame)
public:
    // Requests queued from the sites' threads at most.
    static constexpr int RECONNECT_QUEUE_LIMIT = 256;

    UCRecorderReconnect(UCDisplayFrame& tab, UCRecorderSites& sites);
    ~UCRecorderReconnect();
    UCRecorderReconnect(const UCRecorderReconnect&) = delete;
    UCRecorderReconnect& operator=(const UCRecorderReconnect&) = delete;

    // A network source's failure, on the site's thread: queued for a reconnection, a channel
    // reopen or the user.
    void receiveNetworkError(unsigned long long siteId, int channelMask, int code, const char* text,
                             unsigned long long site);
    void slotReconnectStart();
    void slotReconnect();
    void slotReopenP2PChannel(unsigned long long site);
    void slotNetworkError(unsigned long long siteId, int code, const QString& text);
    // A site the tab frees takes every request still queued for it along.
    void forgetSiteRequests(ISite* site);
    // Stops the timer and drops every queued request.
    void clear();

    // Milliseconds between a failure report and the pass; below 0 the RECONNECT_INTERVAL
    // setting decides (the default).
    void setReconnectInterval(int ms) { mReconnectIntervalMs = ms; }
    int queuedRequests() const;
    const QTimer& timer() const { return mReconnectTimer; }

private:
    ISite* replaceFailedSite(RECONNECT_ITEM* item);
    void rebindViews(ISite* from, ISite* to);

    UCDisplayFrame& mTab;
    UCRecorderSites& mSites;
    int mReconnectIntervalMs = -1;
    QTimer mReconnectTimer;
    // Guards the queue, the channel masks to reopen per site, the pass being run and whether a
    // start request already waits for the GUI thread. Nothing under it takes it again.
    mutable std::mutex mReconnectMutex;
    QList<RECONNECT_ITEM*> mReconnectList;
    QList<RECONNECT_ITEM*> mReconnectPass;
    QHash<ISite*, unsigned> mReopenPending;
    bool mReconnectStartQueued = false;
    // Network errors on their way to the GUI thread.
    std::atomic<int> mNetworkErrorsQueued{0};
};
