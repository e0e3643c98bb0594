// The row of display tabs: two tab widgets kept in step (tabbar shows the headers, twDisplay holds
// the display tabs), activating and closing a tab, and the tabs' notices to the window.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CTimeoutMsg.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableWidget.h"

void Vantor::slotActivateTabHeader(int index)
{
    ui->twDisplay->setCurrentIndex(index);
    mCurrentDisplay = qobject_cast<UCDisplayFrame*>(ui->twDisplay->currentWidget());
    for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
        if (tab != mCurrentDisplay)
            tab->setGlwidgetStopDisplay(true, nullptr);
    if (mCurrentDisplay)
        mCurrentDisplay->setGlwidgetStopDisplay(false, nullptr);
}

void Vantor::slotCloseTabHeader(int index)
{
    auto* tab = qobject_cast<UCDisplayFrame*>(ui->twDisplay->widget(index));
    const QList<UCDisplayFrame*> tabs = mDisplayFrames;
    for (UCDisplayFrame* entry : tabs) {
        if (!tab || entry != tab)
            continue;
        closeDisplay(entry);
        entry->closeAll();
        entry->close();
    }
    // The page goes first, so that the activation the header's removal runs finds the pages in
    // step with the headers.
    // A closed tab deletes itself; its views and sites end with it.
    if (tab)
        ui->twDisplay->removeTab(ui->twDisplay->indexOf(tab));
    if (index >= 0 && index < ui->tabbar->count()) {
        QWidget* header = ui->tabbar->widget(index);
        ui->tabbar->removeTab(index);
        delete header;
    }
    ui->twDisplay->setCurrentIndex(0);
    ui->tabbar->setCurrentIndex(0);
    mCurrentDisplay = qobject_cast<UCDisplayFrame*>(ui->twDisplay->currentWidget());
    if (mCurrentDisplay)
        mCurrentDisplay->setGlwidgetStopDisplay(false, nullptr);
    emit signalLoadingDialogClose();
}

void Vantor::closeDisplay(UCDisplayFrame* tab)
{
    const int at = mDisplayFrames.lastIndexOf(tab);
    if (at >= 0)
        mDisplayFrames.removeAt(at);
    if (mCurrentDisplay == tab)
        mCurrentDisplay = nullptr;
}

// A double click on a header renames nothing in the player.
void Vantor::slotChangeTabName(int) {}
void Vantor::slotDropDownDisplay(int) {}
void Vantor::slotRemoveDisplay(QString) {}

void Vantor::slotAfterFocusChanged()
{
    mFocusTimer.stop();
    if (!mCurrentDisplay)
        return;
    modifyCalendar();
    const QDate d = ui->cwCalendar->selectedDate();
    mCurrentDisplay->requestCalendar(d.year() * 10000 + d.month() * 100 + d.day());
    unsigned long long siteId = 0;
    int channel = -1;
    pointTimeTableAtFocus(siteId, channel);
}

void Vantor::slotSetDisplayFocused(UCDisplayFrame* tab)
{
    mCurrentDisplay = tab;
}

void Vantor::slotFocusChange(UCDisplayFrame* tab, QWidget*)
{
    mCurrentDisplay = tab;
    if (mBottomBarVisible)
        mFocusTimer.start(300);
}

void Vantor::slotCloseDisplay(UCDisplayFrame* tab)
{
    if (mDisplayFrames.contains(tab)) {
        closeDisplay(tab);
        tab->closeAll();
        tab->close();
        if (mSeekTab == tab)
            mSeekTab = nullptr;
    }
    mCurrentDisplay = qobject_cast<UCDisplayFrame*>(ui->twDisplay->currentWidget());
}

void Vantor::slotDisplayFrameToMain(UCDisplayFrame* tab, int code, unsigned long long)
{
    if (code == 1)
        ui->tabbar->repaint();
    // Views created or grouped: the tab's stopped views draw again.
    if (tab && (code == 1 || code == 2))
        tab->setGlwidgetStopDisplay(false, nullptr);
    int total = 0;
    for (UCDisplayFrame* each : qAsConst(mDisplayFrames))
        total += each->getChannelCount();
    for (UCDisplayFrame* each : qAsConst(mDisplayFrames))
        each->setOtherFrameChannel(total);
    if (mLoadingDlg)
        mLoadingDlg->close();
}
