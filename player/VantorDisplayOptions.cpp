// Settings, help and close commands of the top bar: the settings run with what it applies to the
// open tabs (height ratio, overlay font, overlay texts, language; a skin waits for the next start),
// and the overlay text switches of the display menu.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "QtTranslation.h"
#include "TranslationFolder.h"
#include "UCDisplayFrame.h"
#include "UCDlgAbout.h"
#include "UCDlgClose.h"
#include "UCDlgConfig.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTranslator>

void Vantor::slotConfig()
{
    if (mConfigBusy)
        return;
    mConfigBusy = true;
    configuration.loadSettings();
    const CConfiguration& c = configuration;
    const int ratio = c.SCREEN_RATIO;
    const int skin = c.SKIN;
    const int language = c.LANGUAGE;
    const int fontSize = c.FONTSIZE;
    bool CConfiguration::*const switches[] = {&CConfiguration::SHOW_TEXT_SITENAME, &CConfiguration::SHOW_TEXT_CHANNEL_TITLE,
                                              &CConfiguration::SHOW_TEXT_DATETIME, &CConfiguration::SHOW_TEXT_RESOLUTION,
                                              &CConfiguration::SHOW_TEXT_MODE};
    bool before[5];
    for (int i = 0; i < 5; ++i)
        before[i] = c.*switches[i];

    UCDlgConfig dialog(&configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    connect(&dialog, &UCDlgConfig::signalAutoCloseMessage, this, &Vantor::signalAutoCloseMessage);
    if (runDialog(&dialog) == QDialog::Accepted) {
        if (c.SCREEN_RATIO != ratio)
            changeRatio(c.SCREEN_RATIO, true);
        if (c.FONTSIZE != fontSize)
            changeFontsize(c.FONTSIZE);
        for (int i = 0; i < 5; ++i)
            if (c.*switches[i] != before[i])
                changeShowText(c.*switches[i]);
        if (c.LANGUAGE != language)
            changeLanguage(c.LANGUAGE);
        // After the language, so that the message speaks the one just chosen.
        if (c.SKIN != skin)
            emit signalAutoCloseMessage(tr("Skin changed."), tr("The new skin is used when the player is started again."),
                                        10, QString());
        configuration.saveSettings();
        for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
            tab->renewEngineSettings();
    }
    mConfigBusy = false;
}

void Vantor::changeRatio(int ratio, bool all)
{
    double value = 0;
    if (ratio <= 0)
        value = -1;
    else if (ratio == 1)
        value = 0.75;
    else if (ratio == 2)
        value = 0.5625;
    else
        return;
    if (all) {
        for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
            tab->setRatio(value, true);
    } else if (mCurrentDisplay) {
        mCurrentDisplay->setRatio(value, false);
    }
}

void Vantor::changeFontsize(int size)
{
    for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
        tab->changeFontSize(size);
}

void Vantor::changeShowText(bool flag)
{
    for (UCDisplayFrame* tab : qAsConst(mDisplayFrames))
        tab->changeShowTexts(flag);
}

void Vantor::changeLanguage(int language)
{
    QString name = QStringLiteral("vantor_len_en");
    if (language == 1) {
        name = QStringLiteral("vantor_len_ko");
        ui->cwCalendar->setLocale(QLocale(QLocale::Korean, QLocale::AnyCountry));
    } else if (language == 0) {
        ui->cwCalendar->setLocale(QLocale(QLocale::English, QLocale::AnyCountry));
    }
    // Only the newest of the window's translators stays; it also wins over the start-up's.
    auto* translator = new QTranslator(this);
    translator->load(name, translationFolder(mProgramFolder, name));
    if (mTranslator) {
        QCoreApplication::removeTranslator(mTranslator);
        delete mTranslator;
    }
    mTranslator = translator;
    installQtTranslation(language);
    QCoreApplication::installTranslator(mTranslator);
}

void Vantor::changeSkin(int type)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    static const char* const sheets[] = {"/css/style.css", "/css/style_light.css", "/css/style_gray.css"};
    const bool bundle = QFileInfo::exists(appDir + QStringLiteral("/../css/style.css"));
    QString path;
    if (type >= 0 && type <= 2)
        path = appDir + (bundle ? QStringLiteral("/..") : QString()) + QLatin1String(sheets[type]);
    else if (bundle)
        path = appDir + QStringLiteral("/../css/style.css");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    configuration.styleSheetText = QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
    setStyleSheet(configuration.styleSheetText);
}

// The ratio is set by the settings run; this switch of the original menu does nothing.
void Vantor::slotRatio() {}

void Vantor::slotHelp()
{
    // The drive tree opens at the top of the file system first.
    if (mFileSystemModel) {
        const QModelIndex root = mFileSystemModel->index(QDir::rootPath());
        if (root.isValid())
            ui->trDriveList->expand(root);
    }
    UCDlgAbout about(this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    runDialog(&about);
}

void Vantor::slotCloseDlg()
{
    if (configuration.CLOSE_ASK) {
        close();
        return;
    }
    // One question at a time, however many closes the window manager sends meanwhile.
    if (mCloseAsking)
        return;
    mCloseAsking = true;
    // On acceptance the dialog stores its option and closes this window itself.
    UCDlgClose ask(&configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    runDialog(&ask);
    mCloseAsking = false;
}

void Vantor::toggleBottomText(int position)
{
    if (!mCurrentDisplay)
        return;
    const auto pos = UCScreenBottomMenu::POSITION(position);
    mCurrentDisplay->setBottomTextVisible(pos, !mCurrentDisplay->isBottomTextVisible(pos));
}

void Vantor::toggleTopText(int position)
{
    if (!mCurrentDisplay)
        return;
    const auto pos = UCScreenMenu::POSITION(position);
    mCurrentDisplay->setTopTextVisible(pos, !mCurrentDisplay->isTopTextVisible(pos));
}

void Vantor::slotShowTextSiteName() { toggleTopText(UCScreenMenu::SITE_NAME); }
void Vantor::slotShowTextChannelTitle() { toggleTopText(UCScreenMenu::CHANNEL_TITLE); }
void Vantor::slotShowTextMode() { toggleBottomText(UCScreenBottomMenu::MODE); }
void Vantor::slotShowTextDateTime() { toggleBottomText(UCScreenBottomMenu::DATETIME); }
void Vantor::slotShowTextResolution() { toggleBottomText(UCScreenBottomMenu::RESOLUTION); }
void Vantor::slotShowTextPtz() { toggleBottomText(UCScreenBottomMenu::PTZ); }
void Vantor::slotShowTextDZoom() { toggleBottomText(UCScreenBottomMenu::DZOOM); }

void Vantor::slotShowTextFps()
{
    if (!mCurrentDisplay)
        return;
    // The setting follows the flag, so that the settings dialog shows what the views show.
    const bool on = !mCurrentDisplay->isShowFps();
    mCurrentDisplay->setShowFps(on);
    configuration.SHOW_TEXT_FPS = on;
}
