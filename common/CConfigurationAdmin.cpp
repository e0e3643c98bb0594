// The administrator check that needs the site database.
#include "CConfiguration.h"
#include "CDBManager.h"
#include "UCUtility.h"

#include <QCoreApplication>
#include <QStandardPaths>

bool CConfiguration::isAdminRemark(QString remark)
{
    // The local manager has its own connection to the site database, closed again at the end.
    CDBManager manager;
    const QString path =
        CDBManager::getDBPath(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    manager.openDB(path.toUtf8().constData(), false);

    QVector<USER_DB_ITEM*> users;
    CDBManager::getUserItemList(&manager.db, users);

    // A copy is deciphered, so LAST_EL1 keeps its stored form; a name that is not enciphered is
    // compared as it stands.
    QString user = LAST_EL1;
    if (UCUtility::is_crypt_decode(user))
        user = UCUtility::crypt_decode(user);

    // The marker and the stored remark go through the same translation context, so they still
    // match when the interface language is not English.
    const QString marker = QCoreApplication::translate("CConfiguration", "Default administrator account.");
    bool result = false;
    for (const USER_DB_ITEM* row : users) {
        if (QString::fromUtf8(row->name) != user)
            continue;
        QString text = QCoreApplication::translate("CConfiguration", row->remark);
        if (UCUtility::is_crypt_decode(remark))
            text = UCUtility::crypt_decode(remark);
        if (text.contains(marker, Qt::CaseSensitive)) {
            result = true;
            break;
        }
    }
    // The rows are heap objects held by plain pointers, so they are freed here; the early break
    // also arrives at this point.
    qDeleteAll(users);
    manager.db.close();
    return result;
}
