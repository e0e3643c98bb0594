// The tab widget of the top bar that carries only the display tabs' headers: it asks its layout
// for the width of every header at full length, so the top bar's free room goes to the names
// before the headers are shortened or scrolled.
#pragma once

#include <QTabWidget>

class UCTabStrip : public QTabWidget
{
    Q_OBJECT
public:
    explicit UCTabStrip(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
    bool event(QEvent* event) override;
};
