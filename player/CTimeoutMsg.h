// The player's wait window: a translucent loading picture over a thin progress bar, shown while
// the channels of a folder open or close. A click on the picture cancels the wait.
#pragma once

#include "ui_CTimeoutMsg.h"

#include <QDialog>
#include <QString>
#include <QTimer>

class CTimeoutMsg : public QDialog, public Ui_TimeoutMsg
{
    Q_OBJECT
public:
    // text and seconds are kept for the count-down step; neither is shown.
    CTimeoutMsg(QString text, int seconds, QWidget* parent = nullptr);
    ~CTimeoutMsg() override;

    bool isLoadingImage() const { return m_loadingImage; }
    bool isProgressBar() const { return m_progressBar; }
    int remainingSeconds() const { return m_remainingSeconds; }
    QString message() const { return m_message; }
    bool isCountingDown() const { return m_timer.isActive(); }

signals:
    void signalTimeout();
    void signalCancel();

public slots:
    void slotOneSecTimer();
    void setLoadingImage(bool on);
    void setProgressBar(bool on);
    void setProgressBarRange(int min, int max);
    void setProgressBarValue(int value);
    void accept() override;
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_loadingImage = false;
    bool m_progressBar = true;
    // Count-down of the wait; nothing starts it, accept and reject stop it.
    QTimer m_timer;
    int m_remainingSeconds = 0;
    QString m_message;
};
