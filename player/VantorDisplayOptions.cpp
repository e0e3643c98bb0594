// Settings, help and close commands of the top bar, and the overlay text switches.
#include "Vantor.h"

#include "CConfiguration.h"
#include "UCDlgAbout.h"
#include "UCDlgClose.h"

// Still to come: running the settings dialog and applying what changed.
void Vantor::slotConfig() {}

void Vantor::slotHelp()
{
    UCDlgAbout about(this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    runDialog(&about);
}

void Vantor::slotCloseDlg()
{
    if (configuration.CLOSE_ASK) {
        close();
        return;
    }
    // On acceptance the dialog stores its option and closes this window itself.
    UCDlgClose ask(&configuration, this, Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    if (runDialog(&ask) != QDialog::Accepted)
        emit signalLoadingDialogClose();
}

// Not yet offered by the display tab: the overlay text switches of its selected views
// (isTopTextVisible / setTopTextVisible, isBottomTextVisible / setBottomTextVisible) and its
// FPS-text flag.
void Vantor::slotShowTextSiteName() {}
void Vantor::slotShowTextChannelTitle() {}
void Vantor::slotShowTextMode() {}
void Vantor::slotShowTextDateTime() {}
void Vantor::slotShowTextResolution() {}
void Vantor::slotShowTextFps() {}
