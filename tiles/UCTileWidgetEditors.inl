// Tile core: the playback bar with its pointer zone and play check, and the two area editors
// with the selection area stored in the channel row.
#include "DragRectWidget.h"
#include "SelectWidget.h"
#include "UCScreenMenuSub.h"

#include "CDBManager.h"
#include "ISite.h"

#include <QDir>
#include <QVBoxLayout>

#include <cstring>

namespace TileCoreDetail {

inline QString selectAreaText(const CHANNEL_DB_ITEM* row)
{
    return QString::fromLatin1(row->select_area, int(qstrnlen(row->select_area, sizeof row->select_area)));
}

} // namespace TileCoreDetail

UC_TILE_TEMPLATE
void UC_TILE::placeEditors()
{
    const QRect whole(0, 0, width(), height());
    if (mDragRectWidget) {
        mDragRectWidget->QWidget::setGeometry(whole);
        if (mIsShowDragRect) {
            mDragRectWidget->show();
            mDragRectWidget->raise();
        } else {
            mDragRectWidget->hide();
        }
    }
    if (mSelectWidget) {
        // While the user edits, the selection so far follows the new size instead of being lost.
        const bool editing = mIsShowSelectGrid && mSelectWidget->isVisible() && mSelectWidget->size() != size();
        const QString pending = editing ? mSelectWidget->getSelectAreaString() : QString();
        mSelectWidget->QWidget::setGeometry(whole);
        if (editing)
            mSelectWidget->setSelectAreaString(pending);
        if (mIsShowSelectGrid) {
            mSelectWidget->show();
            mSelectWidget->raise();
            if (mTopMenu)
                mTopMenu->raise();
        } else {
            mSelectWidget->hide();
        }
    }
    if (mMenuSub)
        mMenuSub->setIconSize(QSize(0, 0));
}

UC_TILE_TEMPLATE
void UC_TILE::refreshEditors()
{
    if (mMenuSub)
        mMenuSub->setIconSize(QSize(0, 0));
    if (!mSelectWidget)
        return;
    CHANNEL_DB_ITEM row;
    getChannelDbItem(&row, 0);
    const bool editing = mIsShowSelectGrid && mSelectWidget->isVisible();
    const QString text = editing ? mSelectWidget->getSelectAreaString() : TileCoreDetail::selectAreaText(&row);
    mSelectWidget->QWidget::setGeometry(0, 0, width(), height());
    mSelectWidget->setSelectAreaString(text);
}

UC_TILE_TEMPLATE
void UC_TILE::applySelectArea(const CHANNEL_DB_ITEM* row)
{
    if (mSelectWidget)
        mSelectWidget->setSelectAreaString(TileCoreDetail::selectAreaText(row));
}

UC_TILE_TEMPLATE
void UC_TILE::deleteMenuSub()
{
    delete mMenuSub;
    mMenuSub = nullptr;
    mMenuSubState = MenuSubState();
}

UC_TILE_TEMPLATE
void UC_TILE::connectMenuSub()
{
    Tile* tile = self();
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalBack10Sec, tile, &Tile::signalBack10Sec);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalRW, tile, &Tile::signalRW);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalBFrame, tile, &Tile::signalBFrame);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalPlayClicked, tile, &Tile::slotPlayback);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalFFrame, tile, &Tile::signalFFrame);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalFF, tile, &Tile::signalFF);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalFwd10Sec, tile, &Tile::signalFwd10Sec);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalCaptureClicked, tile, &Tile::slotCaptureClicked);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalZoomClicked, tile, &Tile::slotZoomClicked);
    QObject::connect(mMenuSub, &UCScreenMenuSub::signalVideoRec, tile, &Tile::signalVideoRec);
}

UC_TILE_TEMPLATE
void UC_TILE::createMenuSub(QVBoxLayout* layout)
{
    deleteMenuSub();
    mMenuSubState.wanted = true;
    mMenuSubState.layout = layout;
}

UC_TILE_TEMPLATE
UCScreenMenuSub* UC_TILE::ensureMenuSub()
{
    if (mMenuSub || !mMenuSubState.wanted)
        return mMenuSub;
    mMenuSub = new UCScreenMenuSub(this);
    mMenuSub->setAttribute(Qt::WA_DeleteOnClose);
    connectMenuSub();
    mMenuSub->setMenuVisible(false, false);
    if (mMenuSubState.layout)
        mMenuSubState.layout->addWidget(mMenuSub, 0, Qt::AlignBottom);
    mMenuSub->setPlayback(mMenuSubState.playing);
    mMenuSub->setZoomChecked(mMenuSubState.zoom);
    mMenuSub->setRecordingChecked(mMenuSubState.recording);
    return mMenuSub;
}

UC_TILE_TEMPLATE
void UC_TILE::trackMenuSub(const QPoint& pos)
{
    if (!mMenuSub && !mMenuSubState.wanted)
        return;
    const int h = height();
    if (mPlaybackMode == 1 && h / 2 - 50 < pos.y() && pos.y() < h && ensureMenuSub()) {
        mMenuSub->setMenuVisible(true, 3 * mMenuSub->height() < h);
        mPlayCheckTimer.start(1000);
        slotPlayCheckTimer();
    } else {
        mPlayCheckTimer.stop();
        if (mMenuSub)
            mMenuSub->setMenuVisible(false, false);
    }
}

UC_TILE_TEMPLATE
void UC_TILE::slotPlayCheckTimer()
{
    if (!mMenuSub)
        return;
    ISite* site = getISitePtr(0);
    if (mMenuSub->isHidden() || !site) {
        mPlayCheckTimer.stop();
        return;
    }
    ISite::PLAYMODE mode = ISite::PB_FORWARD;
    site->getPlayMode(mode);
    const bool stopped =
        mode == ISite::PB_STEP_FORWARD || mode == ISite::PB_STEP_BACKWARD || mode == ISite::PB_PAUSE;
    setPlaybackIcon(!stopped);
}

UC_TILE_TEMPLATE
void UC_TILE::setPlaybackIcon(bool playing)
{
    mMenuSubState.playing = playing;
    if (mMenuSub)
        mMenuSub->setPlayback(playing);
}

UC_TILE_TEMPLATE
void UC_TILE::slotSelectionAreaClicked(bool on)
{
    CHANNEL_DB_ITEM row;
    getChannelDbItem(&row, 0);
    if (mTopMenu)
        mTopMenu->setSelectionAreaChecked(on);
    mIsShowSelectGrid = on;
    if (!mSelectWidget)
        return;
    if (on) {
        mSelectWidget->QWidget::setGeometry(0, 0, width(), height());
        mSelectWidget->setSelectAreaString(TileCoreDetail::selectAreaText(&row));
        mSelectWidget->show();
        mSelectWidget->raise();
        if (mTopMenu)
            mTopMenu->raise();
        return;
    }
    mSelectWidget->hide();
    const QString text = mSelectWidget->getSelectAreaString();
    // The column holds at most 511 characters and a terminator.
    if (text.size() >= int(sizeof row.select_area) || text == TileCoreDetail::selectAreaText(&row))
        return;
    const QByteArray bytes = text.toLatin1();
    std::memset(row.select_area, 0, sizeof row.select_area);
    std::memcpy(row.select_area, bytes.constData(), size_t(bytes.size()));
    setChannelDbItem(&row, 0);
    {
        CDBManager db;
        const QByteArray path = CDBManager::getDBPath(QDir::homePath()).toUtf8();
        db.openDB(path.constData(), false);
        // The tile keeps the new area either way; a failed write must not pass unnoticed.
        if (!db.lastError().isEmpty())
            qWarning("Selection area not saved: %s", qPrintable(db.lastError()));
        else if (!db.updateChannelItem(&row))
            qWarning("Selection area not saved for channel %lld", static_cast<long long>(row.id));
    }
    if constexpr (Tile::kAnalysisEvents)
        emit self()->signalChangeChannelDB(self(), 0);
}
