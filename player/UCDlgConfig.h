// The player's settings dialog: three tabs of controls loaded from a settings object and written
// back into it on OK, once the sequence interval is within its bounds. It never writes the settings
// file and never applies a change: its owner saves and applies after an accepted run.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class CConfiguration;
class QAbstractButton;
class QLineEdit;
class QMouseEvent;
class QShowEvent;

namespace Ui {
class UCDlgConfig;
}

class UCDlgConfig : public QDialog
{
    Q_OBJECT
public:
    static constexpr int SEQUENCE_MIN = 5;
    static constexpr int SEQUENCE_MAX = 3600;

    // Asks for a folder starting at start; false when the user cancelled.
    using FolderChooser = std::function<bool(QWidget* parent, const QString& start, QString* chosen)>;
    // Runs the capture masking editor modally; true when it was accepted.
    using MaskingEditor = std::function<bool(QWidget* parent)>;

    // settings is not owned; the player passes the global configuration.
    explicit UCDlgConfig(CConfiguration* settings, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
    ~UCDlgConfig() override;

    void setFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    void setMaskingEditor(MaskingEditor editor) { m_maskingEditor = std::move(editor); }

    // Checks the interval, then writes every control into the settings object.
    void accept() override;

signals:
    void signalAutoCloseMessage(QString _title, QString _msg, int _duration, QString _funcName);

public slots:
    void slotExportPath(QAbstractButton* _button);
    void slotChangeAllPath(bool _clicked);
    void slotPathChage(QString _text);
    void slotSequenceOpen(int _tab);
    void slotMaskingToolClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refuseSequence(const QString& text, int bound);
    QLineEdit* pathEdit(int id) const;
    QString* pathSetting(int id) const;

    std::unique_ptr<Ui::UCDlgConfig> ui;
    CConfiguration* m_settings = nullptr;
    QString m_savedStreamingPath;
    QString m_savedSchedulePath;
    QString m_savedFilePath;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    FolderChooser m_folderChooser;
    MaskingEditor m_maskingEditor;
};
