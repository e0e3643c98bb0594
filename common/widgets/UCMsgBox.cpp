#include "UCMsgBox.h"

#include "CConfiguration.h"
#include "UCUtility.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>

#include <algorithm>

UCMsgBox::UCMsgBox(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint)
{
    setupUi(this);
    // Long texts (paths, lost connections, full disks) wrap instead of being cut at both edges.
    lbMsg->setWordWrap(true);
    m_baseHeight = height();
    m_pressX = 0;
    m_pressY = 0;

    lbLogo->setText(appName2);
    lbLogo->setStyleSheet(logoStyleSheet(configuration.getOEMString(-1), configuration.SKIN));

    m_remainingSeconds = 15;
    m_timeoutSeconds = 15;
    m_showing = false;

    connect(&m_timer, &QTimer::timeout, this, &UCMsgBox::slotOneSecTimer);
    connect(pbOk, &QPushButton::clicked, this, &UCMsgBox::slotOK);
    connect(pbMsgFunction, &QPushButton::clicked, this, &UCMsgBox::slotFunction);
    pbMsgFunction->hide();
}

UCMsgBox::~UCMsgBox()
{
    m_timer.stop();
}

QString UCMsgBox::logoStyleSheet(const QString& profile, int skin)
{
    const char* colour = "rgb(241,92,34)";
    if (profile.contains(QLatin1String("solvane")))
        colour = "rgb(33,167,211)";
    else if (profile.contains(QLatin1String("lumis")))
        colour = "rgb(252,210,13)";
    else if (skin == 1)
        colour = "rgb(0,129,210)";
    return QString("QLabel{font-size:18px; font-weight:bold; color: %1; font-family:Segoe UI;}").arg(colour);
}

void UCMsgBox::showMessage(QString title, QString message, int seconds, QString functionText)
{
    labelTopLogo->setText(title);
    m_message = message;
    lbMsg->setText(UCUtility::breakableText(message));
    fitToMessage();
    // The box is shared by every message: a button of an earlier one goes with it.
    if (!functionText.isEmpty())
        pbMsgFunction->setText(functionText);
    pbMsgFunction->setVisible(!functionText.isEmpty());
    m_timer.stop();
    m_timeoutSeconds = seconds;
    m_remainingSeconds = seconds;
    if (seconds != -1)
        m_timer.start(1000);
    m_showing = true;
    show();
}

void UCMsgBox::fitToMessage()
{
    // As tall as the wrapped text needs, never smaller than the box's own size; the owner
    // placed the box by its centre, which stays where it was.
    QLayout* box = layout();
    if (!box)
        return;
    box->activate();
    const int w = width();
    const int h = std::max(m_baseHeight, box->hasHeightForWidth() ? box->totalHeightForWidth(w) : box->totalSizeHint().height());
    if (h == height())
        return;
    const QPoint centre = geometry().center();
    resize(w, h);
    move(centre.x() - w / 2, centre.y() - h / 2);
}

void UCMsgBox::slotOneSecTimer()
{
    if (m_remainingSeconds-- > 1)
        return;
    m_remainingSeconds = m_timeoutSeconds;
    m_timer.stop();
    m_showing = false;
    hide();
    emit signalTimeout();
}

void UCMsgBox::slotOK()
{
    m_timer.stop();
    m_showing = false;
    hide();
    emit signalOK();
}

void UCMsgBox::slotFunction()
{
    emit signalFucntion(pbMsgFunction->text());
    m_timer.stop();
    m_showing = false;
    hide();
    emit signalOK();
    pbMsgFunction->hide();
}

void UCMsgBox::mousePressEvent(QMouseEvent* event)
{
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
}

void UCMsgBox::mouseMoveEvent(QMouseEvent* event)
{
    move(qRound(event->screenPos().x()) - m_pressX, qRound(event->screenPos().y()) - m_pressY);
}

void UCMsgBox::changeEvent(QEvent* event)
{
    // The form's own texts follow the language; the message in sight stays as it was given.
    if (event->type() == QEvent::LanguageChange) {
        const QString logo = lbLogo->text();
        const QString title = labelTopLogo->text();
        const QString function = pbMsgFunction->text();
        retranslateUi(this);
        lbLogo->setText(logo);
        labelTopLogo->setText(title);
        lbMsg->setText(UCUtility::breakableText(m_message));
        pbMsgFunction->setText(function);
    }
    QDialog::changeEvent(event);
}
