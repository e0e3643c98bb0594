// Sound of the display tab: the sound switch of its sites, the focus the sound part plays, the
// volume, and the sites' side of two-way audio; the output and the microphone are CTabSound's.
#include "UCDisplayFrame.h"

#include "CConfiguration.h"

#include <QMutexLocker>

namespace {

// Two-way audio to the whole device rather than to one channel.
constexpr int kWholeDevice = -1;

} // namespace

void UCDisplayFrame::setAudioOutputDevice(std::unique_ptr<IAudioOutputDevice> device)
{
    mSound.setOutputDevice(std::move(device));
}

void UCDisplayFrame::noteAudioFocus()
{
    // The audio threads compare sites and channels; they never touch the view, which the GUI
    // thread may close at any time.
    ISite* site = mFocusedWidget ? mFocusedWidget->getISitePtr(0) : nullptr;
    const int channel = mFocusedWidget ? mFocusedWidget->getChannel(0) : -1;
    mSound.setFocus(site, channel);
}

void UCDisplayFrame::receiveAudio(_AUDIODATA* block)
{
    if (block)
        mSound.play(*block);
}

void UCDisplayFrame::slotReceiveAudio(_AUDIODATA*)
{
}

void UCDisplayFrame::setEnableAudio(bool on)
{
    mEnableAudio = on;
    const int channel = mFocusedWidget ? mFocusedWidget->getChannel(0) : 0;
    for (IDPWidget* view : qAsConst(mWidgetList)) {
        ISite* site = view->getISitePtr(0);
        if (!site)
            continue;
        site->setEnableAudio(mEnableAudio);
        site->startAudio(channel);
    }
}

void UCDisplayFrame::setAudioVolume(int value)
{
    const double volume = value / 100.0;
    if (volume == 0.0)
        setEnableAudio(false);
    mSound.setVolume(volume);
}

void UCDisplayFrame::setEnableTwoway(bool on, int type)
{
    if (ISite* site = selectedSite()) {
        site->setEnableTwowayAudio(on, type);
        site->startAudio(mSelectedWidgetList.first()->getChannel(0));
    }
    if (on)
        initAudioInput();
    else
        stopAudioInput();
}

void UCDisplayFrame::getEnableTwoway(bool& on, int& type)
{
    if (ISite* site = selectedSite())
        site->getEnableTwowayAudio(on, type);
}

void UCDisplayFrame::initAudioInput()
{
    mSound.startMicrophone();
}

void UCDisplayFrame::stopAudioInput()
{
    mSound.stopMicrophone();
}

void UCDisplayFrame::slotReadMicData(const char* data, long long length)
{
    ISite* site = selectedSite();
    if (!site)
        return;
    const int target = configuration.TWOWAY_TYPE_DEVICE ? kWholeDevice : mSelectedWidgetList.first()->getChannel(0);
    site->sendTwowayAudio(data, int(length), target);
}
