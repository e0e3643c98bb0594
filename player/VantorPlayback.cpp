// The play controls of the window and of the tiles' own bars: the play clock that drives the
// date and time labels and the time table, the refresh of the controls from the focused tab,
// the speed slider and its steps, pause, frame steps, jumps of ten seconds, first and last,
// seeking from the time table and sound.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "IDPWidget.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableWidget.h"
#include "VantorLook.h"

#include <QSignalBlocker>

#include <cstdlib>

namespace {

const QString kPlayImages = QStringLiteral(":/OSTREL/images/btn_play/");

// The folder of the hover pictures of the play buttons.
QString hoverFolder()
{
    return QStringLiteral(":/OSTREL/images/") + VantorLook::skinFolder() + QStringLiteral("btn_play/");
}

QString enabledLook(const QString& base)
{
    return QStringLiteral("QPushButton{background:transparent;qproperty-icon: url();background-image: "
                          "url(%1%2_nor_32.png);background-repeat: no-repeat;background-position: center;}"
                          "QPushButton:hover{background:transparent;background-image: url(%3%2_p_32.png);"
                          "background-repeat: no-repeat;background-position: center;}"
                          "QPushButton:pressed{background:transparent;border-image: url(%1%2_press_32.png);}")
        .arg(kPlayImages, base, hoverFolder());
}

// The folder of the disabled pictures: the light skin has its own.
QString disabledFolder()
{
    return configuration.lookSkin() == 1 ? QStringLiteral(":/OSTREL/images/light/btn_play/") : kPlayImages;
}

QString disabledLook(const QString& base)
{
    if (configuration.lookSkin() == 1)
        return QStringLiteral("QPushButton{background:transparent;qproperty-icon: url();background-image: "
                              "url(%1%2_dis_32.png);}")
            .arg(disabledFolder(), base);
    return QStringLiteral("QPushButton{background:transparent;background-image: url(%1%2_dis_32.png);}")
        .arg(disabledFolder(), base);
}

// The pressed and released looks of the speed slider's handle.
QString pressedHandle()
{
    return QStringLiteral("QSlider::handle {image: url(:/OSTREL/images/%1ic_handler_p_36.png); height: 36px; "
                          "width : 36px;}")
        .arg(VantorLook::skinFolder());
}

const QString kReleasedHandle = QStringLiteral(
    "QSlider::handle:disabled { border-image: url(:/OSTREL/images/ic_handler_dis_36.png); height: 36px; width : 36px; }");

// The speed text: greyed while nothing plays; while playing light on the dark skins' bottom bar
// and dark on the light skin's, where the light grey would not read.
const char* speedColour(bool playing)
{
    if (!playing)
        return "#5A5A5A";
    return configuration.lookSkin() == 1 ? "#3A3A3A" : "#BBBBBB";
}

struct Navigation {
    QPushButton* Ui::Vantor::*button;
    const char* base;
    const char* tip;
};

// The six navigation buttons, in the order the refresh draws them.
const Navigation kNavigation[] = {
    {&Ui::Vantor::tbPBFirst, "bt_backplay", QT_TRANSLATE_NOOP("Vantor", "First Play")},
    {&Ui::Vantor::tbPBLast, "bt_nextplay", QT_TRANSLATE_NOOP("Vantor", "Last Play")},
    {&Ui::Vantor::tbPBRW, "bt_rewind", QT_TRANSLATE_NOOP("Vantor", "Rewind Speed")},
    {&Ui::Vantor::tbPBBackFrame, "bt_backframe", QT_TRANSLATE_NOOP("Vantor", "Back Frame")},
    {&Ui::Vantor::tbPBForwordFrame, "bt_forwordframe", QT_TRANSLATE_NOOP("Vantor", "Forword Frame")},
    {&Ui::Vantor::tbPBFW, "bt_fast", QT_TRANSLATE_NOOP("Vantor", "Fast Speed")},
};

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---- Play clock and the control refresh ----

void Vantor::slotOneSecTimer()
{
    mOneSecTimer.stop();
    showPlayTime();
    checkPBControlUI();
    mOneSecTimer.start(900);
}

void Vantor::showPlayTime()
{
    QDateTime play = QDateTime::currentDateTime();
    if (mCurrentDisplay) {
        QDateTime focused = play;
        if (mCurrentDisplay->getFocusedPlayTime(focused))
            play = focused;
        else if (!mCurrentDisplay->getFocusedLastPlayTime(play) && mSeekTab == mCurrentDisplay
                 && mSeekTarget.isValid())
            // A seek into a gap: the time asked for, not the machine's clock.
            play = mSeekTarget;
    }
    ui->wgTimeTable->setPlayTime(play);

    const QDate d = play.date();
    QString date;
    if (configuration.DATE_FORMAT == 0)
        date = QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
    else if (configuration.DATE_FORMAT == 1)
        date = QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
    const QTime t = play.time();
    // A view without a picture yet has no time to show.
    ui->lbTime->setText(t.isValid() ? QStringLiteral("%1:%2:%3").arg(twoDigits(t.hour()), twoDigits(t.minute()),
                                                                      twoDigits(t.second()))
                                    : QString());
    ui->lbDate->setText(d.isValid() ? date : tr("No Date"));
}

void Vantor::followSeek(const QDateTime& target)
{
    mSeekTarget = target;
    mSeekTab = mCurrentDisplay;
    mSeekFollowAge.start();
    mSeekFollowTimer.start(40);
}

void Vantor::slotSeekFollow()
{
    showPlayTime();
    // Done once the site's clock runs from the target's first picture; a target without pictures
    // (a gap) is left to the play clock after a while.
    QDateTime play;
    const bool arrived = mCurrentDisplay && mCurrentDisplay->getFocusedPlayTime(play) && play.isValid()
                         && std::abs(play.secsTo(mSeekTarget)) <= 2;
    if (arrived || !mCurrentDisplay || mSeekFollowAge.elapsed() > SEEK_FOLLOW_MS)
        mSeekFollowTimer.stop();
}

// Empty by design: nothing is due on these timers in the player.
void Vantor::slotTenSecTimer() {}
void Vantor::slotReqRecDateInfoTimer() {}

void Vantor::setSpeedSliderQuietly(int index)
{
    const QSignalBlocker quiet(ui->hsPBSpeed);
    ui->hsPBSpeed->setValue(index);
}

void Vantor::setSpeedText(int factor, const char* colour)
{
    const QString text = QStringLiteral("x%1").arg(factor);
    ui->hsPBSpeed->setToolTip(text);
    ui->labelSpeed->setText(text);
    ui->labelSpeed->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(QLatin1String(colour)));
}

void Vantor::setNavigationLook(bool enabled)
{
    for (const Navigation& n : kNavigation) {
        QPushButton* b = ui.get()->*n.button;
        const QString base = QLatin1String(n.base);
        if (enabled) {
            b->setIcon(QIcon(kPlayImages + base + QStringLiteral("_nor_32.png")));
            b->setToolTip(tr(n.tip));
            b->setStyleSheet(enabledLook(base));
        } else {
            b->setIcon(QIcon(disabledFolder() + base + QStringLiteral("_dis_32.png")));
            b->setStyleSheet(disabledLook(base));
        }
        b->setEnabled(enabled);
    }
}

void Vantor::setPauseContinueLook(bool paused)
{
    QPushButton* b = ui->tbPBPauseContinue;
    b->setIcon(paused ? mPlayIcon : mPauseIcon);
    b->setToolTip(paused ? tr("Play") : tr("Pause"));
    b->setStyleSheet(enabledLook(paused ? QStringLiteral("bt_play") : QStringLiteral("bt_pause")));
}

void Vantor::checkPBControlUI()
{
    if (!mCurrentDisplay) {
        mLastControlMode = 4;
        return;
    }
    const int mode = mCurrentDisplay->getFocusedPlayMode();
    if (mode == 0) {
        // Every refresh, so that nothing left the slider elsewhere; no speed request goes out.
        setSpeedSliderQuietly(mPauseSpeedValue);
        if (mLastControlMode == 0)
            return;
        setNavigationLook(false);
        ui->hsPBSpeed->setEnabled(false);
        // The greyed x0 belongs to the disabled slider.
        ui->labelSpeed->setEnabled(false);
        QPushButton* b = ui->tbPBPauseContinue;
        b->setIcon(QIcon(kPlayImages + QStringLiteral("bt_play_nor_32.png")));
        b->setToolTip(tr("Play"));
        b->setStyleSheet(enabledLook(QStringLiteral("bt_play")));
        setSpeedText(0, speedColour(false));
        mLastControlMode = 0;
        return;
    }
    int index = 0;
    if (mode != 2 || !mCurrentDisplay->getPlaySpeed(index))
        return;
    ui->hsPBSpeed->setEnabled(true);
    ui->labelSpeed->setEnabled(true);
    setSpeedSliderQuietly(index);
    setSpeedText(mPBSpeedValue[qBound(mMinSpeedValue, index, mMaxSpeedValue)], speedColour(true));
    setPauseContinueLook(mCurrentDisplay->getIsPBPaused());
    if (mLastControlMode != mode) {
        setNavigationLook(true);
        mLastControlMode = 2;
    }
}

// ---- Speed ----

void Vantor::slotPBChangeSpeed(int index)
{
    if (!mCurrentDisplay)
        return;
    mCurrentDisplay->requestPBChangeSpeed(index, configuration.SKIP_PLAY);
    checkPBControlUI();
}

void Vantor::slotPBFW()
{
    if (!mCurrentDisplay)
        return;
    const int index = ui->hsPBSpeed->value();
    if (index < mMaxSpeedValue)
        mCurrentDisplay->requestPBChangeSpeed(index + 1, configuration.SKIP_PLAY);
    checkPBControlUI();
}

void Vantor::slotPBRW()
{
    if (!mCurrentDisplay)
        return;
    const int index = ui->hsPBSpeed->value();
    if (index > mMinSpeedValue)
        mCurrentDisplay->requestPBChangeSpeed(index - 1, configuration.SKIP_PLAY);
    checkPBControlUI();
}

void Vantor::slotPBsliderMoved(int index)
{
    // At 0 the handle keeps the look it had.
    if (index != 0)
        ui->hsPBSpeed->setStyleSheet(pressedHandle());
}

void Vantor::sliderReleased()
{
    // Letting go of the shuttle always plays on at normal speed.
    setSpeedSliderQuietly(mPauseSpeedValue + 1);
    if (mCurrentDisplay)
        mCurrentDisplay->requestPBChangeSpeed(mPauseSpeedValue + 1, configuration.SKIP_PLAY);
    ui->hsPBSpeed->setStyleSheet(kReleasedHandle);
    checkPBControlUI();
}

// ---- Pause, steps, jumps ----

void Vantor::slotPBPauseContinue()
{
    if (!mCurrentDisplay)
        return;
    const QString hover = hoverFolder();
    QIcon icon;
    if (mCurrentDisplay->getIsPBPaused()) {
        const QString pause = kPlayImages + QStringLiteral("bt_pause_nor_32.png");
        icon.addFile(pause, QSize(), QIcon::Normal, QIcon::On);
        icon.addFile(pause, QSize(), QIcon::Active, QIcon::Off);
        icon.addFile(pause, QSize(), QIcon::Selected, QIcon::Off);
        icon.addFile(hover + QStringLiteral("bt_pause_p_32.png"), QSize(), QIcon::Active, QIcon::On);
        icon.addFile(hover + QStringLiteral("bt_pause_p_32.png"), QSize(), QIcon::Selected, QIcon::On);
        ui->tbPBPauseContinue->setIcon(icon);
        mCurrentDisplay->requestPBContinue();
    } else {
        const QString play = kPlayImages + QStringLiteral("bt_play_nor_32.png");
        icon.addFile(play, QSize(), QIcon::Normal, QIcon::On);
        icon.addFile(play, QSize(), QIcon::Active, QIcon::Off);
        icon.addFile(kPlayImages + QStringLiteral("bt_pause_nor_32.png"), QSize(), QIcon::Selected, QIcon::Off);
        icon.addFile(hover + QStringLiteral("bt_play_p_32.png"), QSize(), QIcon::Active, QIcon::On);
        icon.addFile(hover + QStringLiteral("bt_pause_p_32.png"), QSize(), QIcon::Selected, QIcon::On);
        ui->tbPBPauseContinue->setIcon(icon);
        mCurrentDisplay->requestPBPause();
    }
    checkPBControlUI();
}

void Vantor::slotPBFFrame()
{
    if (!mCurrentDisplay)
        return;
    mCurrentDisplay->requestPBFFrame();
    checkPBControlUI();
}

void Vantor::slotPBBFrame()
{
    if (!mCurrentDisplay)
        return;
    mCurrentDisplay->requestPBBFrame();
    checkPBControlUI();
}

void Vantor::seekFocusedView(int seconds)
{
    if (!mCurrentDisplay)
        return;
    // The focused view's play time, else its last picture's, else its site's clock, else now.
    using Query = bool (UCDisplayFrame::*)(QDateTime&);
    QDateTime at = QDateTime::currentDateTime();
    for (Query query : {&UCDisplayFrame::getFocusedPlayTime, &UCDisplayFrame::getFocusedLastPlayTime,
                        &UCDisplayFrame::getFocusedSitePlayTime}) {
        QDateTime t = at;
        if ((mCurrentDisplay->*query)(t)) {
            at = t;
            break;
        }
    }
    mCurrentDisplay->requestTimegoto(at.addSecs(seconds), nullptr);
    followSeek(at.addSecs(seconds));
}

void Vantor::slotPBBack10Sec()
{
    seekFocusedView(-10);
}

void Vantor::slotPBFwd10Sec()
{
    seekFocusedView(10);
}

void Vantor::gotoRecordedEnd(bool latest)
{
    if (!mCurrentDisplay)
        return;
    QDateTime t;
    if (!(latest ? mCurrentDisplay->requestPBGotoLast(t) : mCurrentDisplay->requestPBGotoFirst(t)))
        return;
    followSeek(t);
    try {
        checkPBControlUI();
        modifyCalendar();
        mCurrentDisplay->requestCalendar(t.date().year() * 10000 + t.date().month() * 100 + 1);
        // Selecting the day is no seek of its own: the jump has sought already.
        const QSignalBlocker quiet(ui->cwCalendar);
        ui->cwCalendar->setSelectedDate(t.date());
        modifyCalendar();
    } catch (...) {
    }
}

void Vantor::slotGotoFirst()
{
    gotoRecordedEnd(false);
}

void Vantor::slotGotoLast()
{
    gotoRecordedEnd(true);
}

void Vantor::slotIndicatorMoved(int indicator, QDateTime time)
{
    if (!mCurrentDisplay)
        return;
    mOneSecTimer.stop();
    // The backup start and end marks (1 and 2) ask for no seek.
    if (indicator == 0) {
        mCurrentDisplay->requestTimegoto(time, nullptr);
        followSeek(time);
    }
    mOneSecTimer.start(900);
}

void Vantor::slotPBGotoPlay(QDateTime)
{
    if (mCurrentDisplay)
        checkPBControlUI();
}

void Vantor::slotSyncClicked()
{
    if (mCurrentDisplay)
        mCurrentDisplay->requestSync();
}

// ---- Sound ----

void Vantor::applyAudioToTabs()
{
    const bool vorn = VantorLook::profileHas("vorn");
    const QString folder = vorn ? QStringLiteral(":/OSTREL/images/vorn/") : QStringLiteral(":/OSTREL/images/");
    ui->pbAudio->setIcon(QIcon(folder + (mAudioOn ? QStringLiteral("volume16.png") : QStringLiteral("volume_mute16.png"))));
    for (UCDisplayFrame* tab : qAsConst(mDisplayFrames)) {
        tab->setEnableAudio(mAudioOn);
        tab->setAudioVolume(mSavedVolume);
    }
}

void Vantor::slotAudioClicked()
{
    int value = 0;
    if (mAudioOn) {
        mAudioOn = false;
        mSavedVolume = ui->hsAudio->value();
    } else {
        mAudioOn = true;
        value = mSavedVolume == 0 ? 1 : mSavedVolume;
    }
    ui->hsAudio->setValue(value);
    applyAudioToTabs();
}

void Vantor::slotSliderMove(int value)
{
    if (mAudioOn)
        mSavedVolume = value;
    mAudioOn = value >= 1;
    applyAudioToTabs();
}

// Digital zoom of the selected views, switched by what the first of them shows.
void Vantor::slotChannelDZoom()
{
    if (!mCurrentDisplay)
        return;
    const auto zoom = UCScreenMenu::FUNC_DZOOM;
    mCurrentDisplay->setFunctionStatus(zoom, !mCurrentDisplay->isFunctionStatus(zoom));
}
