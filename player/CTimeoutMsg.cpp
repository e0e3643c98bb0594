/*
 * A frameless message box that counts down and can show progress. Each timer tick lowers the
 * remaining seconds; at zero the timer stops, signalTimeout goes out and the dialog closes.
 * Accepting or rejecting also stops the countdown and puts the bar back to its minimum.
 */
#include "CTimeoutMsg.h"

#include "VantorResources.h"

#include <QEvent>

CTimeoutMsg::CTimeoutMsg(QString text, int seconds, QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
    , m_remainingSeconds(seconds)
    , m_message(text)
{
    VantorResources::init();
    setupUi(this);
    m_loadingImage = false;
    m_progressBar = true;
    progressBar->show();
    setAttribute(Qt::WA_TranslucentBackground);
}

CTimeoutMsg::~CTimeoutMsg()
{
    m_timer.stop();
}

void CTimeoutMsg::slotOneSecTimer()
{
    // With 3 seconds the third tick ends it; a start value of 0 or less ends on the first.
    if (--m_remainingSeconds > 0)
        return;
    m_timer.stop();
    emit signalTimeout();
    // Closing a dialog that is still visible runs reject, so signalCancel follows signalTimeout.
    close();
}

void CTimeoutMsg::setLoadingImage(bool on)
{
    m_loadingImage = on;
    cancelButton->setVisible(on);
}

void CTimeoutMsg::setProgressBar(bool on)
{
    m_progressBar = on;
    if (on) {
        progressBar->show();
    } else {
        progressBar->hide();
        progressBar->setValue(0);
    }
}

void CTimeoutMsg::setProgressBarRange(int min, int max)
{
    progressBar->show();
    progressBar->setRange(min, max);
    // Starts the bar at the new minimum, dropping progress from an earlier range.
    progressBar->setValue(min);
}

void CTimeoutMsg::setProgressBarValue(int value)
{
    progressBar->setValue(value);
}

void CTimeoutMsg::accept()
{
    m_timer.stop();
    progressBar->setValue(progressBar->minimum());
    QDialog::accept();
}

void CTimeoutMsg::reject()
{
    m_timer.stop();
    progressBar->setValue(progressBar->minimum());
    // Hidden before the owner hears of it: an owner that answers by closing the dialog then finds
    // it hidden, and the close does not come back here for a second cancel.
    QDialog::reject();
    emit signalCancel();
}

void CTimeoutMsg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
    QDialog::changeEvent(event);
}
