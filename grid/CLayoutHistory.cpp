/*
 * Keeps the snapshots as a stack that loses its oldest entries at the front. It owns the snapshots
 * but not the views their scenes point to, hence forgetView().
 */
#include "CLayoutHistory.h"

#include "DBItems.h"

CLayoutHistory::CLayoutHistory(int limit) : mLimit(limit)
{
}

CLayoutHistory::~CLayoutHistory() = default;

void CLayoutHistory::push(std::unique_ptr<FAVORITE_DB_ITEM> snapshot)
{
    mSnapshots.push_back(std::move(snapshot));
    // With a limit of 3, a fourth snapshot erases the first.
    if (int(mSnapshots.size()) > mLimit)
        mSnapshots.erase(mSnapshots.begin(), mSnapshots.end() - mLimit);
}

std::unique_ptr<FAVORITE_DB_ITEM> CLayoutHistory::takeNewest()
{
    if (mSnapshots.empty())
        return nullptr;
    std::unique_ptr<FAVORITE_DB_ITEM> newest = std::move(mSnapshots.back());
    mSnapshots.pop_back();
    return newest;
}

// The scene itself stays in the snapshot, with a null view.
void CLayoutHistory::forgetView(IDPWidget* view)
{
    for (const auto& snapshot : mSnapshots)
        for (FAVORITE_DB_SCENE_ITEM* scene : qAsConst(snapshot->scenes))
            if (scene->view == view)
                scene->view = nullptr;
}

void CLayoutHistory::clear()
{
    mSnapshots.clear();
}
