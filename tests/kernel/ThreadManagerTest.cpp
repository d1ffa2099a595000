/*
 * Checks locking on a memory file, whose lock is simply granted, and on a critical section, which
 * counts the holds of one thread and keeps others out until the last hold is released.
 */
#include "kernel/QNMemoryFile.h"
#include "kernel/QNThreadManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(FileLock, FilesHaveNoSyncObjectSoLockingAlwaysSucceeds)
{
    auto file = CreateQNMemoryFile(8, 8);
    EXPECT_TRUE(file->Lock(0));
    EXPECT_TRUE(file->IsLocked());
    int32_t previous = -1;
    EXPECT_TRUE(file->Unlock(1, &previous));
    // The previous value is the number of holds before the unlock, not after it.
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(file->IsLocked());
}

TEST(CriticalSection, HoldsAreReentrantAndExcludeOtherThreads)
{
    auto section = CQNThreadManager::Instance().CreateCriticalSection();
    ASSERT_TRUE(section->Lock(0));
    ASSERT_TRUE(section->Lock(0));

    std::atomic<bool> entered{false};
    std::thread other = CQNThreadManager::Instance().StartThread([&] {
        EXPECT_FALSE(section->Unlock(1, nullptr)); // not the holder
        section->Lock(0);
        entered = true;
        section->Unlock(1, nullptr);
    });
    int32_t previous = 0;
    EXPECT_TRUE(section->Unlock(1, &previous));
    EXPECT_EQ(previous, 2);
    // One of the two holds remains, so the other thread must still be waiting in Lock, however the
    // threads are scheduled.
    EXPECT_FALSE(entered.load());
    EXPECT_TRUE(section->Unlock(5, &previous)); // releases only the hold that is left
    EXPECT_EQ(previous, 1);
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(section->Unlock(1, nullptr));
}

} // namespace
