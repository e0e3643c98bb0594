// Moving a recorder's views between its live and its playback site, and the sync command that
// brings the selected recorder's other views into the selected view's mode. The player opens no
// recorder sites: these roads are kept for the design (a file site has no other mode to switch
// to); tests drive them with stand-in sites.
// Threads: the GUI thread only; the view list is read under the tab's view-list lock.
#pragma once

#include "UCDisplayFrame.h"

#include <QCoreApplication>

class UCRecorderSwitch
{
    Q_DECLARE_TR_FUNCTIONS(UCDisplayFrame)
public:
    explicit UCRecorderSwitch(UCDisplayFrame& tab) : mTab(tab) {}
    UCRecorderSwitch(const UCRecorderSwitch&) = delete;
    UCRecorderSwitch& operator=(const UCRecorderSwitch&) = delete;

    void requestSync();
    void chageFromPBtoLive(bool site);
    void chageFromLivetoPB(const QDateTime& time, bool site);
    void chageFromPBtoLive_Site(IDPWidget* view);
    void chageFromPBtoLive(IDPWidget* view);
    void chageFromLivetoPB_Site(IDPWidget* view, const QDateTime& time);
    void chageFromLivetoPB(IDPWidget* view, const QDateTime& time, bool noSeek);

private:
    // Shared by the switch operations: finds or creates the site of the target mode.
    bool switchView(IDPWidget* view, int targetMode, bool wholeSite, const QDateTime& time, bool noSeek);

    UCDisplayFrame& mTab;
};
