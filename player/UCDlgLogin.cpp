/*
 * Puts a branded picture behind either a bare splash or a login form. The constructor picks the
 * pictures by the profile text of the global settings object; showSplash then swaps the
 * background, hides the controls and runs the dialog until the timer or the user ends it. In login
 * mode the owner first hands over the account lists with setAccounts, and accept compares the
 * typed texts with them. A login that matches is written into the settings object before the
 * dialog closes; one that fails leaves both the settings and the dialog as they were.
 */
#include "UCDlgLogin.h"

#include "CConfiguration.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"
#include "VantorResources.h"

#include <QBrush>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

// Every right of the logged-in account.
constexpr int ALL_PERMISSIONS = 0xFFFF;

} // namespace

// Takes the first table row whose key occurs in the profile, so the order of the rows decides. A
// profile with "lumis" and "vorn" gets the lumis pictures; one with "lumis" but none of the other
// keys falls through to the default pictures at the end.
UCDlgLogin::Images UCDlgLogin::brandingImages(const QString& profile)
{
    // The lumis profile also holds "vorn": it is tested first.
    static const struct {
        const char* key;
        const char* folder;
    } brandings[] = {
        {"tarn", "tarnow"}, {"lumis", "lumis"}, {"vorn", "vorn"}, {"solvane", "solvane"}, {"ferrox", "ferrox"},
    };
    for (const auto& b : brandings) {
        if (!profile.contains(QLatin1String(b.key), Qt::CaseSensitive))
            continue;
        // lumis counts only inside a vorn profile.
        if (qstrcmp(b.key, "lumis") == 0 && !profile.contains(QLatin1String("vorn"), Qt::CaseSensitive))
            continue;
        // The folder ends with a slash because the file names are appended directly. A branded
        // profile has its own logo and splash but shares the login background.
        const QString folder = QStringLiteral(":/OSTREL/images/%1/").arg(QLatin1String(b.folder));
        return {QStringLiteral(":/OSTREL/images/splash_nologo.png"), folder + "logo_text.png",
                folder + "splash.png"};
    }
    return {QStringLiteral(":/OSTREL/images/OSTREL_splash_nologo.png"),
            QStringLiteral(":/OSTREL/images/ostrel_logo_text.png"), QStringLiteral(":/OSTREL/images/OSTREL_splash.png")};
}

UCDlgLogin::UCDlgLogin(QWidget* parent, Qt::WindowFlags flags, int splashMs)
    : QDialog(parent, flags)
    , m_splashMs(splashMs)
{
    // Comes before the form and the pictures, whose paths start with ":/" and so are looked up
    // among the program's resources.
    VantorResources::init();
    setupUi(this);

    const Images images = brandingImages(configuration.getOEMString(-1));
    setBackground(images.loginBackground);
    const QImage logo(images.logo);
    // A logo that does not load sets an empty pixmap, which clears the label instead of keeping
    // the form's picture.
    labelOSTREL->setPixmap(logo.isNull() ? QPixmap() : QPixmap::fromImage(logo));

    const QString pressed = QStringLiteral("QPushButton:pressed{border:none; background:transparent;}");
    cancelButton->setStyleSheet(pressed);
    okButton->setStyleSheet(pressed);

    // One timeout ends one splash; a repeating timer would call timeoutSplash again for as long as
    // it ran.
    m_splashTimer.setSingleShot(true);
    connect(&m_splashTimer, &QTimer::timeout, this, &UCDlgLogin::timeoutSplash);
}

UCDlgLogin::~UCDlgLogin()
{
    m_splashTimer.stop();
}

void UCDlgLogin::setAccounts(const QStringList* names, const QStringList* passwords, const QList<int>* permissions)
{
    // Just the pointers are kept, so accept sees the lists as they are at that moment. A null list
    // counts as empty there.
    m_names = names;
    m_passwords = passwords;
    m_permissions = permissions;
}

void UCDlgLogin::setBackground(const QString& path)
{
    const QImage image(path);
    QPalette pal = palette();
    // A picture that does not load leaves the plain window background.
    const QBrush brush = image.isNull() ? QPalette().brush(QPalette::Window) : QBrush(image);
    pal.setBrush(QPalette::All, backgroundRole(), brush);
    setPalette(pal);
}

// The controls are hidden here and not shown again, so the same object does not serve as a login
// form afterwards.
void UCDlgLogin::showSplash()
{
    setBackground(brandingImages(configuration.getOEMString(-1)).splashBackground);
    for (QWidget* w : std::initializer_list<QWidget*>{cancelButton, cbRememberMe, labelOSTREL, layoutWidget,
                                                      labelUserName, splash_admin, okButton, labelPassword,
                                                      splash_pw1, cbAutoLogin})
        w->hide();
    // Started before exec, which does not return until the dialog has ended.
    m_splashTimer.start(m_splashMs);
    exec();
    // Escape may have ended the splash first.
    m_splashTimer.stop();
}

void UCDlgLogin::timeoutSplash()
{
    // Names the base class on purpose: the dialog's own accept would check the empty login fields
    // and warn instead of closing.
    QDialog::accept();
}

bool UCDlgLogin::passwordMatches(const QString& stored, const QString& typed)
{
    const QString plain = UCUtility::crypt_decode(stored);
    if (plain != typed)
        return false;
    // A stored text that does not decipher also gives an empty text: that must not let an empty
    // password in.
    return !plain.isEmpty() || UCUtility::is_crypt_decode(stored);
}

void UCDlgLogin::warnLoginFailed()
{
    UCWidgetUtility::showDialog(tr("Warning"), tr("The user name or password is incorrect."), 1);
}

void UCDlgLogin::accept()
{
    const QString user = splash_admin->text();
    const QString typed = splash_pw1->text();
    const int names = m_names ? int(m_names->size()) : 0;
    const int passwords = m_passwords ? int(m_passwords->size()) : 0;
    const int permissions = m_permissions ? int(m_permissions->size()) : 0;

    // In this mode the sizes are tested before at(0) is reached, and the permissions list is not
    // looked at.
    if (m_singleAccount) {
        if (names < 1 || passwords < 1 || m_names->at(0) != user || !passwordMatches(m_passwords->at(0), typed)) {
            warnLoginFailed();
            return;
        }
        configuration.FIRST_LOGIN = false;
        configuration.REMEMBER_ME = cbRememberMe->checkState() == Qt::Checked;
        configuration.AUTO_LOGIN = cbAutoLogin->checkState() == Qt::Checked;
        configuration.LAST_EL1 = UCUtility::crypt_encode(user);
        // The stored password is already enciphered and is copied as it is, while the user name is
        // enciphered here.
        configuration.LAST_EL2 = m_passwords->at(0);
        configuration.permissionMask = ALL_PERMISSIONS;
        QDialog::accept();
        return;
    }

    // Only accounts present in all three lists count.
    const int count = std::min({names, passwords, permissions});
    // With 3 names, 2 passwords and 3 permissions the count is 2, so the third name is not found.
    // Of two equal names the first one is used. A null list gives a count of 0 and an index of -1,
    // so no pointer is followed.
    const int index = count > 0 ? int(m_names->mid(0, count).indexOf(user)) : -1;
    if (index < 0 || !passwordMatches(m_passwords->at(index), typed)) {
        warnLoginFailed();
        return;
    }
    configuration.LAST_EL1 = UCUtility::crypt_encode(m_names->at(index));
    configuration.LAST_EL2 = m_passwords->at(index);
    configuration.permissionMask = m_permissions->at(index);
    configuration.REMEMBER_ME = cbRememberMe->checkState() == Qt::Checked;
    configuration.AUTO_LOGIN = cbAutoLogin->checkState() == Qt::Checked;
    QDialog::accept();
}

void UCDlgLogin::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    // The offset from the window's corner to the cursor stays fixed during a drag. A press at
    // (500, 300) on a window at (400, 250) keeps (100, 50); with the cursor at (520, 310) the
    // window goes to (420, 260).
    m_dragOffset = QCursor::pos() - pos();
    event->accept();
}

void UCDlgLogin::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        setProperty("pos", QCursor::pos() - m_dragOffset);
    event->accept();
}

void UCDlgLogin::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    event->accept();
}
