// The context menus of the display area, the time table and the drive list.
#include "Vantor.h"
#include "ui_Vantor.h"

#include "CConfiguration.h"
#include "UCDisplayFrame.h"
#include "UCTimeTableGraphicsView.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

// The caller owns the menu, so it is deleted when the slot returns instead of piling up under its
// parent. The actions added to it are not owned by it and survive for the next opening.
std::unique_ptr<QMenu> contextMenu(QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("CONTEXT_MENU"));
    return menu;
}

} // namespace

// False without a current tab, so a true result also means mCurrentDisplay can be dereferenced.
// The id itself is discarded.
bool Vantor::hasFocusedSite() const
{
    unsigned long long siteId = 0;
    return mCurrentDisplay && mCurrentDisplay->getFocusedSiteId(siteId);
}

// Blocks in exec unless a runner is set. The slots destroy their menu right after this returns, so
// a runner must not keep the pointer.
void Vantor::runMenu(QMenu* menu, QPoint global)
{
    if (mMenuRunner)
        mMenuRunner(menu, global);
    else
        menu->exec(global);
}

void Vantor::slotDisplayContextMenu(const QPoint& pos)
{
    retranslateActions();
    auto menu = contextMenu(this);
    menu->addAction(mActCloseAll);
    menu->addAction(mActCloseSelected);
    menu->addSeparator();

    // Asked once, so that the entries, their enabling and the check marks below agree within one
    // opening.
    const bool focusedSite = mCurrentDisplay && hasFocusedSite();
    // A profile holding "vorn" gets neither the function nor the mode submenu; recording and text
    // entries remain for it.
    if (!configuration.getOEMString(-1).contains(QLatin1String("vorn"), Qt::CaseSensitive)) {
        if (focusedSite) {
            QMenu* function = menu->addMenu(tr("Channel Function"));
            function->addActions({mActDZoom, mActCapture, mActPrint, mActMp4, mActAvi});
            // setChecked emits toggled but not triggered, so a handler on toggled would run merely
            // because the menu opens.
            mActDZoom->setChecked(mCurrentDisplay->isFunctionStatus(UCScreenMenu::FUNC_DZOOM));
        }
        QMenu* mode = menu->addMenu(tr("Display Mode"));
        mode->addActions({mActRelocate, mActScreen1, mActScreen4, mActScreen9, mActScreen16});
        menu->addSeparator();
    }
    QMenu* recording = menu->addMenu(tr("Video Recording On/Off"));
    // The same two action objects as in the function submenu, so a change to their state shows in
    // both places.
    recording->addActions({mActMp4, mActAvi});
    mActCloseAll->setEnabled(true);
    mActCloseSelected->setEnabled(focusedSite);
    QMenu* texts = menu->addMenu(tr("Show Text"));
    texts->addActions({mActShowSiteName, mActShowChannelTitle, mActShowMode, mActShowDateTime, mActShowResolution,
                       mActShowFps});
    // Greys the submenu as a whole and leaves the enabled state of its shared actions alone.
    texts->setEnabled(focusedSite);
    recording->setEnabled(focusedSite);
    // Without a focused site the check marks keep their last state, out of reach behind the
    // disabled submenu.
    if (focusedSite) {
        mActShowSiteName->setChecked(mCurrentDisplay->isTopTextVisible(UCScreenMenu::SITE_NAME));
        mActShowChannelTitle->setChecked(mCurrentDisplay->isTopTextVisible(UCScreenMenu::CHANNEL_TITLE));
        mActShowMode->setChecked(mCurrentDisplay->isBottomTextVisible(UCScreenBottomMenu::MODE));
        mActShowDateTime->setChecked(mCurrentDisplay->isBottomTextVisible(UCScreenBottomMenu::DATETIME));
        mActShowResolution->setChecked(mCurrentDisplay->isBottomTextVisible(UCScreenBottomMenu::RESOLUTION));
        mActShowFps->setChecked(mCurrentDisplay->isShowFps());
    }

    runMenu(menu.get(), ui->twDisplay->mapToGlobal(pos));
}

void Vantor::slotTimeTableViewContextMenu(const QPoint& pos)
{
    // Set at each opening, so the text follows the language then in use.
    mActTTWideView->setText(tr("View all"));
    mActTTRefresh->setText(tr("Refresh"));
    auto menu = contextMenu(this);
    menu->addAction(mActTTWideView);
    menu->addAction(mActTTRefresh);
    menu->addSeparator();
    // Mapped from the viewport because a Qt scroll area reports its context menu position in
    // viewport coordinates.
    runMenu(menu.get(), ui->timetableView->viewport()->mapToGlobal(pos));
}

void Vantor::slotDriveListContextMenu(const QPoint& pos)
{
    mActDriveRefresh->setText(tr("Refresh"));
    mActDriveRefresh->setEnabled(true);
    auto menu = contextMenu(this);
    menu->addAction(mActDriveRefresh);
    runMenu(menu.get(), ui->trDriveList->mapToGlobal(pos));
}

// Built and dropped unshown: the player has no site list.
void Vantor::slotSiteListContextMenu(const QPoint&)
{
    auto menu = contextMenu(this);
    menu->addAction(mActSiteRefresh);
}
