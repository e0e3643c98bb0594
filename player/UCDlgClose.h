// Asks before the main window closes, with a "Don't ask me again" option that is stored in the
// settings file when the close is confirmed.
#pragma once

#include <QDialog>

#include <memory>

class CConfiguration;
class QMouseEvent;

namespace Ui {
class UCDlgClose;
}

class UCDlgClose : public QDialog
{
    Q_OBJECT
public:
    // settings is not owned; the player passes the global configuration.
    explicit UCDlgClose(CConfiguration* settings, QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~UCDlgClose() override;

    // The logo of the close dialog for a branding profile; empty keeps the form's picture.
    static QString logoPath(const QString& profile);

public slots:
    // Stores the option (after re-reading the settings file), then closes the parent window.
    void accept() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::UCDlgClose> ui;
    CConfiguration* m_settings = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;
};
