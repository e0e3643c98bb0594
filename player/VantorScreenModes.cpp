// Commands on the focused tab's grid from the right bar and the display menu, the full layout and
// the sequences.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"

#include <QKeyEvent>

// Not yet offered by the display tab: setScreenMode, setScreenModeNP, relocate, layoutRollBack,
// setFullLayout, closeSelectedChannels, clearPopWidgets and getLayoutTabWeight.
void Vantor::slotClickScreenMode() {}
void Vantor::slotClickScreenModeNP() {}
void Vantor::slotRelocate() {}
void Vantor::slotLayoutRollBack() {}
void Vantor::slotCloseSelectedChannels() {}
void Vantor::slotDoubleClickOnView(UCDisplayFrame*, IDPWidget*) {}

// Still to come: the full layout and the two sequences.
void Vantor::slotLayoutFullMode(bool) {}
void Vantor::slotLayoutSequence(bool) {}
void Vantor::slotTabSequence(bool) {}

// Keys are not passed on: only Escape in the full layout means something, and that comes with it.
void Vantor::keyPressEvent(QKeyEvent*) {}

void Vantor::slotFullScreenTimer()
{
    mFullScreenTimer.stop();
    if (mMaximized && ui->pbLayoutFull->isChecked())
        overrideCursor(Qt::BlankCursor);
}

void Vantor::slotCloseAllCurrentPage()
{
    // Not yet offered by the display tab: closeAll() on the current tab.
    ui->timetableView->clear();
    emit signalLoadingDialogClose();
}
