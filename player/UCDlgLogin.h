// The family's login dialog over a branded picture. The player runs it only as the start-up
// splash; in login mode it checks a typed user name and password against accounts its owner
// hands over and records the login in the settings object.
#pragma once

#include "ui_UCDlgLogin.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

class QMouseEvent;

class UCDlgLogin : public QDialog, public Ui_LoginDialog
{
    Q_OBJECT
public:
    static constexpr int SPLASH_MS = 2000;

    // Pictures of one branding profile.
    struct Images {
        QString loginBackground;
        QString logo;
        QString splashBackground;
    };
    static Images brandingImages(const QString& profile);

    explicit UCDlgLogin(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                        int splashMs = SPLASH_MS);
    ~UCDlgLogin() override;

    // Accounts to check a login against: parallel lists, owned by the caller, which must outlive
    // the dialog's run. Each password is in the enciphered form of UCUtility::crypt_encode.
    void setAccounts(const QStringList* names, const QStringList* passwords, const QList<int>* permissions);
    // Checks against the first account only and grants every right.
    void setSingleAccount(bool single) { m_singleAccount = single; }

    // Shows only the splash picture until the splash time has passed or Escape is pressed.
    void showSplash();

public slots:
    void timeoutSplash();
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setBackground(const QString& path);
    // True when the typed password is the one stored, enciphered, for an account.
    static bool passwordMatches(const QString& stored, const QString& typed);
    void warnLoginFailed();

    bool m_singleAccount = false;
    const QStringList* m_names = nullptr;
    const QStringList* m_passwords = nullptr;
    const QList<int>* m_permissions = nullptr;
    QTimer m_splashTimer;
    int m_splashMs = SPLASH_MS;
    QPoint m_dragOffset{-1, -1};
    bool m_dragging = false;
};
