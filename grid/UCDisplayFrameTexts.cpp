// The texts and functions of the display tab's views: the overlay text switches from the settings
// and for the selected views, view functions, the information panels, the background strip, and
// the small queries the main window asks (the focused site's model group, the tab's sites).
#include "UCDisplayFrame.h"

#include "CConfiguration.h"
#include "DBItems.h"

#include <QMutexLocker>

namespace {

using Bottom = UCScreenBottomMenu;
using Top = UCScreenMenu;

} // namespace

// Applies text and function switches to the tab's views and answers small queries about them.
// Settings go to the whole widget list, while the set functions for texts and functions go to the
// selected views. The matching queries ask the first selected view and answer false when nothing
// is selected. Bottom texts pass through mBottomTexts, which must refit a view after its
// visibility changes. The site list has its own mutex, held for each read.
void UCDisplayFrame::changeShowTexts(bool)
{
    // Pairs each bottom text with the setting that controls it through a member pointer, so a
    // further text needs just one more row.
    const struct {
        Bottom::POSITION position;
        bool CConfiguration::*setting;
    } bottoms[] = {
        {Bottom::MODE, &CConfiguration::SHOW_TEXT_MODE},
        {Bottom::PTZ, &CConfiguration::SHOW_TEXT_PTZ},
        {Bottom::DZOOM, &CConfiguration::SHOW_TEXT_DZOOM},
        {Bottom::DATETIME, &CConfiguration::SHOW_TEXT_DATETIME},
        {Bottom::RESOLUTION, &CConfiguration::SHOW_TEXT_RESOLUTION},
    };
    // Looping over a copy keeps the iteration valid if a call on a view alters the tab's list.
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views) {
        for (const auto& b : bottoms)
            mBottomTexts.setVisible(view, b.position, configuration.*b.setting);
        // Fitting comes after the whole row of switches, so it sees the final set of visible
        // texts.
        mBottomTexts.fit(view, mFontSize);
        view->setTopTextVisible(Top::SITE_NAME, configuration.SHOW_TEXT_SITENAME);
        view->setTopTextVisible(Top::CHANNEL_TITLE, configuration.SHOW_TEXT_CHANNEL_TITLE);
        mShowFps = configuration.SHOW_TEXT_FPS;
    }
}

void UCDisplayFrame::setBottomTextVisible(UCScreenBottomMenu::POSITION pos, bool visible)
{
    const QList<IDPWidget*> selected = mSelectedWidgetList;
    for (IDPWidget* view : selected) {
        mBottomTexts.setVisible(view, pos, visible);
        mBottomTexts.fit(view, mFontSize);
    }
}

// With several views selected the first one speaks for all, even if the others differ.
bool UCDisplayFrame::isBottomTextVisible(UCScreenBottomMenu::POSITION pos)
{
    return !mSelectedWidgetList.isEmpty() && mSelectedWidgetList.first()->isBottomTextVisible(pos);
}

void UCDisplayFrame::setTopTextVisible(UCScreenMenu::POSITION pos, bool visible)
{
    for (IDPWidget* view : qAsConst(mSelectedWidgetList))
        view->setTopTextVisible(pos, visible);
}

bool UCDisplayFrame::isTopTextVisible(UCScreenMenu::POSITION pos)
{
    return !mSelectedWidgetList.isEmpty() && mSelectedWidgetList.first()->isTopTextVisible(pos);
}

void UCDisplayFrame::setFunctionStatus(UCScreenMenu::FUNCTION function, bool on)
{
    for (IDPWidget* view : qAsConst(mSelectedWidgetList))
        view->setFucntionStatus(function, on);
}

bool UCDisplayFrame::isFunctionStatus(UCScreenMenu::FUNCTION function)
{
    return !mSelectedWidgetList.isEmpty() && mSelectedWidgetList.first()->isFunctionSelected(function);
}

// Looks up the model group of the first selected view's site. With no selection, site or
// parameters the lookup runs with id 0, and a row that is not found gives 0.
int UCDisplayFrame::getFocusedModel()
{
    unsigned long long siteId = 0;
    ISite* site = mSelectedWidgetList.isEmpty() ? nullptr : mSelectedWidgetList.first()->getISitePtr(0);
    const OPENSITEPARAM* param = site ? site->getOpenSiteParam() : nullptr;
    if (param)
        siteId = param->siteId;
    SITE_DB_ITEM row;
    return mDBManager.getSiteItem(siteId, &row) ? row.modelgroup : 0;
}

// Works in one direction: false closes the panels of all views, true does nothing.
void UCDisplayFrame::setAllInfoOpen(bool open)
{
    if (open)
        return;
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views)
        view->slotInfoClicked(false);
}

void UCDisplayFrame::changeBackgroundColor()
{
    const QList<IDPWidget*> views = mWidgetList;
    for (IDPWidget* view : views)
        view->setBottomTextVisible(Bottom::BACKGROUND, configuration.SHOW_TEXT_BACKGROUND);
}

// The lock ends with the call, so the list may have changed by the time the caller uses the count.
int UCDisplayFrame::getISiteCount()
{
    QMutexLocker lock(&mSiteIdMutex);
    return mSiteIdList.size();
}

long long UCDisplayFrame::getISiteId(int index)
{
    QMutexLocker lock(&mSiteIdMutex);
    // The index is checked under the same lock as the read, because a count fetched earlier may be
    // out of date. A bad index gives -1, as does a site without open parameters.
    if (index < 0 || index >= mSiteIdList.size())
        return -1;
    const OPENSITEPARAM* param = mSiteIdList[index]->getOpenSiteParam();
    return param ? static_cast<long long>(param->siteId) : -1;
}
