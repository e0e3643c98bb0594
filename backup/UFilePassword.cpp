/*
 * Lets the user pick .ssf files and set, change, clear or check their passwords. A double-clicked
 * folder fills the file list, and from there files are gathered in a second list, which may hold
 * files of several folders. The password actions walk that second list, pass each path to
 * CFilePasswordEditor and write the outcome into the row's second column. Rows of both lists carry
 * the full path as user data, and the actions depend on it. New passwords are checked once, before
 * the first file is touched.
 */
#include "UFilePassword.h"

#include "CConfiguration.h"
#include "SSFPassword.h"
#include "UCUtility.h"
#include "UCWidgetUtility.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeWidgetItem>

#include <cstring>

using Result = CFilePasswordEditor::Result;

namespace {

const QString kFilter = QStringLiteral("*.ssf");
// The account name that stands in for the ID when a file password is checked against the rules.
const QString kRuleAccount = QStringLiteral("admin");

} // namespace

UFilePassword::UFilePassword(QWidget* parent) : QWidget(parent), m_showDialog(&UCWidgetUtility::showDialog)
{
    m_form.setupUi(this);
    m_form.trDriveList->sortByColumn(0, Qt::AscendingOrder);
    m_form.trFileList->sortByColumn(0, Qt::AscendingOrder);

    connect(m_form.trDriveList, &QTreeView::doubleClicked, this, &UFilePassword::slotFolderListClicked);
    connect(this, &UFilePassword::signalFillFileList, this, &UFilePassword::slotFillFileList);
    connect(m_form.pbFileEncryption, &QPushButton::clicked, this, &UFilePassword::slotFileEncryptionClicked);
    connect(m_form.trFileList, &QTreeWidget::doubleClicked, this, &UFilePassword::slotFileListClicked);
    connect(m_form.pbFileListSelect, &QPushButton::clicked, this, &UFilePassword::slotSelectAllClicked);
    connect(m_form.pbDelete, &QPushButton::clicked, this, &UFilePassword::slotSelectedDelete);
    connect(m_form.pbStatusScan, &QPushButton::clicked, this, &UFilePassword::slotStatusScan);
    connect(m_form.pbFilePwSave, &QPushButton::clicked, this, &UFilePassword::slotPwChange);
    connect(m_form.chNoPassword, &QCheckBox::clicked, this, &UFilePassword::slotCheckedNoPassword);

    // The folder must be set and signalFillFileList connected before showFileTree, which emits
    // that signal with this folder to make the first listing.
    m_listingFolder = configuration.FASTPATH;
    showFileTree();
}

UFilePassword::~UFilePassword() = default;

void UFilePassword::showFileTree()
{
    // The model is made once; a later call keeps it and just refreshes the view and the file list.
    if (!m_driveModel) {
        // Owned by the page, so that its gatherer thread ends with it.
        m_driveModel = new QFileSystemModel(this);
        m_driveModel->setRootPath(QString());
        m_driveModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        m_form.trDriveList->setModel(m_driveModel);
    }
    for (int column = 1; column < m_driveModel->columnCount(); ++column)
        m_form.trDriveList->hideColumn(column);

    emit signalFillFileList(m_listingFolder, QStringList{kFilter});

    const QModelIndex top = m_driveModel->index(QDir::cleanPath(QString()));
    if (top.isValid())
        m_form.trDriveList->setRootIndex(top);
    m_form.trDriveList->setAnimated(false);
    m_form.trDriveList->setIndentation(20);
    m_form.trDriveList->setSortingEnabled(true);
}

void UFilePassword::slotFolderListClicked(QModelIndex index)
{
    if (!m_driveModel || !index.isValid())
        return;
    m_listingFolder = m_driveModel->fileInfo(index).absoluteFilePath();
    emit signalFillFileList(m_listingFolder, QStringList{kFilter});
}

// The second argument is ignored: the filter is fixed to kFilter, whatever the signal carries.
void UFilePassword::slotFillFileList(QString _path, QStringList)
{
    QTreeWidget* list = m_form.trFileList;
    // takeTopLevelItem hands the row over to the caller, so it has to be deleted here. Going from
    // the last row to the first keeps the remaining row numbers valid.
    for (int row = list->topLevelItemCount() - 1; row >= 0; --row)
        delete list->takeTopLevelItem(row);
    if (_path.isEmpty())
        return; // no folder: an empty path must not list the working folder

    QDir dir(_path + "/");
    dir.setNameFilters({kFilter});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& name : dir.entryList())
        slotAddFileItem(_path + "/" + name, name);
}

void UFilePassword::slotAddFileItem(QString _fullPath, QString _itemName)
{
    QTreeWidget* list = m_form.trFileList;
    // MatchFixedString ignores case, so "A.ssf" and "a.ssf" count as one name and the second is
    // not added.
    if (!list->findItems(_itemName, Qt::MatchFixedString, 0).isEmpty())
        return;
    auto* item = new QTreeWidgetItem;
    item->setText(0, _itemName);
    item->setData(0, Qt::UserRole, _fullPath);
    list->addTopLevelItem(item);
    list->update();
}

// The name alone is the key, again without regard to case: while a name is in the list, a file of
// the same name from another folder is not added. The dash in the second column stands until an
// action reports a status.
void UFilePassword::addSelectedFileList(QString name, QString path)
{
    QTreeWidget* list = m_form.twSelectedList;
    if (!list->findItems(name, Qt::MatchFixedString, 0).isEmpty())
        return;
    auto* item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setData(0, Qt::UserRole, path);
    item->setText(1, QStringLiteral(" - "));
    list->addTopLevelItem(item);
}

// The index is not used; the row is taken from the selection, and with several rows selected only
// the first is added.
void UFilePassword::slotFileListClicked(QModelIndex)
{
    const QList<QTreeWidgetItem*> selected = m_form.trFileList->selectedItems();
    if (selected.isEmpty())
        return;
    addSelectedFileList(selected.first()->text(0), pathOf(selected.first()));
}

void UFilePassword::slotSelectAllClicked()
{
    QTreeWidget* list = m_form.trFileList;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        addSelectedFileList(list->topLevelItem(row)->text(0), pathOf(list->topLevelItem(row)));
}

// Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed. Only
// the rows go; the files on disk are not touched.
void UFilePassword::slotSelectedDelete()
{
    qDeleteAll(m_form.twSelectedList->selectedItems());
}

QString UFilePassword::pathOf(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toString();
}

// Returns the header's size in bytes, 0 when the file or header pointer is null, and -1 when the
// header cannot be read. The caller must give raw enough room, as its size is not known here; null
// skips the copy. The file is set back to its start on success, but not after -1.
int UFilePassword::readProperties(QFile* file, KESWIN_STRUCTURE::HEADERUNIT* header, char* raw)
{
    if (!file || !header)
        return 0;
    QByteArray bytes;
    const int size = header->read(file, &bytes);
    if (size < 0)
        return -1;
    if (raw && size)
        std::memcpy(raw, bytes.constData(), static_cast<size_t>(size));
    file->seek(0);
    return size;
}

QByteArray UFilePassword::setEncodeKeswinType(QString password)
{
    return SSFPassword::encodeField(password);
}

// An empty text tells the callers to leave the row's status alone. Results that mean the same to
// the user share a text, such as Protected from a check and Encrypted from an action. The switch
// has no default, so a compiler can warn when a new Result is not handled.
QString UFilePassword::statusText(Result result)
{
    switch (result) {
    case Result::Protected:
    case Result::Encrypted:
        return tr("Encrypted");
    case Result::Open:
    case Result::Cleared:
        return tr("Open");
    case Result::Changed:
        return QStringLiteral("New password");
    case Result::Mismatch:
        return QStringLiteral("Current password does not match.");
    case Result::NotProtected:
        return QString(); // the row keeps its status
    case Result::OpenFailed:
        return tr("The file cannot be opened.");
    case Result::ReadOnly:
        return tr("The file is read-only.");
    case Result::ShortHeader:
        return tr("The file ends inside its header.");
    case Result::DamagedHeader:
        return tr("The file header is damaged.");
    case Result::UnsupportedHeader:
        return tr("The file header holds records that cannot be rewritten.");
    case Result::HeaderFull:
        return tr("The file header has no room for a password.");
    case Result::TempFailed:
        return tr("No temporary file can be written beside the file.");
    case Result::ReadFailed:
        return tr("The file cannot be read.");
    case Result::WriteFailed:
        return tr("Writing failed; the file was left as it was.");
    case Result::ReplaceFailed:
        return tr("The file could not be replaced; it was left as it was.");
    }
    return QString();
}

// Shows a message for the first check that fails and returns false, and the callers then touch no
// file. With stored false, when passwords are being cleared, only the equality of the two texts is
// tested. The length limit counts UTF-8 bytes, not characters: eleven characters of three bytes
// each make 33 and are one byte too many.
bool UFilePassword::acceptNewPassword(const QString& password, const QString& confirmation, bool stored)
{
    if (stored) {
        const int code = UCUtility::checkAccountLaw(kRuleAccount, password);
        if (code != 0) {
            m_showDialog(tr("Password"), getAccountErrorString(code), 1);
            return false;
        }
    }
    if (password != confirmation) {
        m_showDialog(tr("Password"), tr("The new password does not match."), 1);
        return false;
    }
    // The field holds 32 bytes; a password cut inside them could never be entered again.
    if (stored && password.toUtf8().size() > SSFPassword::FIELD_SIZE) {
        m_showDialog(tr("Password"), tr("The password is too long."), 1);
        return false;
    }
    return true;
}

void UFilePassword::slotFileEncryptionClicked()
{
    const QString p1 = m_form.editNewPw1->text();
    if (!acceptNewPassword(p1, m_form.editNewPw2->text(), true))
        return;

    QTreeWidget* list = m_form.twSelectedList;
    m_form.progressBar->setMaximum(list->topLevelItemCount());
    // One buffer serves all files of the run, so this large block is not allocated again for each
    // row.
    QByteArray work(CFilePasswordEditor::WORK_BUFFER_SIZE, '\0');
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        m_form.progressBar->setValue(row + 1);
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString status = statusText(CFilePasswordEditor::setPassword(pathOf(item), p1, work));
        if (!status.isEmpty())
            item->setText(1, status);
    }
    // The maximum goes back to 1 and not to 0, because Qt draws a bar with minimum and maximum
    // both 0 as a busy indicator. An empty list sets it to 0 above, so this also ends that state.
    m_form.progressBar->setMaximum(1);
    m_form.progressBar->setValue(0);
}

// The current password is not checked here; each file is judged on its own and reports a mismatch
// in its row, so one run can change some files and leave others. With the box for no password
// checked, the rules and the length limit are skipped.
void UFilePassword::slotPwChange()
{
    const QString current = m_form.editChangePw1->text();
    const QString p2 = m_form.editChangePw2->text();
    const bool clear = m_form.chNoPassword->isChecked();
    if (!acceptNewPassword(p2, m_form.editChangePw3->text(), !clear))
        return;

    QTreeWidget* list = m_form.twSelectedList;
    m_form.progressBar2->setMaximum(list->topLevelItemCount());
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        m_form.progressBar2->setValue(row + 1);
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString status = statusText(CFilePasswordEditor::changePassword(pathOf(item), current, p2, clear));
        if (!status.isEmpty())
            item->setText(1, status);
    }
    m_form.progressBar2->setMaximum(1);
    m_form.progressBar2->setValue(0);
}

// No password is needed for this, and the rows are handled without the progress bar. A result with
// an empty text leaves the former status in place.
void UFilePassword::slotStatusScan()
{
    QTreeWidget* list = m_form.twSelectedList;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString status = statusText(CFilePasswordEditor::scan(pathOf(item)));
        if (!status.isEmpty())
            item->setText(1, status);
    }
}

// Connected to clicked, which Qt emits for user actions but not for setChecked, so code that sets
// the box must call this itself. Disabling the fields does not empty them.
void UFilePassword::slotCheckedNoPassword(bool _checked)
{
    m_form.editChangePw2->setEnabled(!_checked);
    m_form.editChangePw3->setEnabled(!_checked);
}

// The numbers must stay in step with what UCUtility::checkAccountLaw returns. An unknown code
// gives an empty text, and acceptNewPassword would then show a message without words. The account
// passed there is the fixed kRuleAccount, so the texts about the ID do not refer to anything the
// user typed on this page.
QString UFilePassword::getAccountErrorString(int _errorCode)
{
    switch (_errorCode) {
    case 1: return tr("Please enter your ID.");
    case 2: return tr("ID and password can not be the same.");
    case 3: return tr("ID can be from 5 to 16 digits.");
    case 4: return tr("ID can not contain spaces.");
    case 5: return tr("ID can be used only in English and numeric combination.");
    case 6: return tr("Please enter your password.");
    case 7: return tr("Passwords do not match. Please re-enter.");
    case 8: return tr("The password can not contain the same string as the ID.");
    case 9: return tr("Passwords can be from 8 to 12 digits.");
    case 10: return tr("Passwords can not contain spaces.");
    case 11: return tr("Passwords can not contain repeated alphanumeric characters of more than 4 characters.");
    case 12: return tr("Passwords can not contain more than 4 consecutive alphabets or numbers.");
    case 13:
        return tr("The password must be a combination of two or more of the following characters: special "
                  "characters, alphabets, and numbers.");
    case 14:
        return tr("Three combinations of special characters + English + numbers etc. are required for the password "
                  "of 10 digits or less.");
    case 15:
        return tr("The special characters in the password are \"! @ # ^ _,. () -\" only available. Please enter "
                  "again.");
    default: return QString();
    }
}
