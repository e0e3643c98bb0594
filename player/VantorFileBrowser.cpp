// The file browser of the left bar: drives, folders, the list of recordings and index building.
#include "Vantor.h"

// Still to come with the file browser.
void Vantor::slotFolderListClicked(QModelIndex) {}
void Vantor::slotFileListClicked(QModelIndex) {}
void Vantor::slotFillFileList(QString, QStringList) {}
void Vantor::slotDriveRefreshClicked() {}
void Vantor::slotFileFormatSelected(int) {}
void Vantor::slotSSFPasswordClick(bool) {}
void Vantor::slotFileChannelSelectClicked() {}

void Vantor::slotFileListDbClicked(QModelIndex)
{
    // The double click showed the wait dialog first; nothing opens yet, so it goes again.
    emit signalLoadingDialogClose();
}

// Still to come with index building.
void Vantor::slotCreateInxFile() {}
void Vantor::slotCancelInxFile() {}
void Vantor::slotClickConvert() {}
