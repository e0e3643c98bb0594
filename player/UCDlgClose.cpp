/*
 * Shows the close question with the branding's logo and, when confirmed, stores the option and
 * closes the parent window. The settings pointer may be null: the option then starts unticked, the
 * global configuration supplies the branding and nothing is saved. The dialog can be dragged by
 * its body.
 */
#include "UCDlgClose.h"

#include "ui_UCDlgClose.h"

#include "CConfiguration.h"
#include "UCWidgetUtility.h"
#include "VantorResources.h"

#include <QMouseEvent>

UCDlgClose::UCDlgClose(CConfiguration* settings, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , ui(std::make_unique<Ui::UCDlgClose>())
    , m_settings(settings)
{
    VantorResources::init();
    ui->setupUi(this);
    connect(ui->pbCloseOk, &QPushButton::clicked, this, &UCDlgClose::accept);
    ui->cbAutoClose->setChecked(m_settings && m_settings->CLOSE_ASK);
    ui->labelTopLogo->setText(appName2);

    const QString profile = (m_settings ? m_settings : &configuration)->getOEMString(-1);
    if (profile.contains(QLatin1String("tarn"), Qt::CaseSensitive))
        ui->lbCloseLogo->hide();
    const QString logo = logoPath(profile);
    if (!logo.isEmpty())
        UCWidgetUtility::addImgToQLable(ui->lbCloseLogo, logo);
}

UCDlgClose::~UCDlgClose() = default;

QString UCDlgClose::logoPath(const QString& profile)
{
    // The first match wins, so vorn with lumis has to be tested before vorn alone.
    auto has = [&](const char* key) { return profile.contains(QLatin1String(key), Qt::CaseSensitive); };
    if (has("vorn") && has("lumis"))
        return QStringLiteral(":/OSTREL/images/lumis/lumis_logo_64.png");
    if (has("vorn"))
        return QStringLiteral(":/OSTREL/images/vorn/drav_logo_64.png");
    if (has("solvane"))
        return QStringLiteral(":/OSTREL/images/solvane/SOLVANE_icon_64.png");
    if (has("ferrox"))
        return QStringLiteral(":/OSTREL/images/ferrox/ferrox_logo_64.png");
    return QString();
}

void UCDlgClose::accept()
{
    // The reload replaces the values in memory, so the option must be set after it or the file's
    // old value would overwrite the choice.
    if (m_settings) {
        // Settings changed in memory but not saved are not written along with the option.
        m_settings->loadSettings();
        m_settings->CLOSE_ASK = ui->cbAutoClose->checkState() == Qt::Checked;
        m_settings->saveSettings();
    }
    // The dialog finishes before its parent is asked to close, so it is no longer open while the
    // window handles that.
    QDialog::accept();
    if (QWidget* window = parentWidget())
        window->close();
}

void UCDlgClose::mousePressEvent(QMouseEvent* event)
{
    m_pressX = qRound(event->localPos().x());
    m_pressY = qRound(event->localPos().y());
}

void UCDlgClose::mouseMoveEvent(QMouseEvent* event)
{
    // Subtracting the press offset keeps the grabbed point under the pointer.
    move(qRound(event->screenPos().x()) - m_pressX, qRound(event->screenPos().y()) - m_pressY);
}
