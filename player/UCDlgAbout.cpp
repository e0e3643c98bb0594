/*
 * Composes the about text as one HTML string and shows it in a dialog that can be dragged by its
 * body. The constructor builds the text once without a developer credit. Each press records its
 * position for a drag that may follow and counts towards the credit if it lands in the top-left
 * corner. Once the count suffices, a press builds the text again with the credit line.
 */
#include "UCDlgAbout.h"

#include "ui_UCDlgAbout.h"

#include "CConfiguration.h"
#include "VantorResources.h"

#include <QMouseEvent>
#include <QtGlobal>

#include <boost/version.hpp>

extern "C" {
#include <libavutil/avutil.h>
}

UCDlgAbout::UCDlgAbout(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::UCDlgAbout>())
{
    VantorResources::init();
    ui->setupUi(this);
    m_cornerClicks = 0;
    ui->pbStartUpdate->setEnabled(false);
    setAboutText(QString());
}

// Defaulted here, where the generated form class is complete, as unique_ptr needs that to delete
// it.
UCDlgAbout::~UCDlgAbout() = default;

QString UCDlgAbout::logoLine(const QString& profile)
{
    // The tests are case-sensitive and the first match wins, so vorn with lumis must come before
    // vorn alone, or such a profile would get the vorn logo.
    auto has = [&](const char* key) { return profile.contains(QLatin1String(key), Qt::CaseSensitive); };
    if (has("vorn") && has("lumis"))
        return QStringLiteral("<br><center><img src=':/OSTREL/images/lumis/logo_text_white.png' /></center><br>");
    if (has("vorn"))
        return QStringLiteral("<br><center><img src=':/OSTREL/images/vorn/logo_text_white.png' /></center><br>");
    if (has("solvane"))
        return QStringLiteral("<br><center><img src=':/OSTREL/images/solvane/logo_text.png'/></center><br>");
    if (has("zelt"))
        return QStringLiteral("<br><center><img src=':/OSTREL/images/zelt/logo_text.png'/></center><br>");
    if (has("ferrox"))
        return QStringLiteral("<br><center><img src=':/OSTREL/images/ferrox/logo_text.png'/></center><br>");
    return QStringLiteral("<br><center><img src=':/OSTREL/images/logo.png'/></center><br>");
}

void UCDlgAbout::setAboutText(QString developer)
{
    QString html = logoLine(configuration.getOEMString(-1));
    html += "<center><font size='5'>" + tr("Version ") + QLatin1String(VERSION) + "</font></center>";
    if (!m_newVersion.isEmpty())
        html += "<center>(" + tr("New Version ") + m_newVersion + ")</center>";
    html += "<br><br>";
    html += "<center>" + tr("Copyright (C) Keswin. All rights reserved.") + "<br><br><br><br><br><br></center>";
    html += "<center><font size='5'>Credits</font></center><br>";
    // The versions this build runs with.
    const QString boost = QStringLiteral("%1.%2.%3")
                              .arg(BOOST_VERSION / 100000)
                              .arg(BOOST_VERSION / 100 % 1000)
                              .arg(BOOST_VERSION % 100);
    html += "<center>";
    // Qt and FFmpeg report the libraries in use at run time, while the Boost number comes from the
    // header at compile time: 107400 splits into 1, 74 and 0.
    html += QStringLiteral("Qt %1 Copyright (C) The Qt Company Ltd.").arg(QLatin1String(qVersion())) + "<br>";
    html += QStringLiteral("FFmpeg %1 Copyright (C) FFmpeg Developers").arg(QLatin1String(av_version_info())) + "<br>";
    html += QStringLiteral("Boost %1 Copyright (C) Boost Developers").arg(boost);
    html += "</center><br>";
    if (m_cornerClicks >= CORNER_CLICKS && !developer.isEmpty())
        html += "<br><br><br><br><br> Developed by " + developer + "<br>";
    ui->teAbout->setOpenExternalLinks(true);
    ui->teAbout->setHtml(html);
}

void UCDlgAbout::mousePressEvent(QMouseEvent* event)
{
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
    if (m_pressX < CORNER_SIZE && m_pressY < CORNER_SIZE)
        ++m_cornerClicks;
    // The count is never reset, so once it is reached a press anywhere rebuilds the text.
    if (m_cornerClicks >= CORNER_CLICKS)
        setAboutText(QStringLiteral("%1 & %2").arg(m_creditName1, m_creditName2));
}

void UCDlgAbout::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the pressed point under the pointer: pressed at (30, 12) and now at screen (500, 300),
    // the dialog goes to (470, 288).
    move(qRound(event->screenPos().x()) - m_pressX, qRound(event->screenPos().y()) - m_pressY);
}
