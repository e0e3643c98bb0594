// The player's about box: branding logo, version, rights notice and library credits.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QMouseEvent;

namespace Ui {
class UCDlgAbout;
}

class UCDlgAbout : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* VERSION = "1.0.1.38";
    // Presses in the top-left corner square that reveal the developer line.
    static constexpr int CORNER_CLICKS = 16;
    static constexpr int CORNER_SIZE = 10;

    explicit UCDlgAbout(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~UCDlgAbout() override;

    // Builds the about text with developer as the developer credit and shows it.
    void setAboutText(QString developer);

    // The about text's logo line for a branding profile.
    static QString logoLine(const QString& profile);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::UCDlgAbout> ui;
    int m_cornerClicks = 0;
    int m_pressX = 0;
    int m_pressY = 0;
    QString m_newVersion;
    QString m_creditName1;
    QString m_creditName2;
};
