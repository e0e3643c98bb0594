// A plain splash dialog kept for the product family; the player shows its splash through
// UCDlgLogin instead.
#pragma once

#include "ui_CDlgSplash.h"

#include <QDialog>
#include <QTimer>

class CDlgSplash : public QDialog, public Ui_SplashDialog
{
    Q_OBJECT
public:
    explicit CDlgSplash(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDlgSplash() override;

public slots:
    void accept() override;

private:
    QTimer m_timer;
};
