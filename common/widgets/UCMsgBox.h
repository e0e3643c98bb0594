// Frameless, always-on-top message box of the main windows: title, message, OK and an optional
// function button; hides itself after the given seconds and can be dragged.
#pragma once

#include "ui_UCMsgBox.h"

#include <QDialog>
#include <QString>
#include <QTimer>

class QMouseEvent;

class UCMsgBox : public QDialog, public Ui_ucmsgbox
{
    Q_OBJECT
public:
    explicit UCMsgBox(QWidget* parent = nullptr);
    ~UCMsgBox() override;

    // seconds -1 keeps the message until OK or the function button; an empty functionText shows
    // no function button.
    void showMessage(QString title, QString message, int seconds, QString functionText);

    // Style of the product name label for a branding profile and skin.
    static QString logoStyleSheet(const QString& profile, int skin);

    int remainingSeconds() const { return m_remainingSeconds; }
    int timeoutSeconds() const { return m_timeoutSeconds; }
    QString message() const { return m_message; }
    bool isShowing() const { return m_showing; }
    bool isCountingDown() const { return m_timer.isActive(); }
    int tickInterval() const { return m_timer.interval(); }

signals:
    void signalTimeout();
    void signalOK();
    void signalFucntion(QString text);

public slots:
    void slotOneSecTimer();
    void slotOK();
    void slotFunction();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void fitToMessage();

    QTimer m_timer;
    int m_baseHeight = 0;
    int m_remainingSeconds = 15;
    int m_timeoutSeconds = 15;
    QString m_message;
    bool m_showing = false;
    int m_pressX = 0;
    int m_pressY = 0;
};
