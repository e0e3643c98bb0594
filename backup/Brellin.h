// The backup tool's window: a frameless dialog with its own title bar, the pages in tabs, the
// login-item switch, resize grips along the border, a tray icon that keeps the tool running
// while the window is closed, and the self-closing message box the pages use for notices.
#pragma once

#include "ui_Brellin.h"

#include <QDialog>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QTimer>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QResizeEvent;
class QSizeGrip;
class UCMsgBox;
class UFastBackup;
class UFilePassword;
class UScheduleBackup;
class UScheduleIndex;

class Brellin : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RESIZE_END_MS = 1000;
    enum GRIP { GRIP_TOP, GRIP_TOP_LEFT, GRIP_TOP_RIGHT, GRIP_RIGHT, GRIP_LEFT, GRIP_BOTTOM, GRIP_BOTTOM_LEFT,
                GRIP_BOTTOM_RIGHT, GRIP_COUNT };
    enum TAB { TAB_FILE_BACKUP, TAB_SCHEDULE_BACKUP, TAB_SCHEDULE_LIST, TAB_FILE_PASSWORD };

    explicit Brellin(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Brellin() override;

    void setAppToStartAutomatically(bool enable);
    void createActions();
    void createTrayIcon();
    void createSizeGrip();
    // The program the login item starts and the item's name: the application bundle on macOS,
    // the executable elsewhere.
    QString macOSXAppBundlePath();
    QString macOSXAppBundleName();

    // Where each grip lies in a window of the given size (left, top, right, bottom inclusive).
    static QRect gripRect(GRIP grip, int width, int height);

    // Parts, for the start-up and tests.
    Ui_Brellin& form() { return ui; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QAction* restoreAction() const { return m_restoreAction; }
    QAction* quitAction() const { return m_quitAction; }
    UCMsgBox* messageBox() const { return m_msgBox; }
    QSizeGrip* grip(GRIP grip) const { return m_grips[grip]; }
    QTimer* resizeTimer() { return &m_resizeTimer; }
    bool isMaximizedState() const { return m_maximized; }
    UFastBackup* fastBackupPage() const { return m_fastBackup; }
    UScheduleBackup* scheduleBackupPage() const { return m_scheduleBackup; }
    UScheduleIndex* scheduleIndexPage() const { return m_scheduleIndex; }
    UFilePassword* filePasswordPage() const { return m_filePassword; }

signals:
    void signalFinished();
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration = 10, QString _funcName = QString());

public slots:
    void slotSetTabBar(int _tab, int _siteId);
    void slotApplicationShow();
    void slotIconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotAutoStart(bool _checked);
    void slotShowMessageBox(QString _title, QString _msg, int _durationSec = 10, QString _funcName = "OK");
    void slotShowMaximize(QPoint _mousePos = QPoint());
    void slotResizeEndTimer();
    void slotClose();
    void slotCloseClicked();

protected:
    // Whether the tray icon is there for the user to bring the window back; without a system
    // tray (some desktops, headless runs) a shown icon is not.
    virtual bool isTrayIconShown() const;

    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeGrips();
    void setGripCursors();
    void setMaximizeLook(bool restore);
    void clearFinishedFastBackup();

    QTimer m_resizeTimer;
    Ui_Brellin ui;
    bool m_maximized = false;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_restoreAction = nullptr;
    QAction* m_quitAction = nullptr;
    UFastBackup* m_fastBackup = nullptr;
    UScheduleBackup* m_scheduleBackup = nullptr;
    UScheduleIndex* m_scheduleIndex = nullptr;
    UFilePassword* m_filePassword = nullptr;
    UCMsgBox* m_msgBox = nullptr;
    QSizeGrip* m_grips[GRIP_COUNT] = {};
    int m_dragX = 0;
    int m_dragY = 0;
};
