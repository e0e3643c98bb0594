// The "File Password" page: pick .ssf files from a drive tree into a list, read their password
// status, give a password to those that have none, or change or clear it.
#pragma once

#include "CFilePasswordEditor.h"
#include "KESWIN_STRUCTURE.h"
#include "ui_UFilePassword.h"

#include <QByteArray>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QFile;
class QFileSystemModel;
class QTreeWidgetItem;

class UFilePassword : public QWidget
{
    Q_OBJECT
public:
    explicit UFilePassword(QWidget* parent = nullptr);
    ~UFilePassword() override;

    // Modal message boxes go through this; tests put a function of their own here.
    using DialogFunction = std::function<int(QString title, QString text, int type)>;
    void setDialogFunction(DialogFunction function) { m_showDialog = std::move(function); }

    Ui_UFilePassword& form() { return m_form; }
    QFileSystemModel* driveModel() const { return m_driveModel; }
    QString listingFolder() const { return m_listingFolder; }

    void showFileTree();
    void addSelectedFileList(QString name, QString path);
    // Reads the header of file into header; raw, when given (at least 1024 bytes), receives its
    // 40 + N bytes. Returns 40 + N, 0 without a file, -1 when the header cannot be read.
    int readProperties(QFile* file, KESWIN_STRUCTURE::HEADERUNIT* header, char* raw);
    QByteArray setEncodeKeswinType(QString password);

    // Texts of the status column.
    static QString statusText(CFilePasswordEditor::Result result);

signals:
    void signalFillFileList(QString, QStringList);

public slots:
    void slotFolderListClicked(QModelIndex index);
    void slotFillFileList(QString _path, QStringList _filters);
    void slotFileEncryptionClicked();
    void slotFileListClicked(QModelIndex index);
    void slotAddFileItem(QString _fullPath, QString _itemName);
    void slotSelectAllClicked();
    void slotSelectedDelete();
    void slotStatusScan();
    void slotPwChange();
    void slotCheckedNoPassword(bool _checked);
    QString getAccountErrorString(int _errorCode);

private:
    // The rule check and the confirmation of a new password; false after telling the user why.
    bool acceptNewPassword(const QString& password, const QString& confirmation, bool stored);
    static QString pathOf(const QTreeWidgetItem* item);

    Ui_UFilePassword m_form;
    QFileSystemModel* m_driveModel = nullptr;
    QString m_listingFolder;
    DialogFunction m_showDialog;
};
