// A page for converting a backup file: previews of the source and of the converted file, and
// buttons to open a file and to convert it. Its actions do nothing yet.
#pragma once

#include "ui_UFileConvert.h"

#include <QString>
#include <QWidget>

class UFileConvert : public QWidget
{
    Q_OBJECT
public:
    explicit UFileConvert(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~UFileConvert() override;

    Ui_UFileConvert& form() { return m_form; }

    // The previews' style sheet for a branding profile text: its blank picture.
    static QString previewStyleSheet(const QString& profile);

public slots:
    void slotOpenFile();
    void slotConvertClicked();

private:
    Ui_UFileConvert m_form;
};
