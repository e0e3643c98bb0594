// The play controls of the window and of the tiles' own bars: speed steps, frame steps, jumps of
// ten seconds, pause, first and last, the play clock and sound.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "IDPWidget.h"
#include "ISite.h"
#include "UCDisplayFrame.h"
#include "UCUtility.h"

#include <algorithm>

IDPWidget* Vantor::sendingView() const
{
    return dynamic_cast<IDPWidget*>(sender());
}

void Vantor::slotPBRW()
{
    if (!mCurrentDisplay)
        return;
    ui->hsPBSpeed->setValue(std::max(mMinSpeedValue, ui->hsPBSpeed->value() - 1));
    // Not yet offered by the display tab: requestPBChangeSpeed(index, SKIP_PLAY).
}

void Vantor::slotPBFW()
{
    if (!mCurrentDisplay)
        return;
    ui->hsPBSpeed->setValue(std::min(mMaxSpeedValue, ui->hsPBSpeed->value() + 1));
    // Not yet offered by the display tab: requestPBChangeSpeed(index, SKIP_PLAY).
}

// Not yet offered by the display tab: requestPBFFrame() and requestPBBFrame().
void Vantor::slotPBFFrame() {}
void Vantor::slotPBBFrame() {}

void Vantor::seekSendingView(int seconds)
{
    // Only a tile's own bar names the tile; the focused view of the tab (getFocusedPlayTime) is not
    // offered by the display tab yet.
    IDPWidget* view = sendingView();
    if (!mCurrentDisplay || !view)
        return;
    ISite* site = view->getISitePtr(0);
    if (!site)
        return;
    int date = 0;
    int time = 0;
    QDateTime at;
    if (site->getPlayTimeByChannel(view->getChannel(0), &date, &time))
        at = UCUtility::getDateTimeFromInt(date, time);
    if (!at.isValid())
        view->getDateTime(at, 0);
    if (at.isValid())
        mCurrentDisplay->requestTimegoto(at.addSecs(seconds), site);
}

void Vantor::slotPBBack10Sec()
{
    seekSendingView(-10);
}

void Vantor::slotPBFwd10Sec()
{
    seekSendingView(10);
}

// Not yet offered by the display tab: getIsPBPaused(), requestPBPause() and requestPBContinue().
void Vantor::slotPBPauseContinue() {}

// The time is not used: the controls are refreshed from the focused tab, which the control
// refresh (still to come) reads.
void Vantor::slotPBGotoPlay(QDateTime) {}

// Still to come with the play controls: the play clock, the control refresh, the speed slider,
// first and last, seeking from the time table and sound.
void Vantor::slotOneSecTimer() {}
void Vantor::slotTenSecTimer() {}
void Vantor::slotReqRecDateInfoTimer() {}
void Vantor::slotPBChangeSpeed(int) {}
void Vantor::slotPBsliderMoved(int) {}
void Vantor::sliderReleased() {}
void Vantor::slotGotoFirst() {}
void Vantor::slotGotoLast() {}
void Vantor::slotIndicatorMoved(int, QDateTime) {}
void Vantor::slotAudioClicked() {}
void Vantor::slotSliderMove(int) {}
void Vantor::slotChannelDZoom() {}
