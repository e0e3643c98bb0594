// Bulk threads give way to the GUI thread: the mark lands on the calling thread alone, and the
// threads it starts later (the codec's) carry it too.
#include "CThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadPriority, BulkWorkMarksTheCallingThreadAndWhatItStartsOnly)
{
    ASSERT_FALSE(CThreadPriority::isBulkWork());
    bool marked = false;
    bool bulk = false;
    bool childBulk = false;
    std::thread worker([&] {
        marked = CThreadPriority::setBulkWork();
        bulk = CThreadPriority::isBulkWork();
        std::thread child([&] { childBulk = CThreadPriority::isBulkWork(); });
        child.join();
    });
    worker.join();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(bulk);
    EXPECT_TRUE(childBulk);
    // The thread that started the worker, as the GUI thread starts the sites, keeps its turns.
    EXPECT_FALSE(CThreadPriority::isBulkWork());
    std::thread sibling([&] { bulk = CThreadPriority::isBulkWork(); });
    sibling.join();
    EXPECT_FALSE(bulk);
}
