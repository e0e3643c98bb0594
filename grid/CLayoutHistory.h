// The layouts a display tab can roll back to: snapshots of its grid taken before a split, newest
// last, at most a limit (the oldest goes). A snapshot names the views it placed; a view that
// closes is cleared from every snapshot. The GUI thread alone calls it; no lock.
#pragma once

#include <memory>
#include <vector>

class IDPWidget;
struct FAVORITE_DB_ITEM;

class CLayoutHistory
{
public:
    explicit CLayoutHistory(int limit);
    ~CLayoutHistory();
    CLayoutHistory(const CLayoutHistory&) = delete;
    CLayoutHistory& operator=(const CLayoutHistory&) = delete;

    void push(std::unique_ptr<FAVORITE_DB_ITEM> snapshot);
    // The newest snapshot, taken out; null when there is none.
    std::unique_ptr<FAVORITE_DB_ITEM> takeNewest();
    void forgetView(IDPWidget* view);
    void clear();
    int count() const { return int(mSnapshots.size()); }

private:
    const int mLimit;
    std::vector<std::unique_ptr<FAVORITE_DB_ITEM>> mSnapshots;
};
