/*
 * Exercises the local heap calls with fixed blocks, movable blocks and arguments they must refuse.
 * A fixed block's handle is its address, while a movable one has to be locked to get at its
 * memory.
 */
#include "Platform/Win32/LocalMemory.h"
#include "Platform/Win32/LastError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LocalMemory, FixedBlockIsItsOwnAddressAndZeroedOnRequest)
{
    HLOCAL block = LocalAlloc(LPTR, 40960);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<unsigned char*>(LocalLock(block));
    EXPECT_EQ(bytes, block);
    EXPECT_EQ(bytes[0] | bytes[40959], 0);
    EXPECT_EQ(LocalSize(block), 40960u);
    // Fixed blocks keep no lock count, so unlocking reports "not locked" even after a LocalLock.
    EXPECT_FALSE(LocalUnlock(block));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(LocalFree(block), nullptr);
}

TEST(LocalMemory, MovableBlockCountsItsLocks)
{
    HLOCAL handle = LocalAlloc(LHND, 16);
    ASSERT_NE(handle, nullptr);
    void* first = LocalLock(handle);
    EXPECT_NE(first, handle) << "a handle, not the address";
    EXPECT_EQ(LocalLock(handle), first);
    std::memset(first, 0x5A, 16);
    EXPECT_TRUE(LocalUnlock(handle)) << "still locked once";
    // FALSE means two things: the count has just reached zero, with ERROR_SUCCESS, or there was no
    // lock. Only the last error tells them apart.
    EXPECT_FALSE(LocalUnlock(handle));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(LocalFree(handle), nullptr);
}

TEST(LocalMemory, UnknownHandlesAndFlagsAreRefused)
{
    int notABlock = 0;
    // LocalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(LocalFree(&notABlock), &notABlock);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(LocalLock(&notABlock), nullptr);
    EXPECT_EQ(LocalAlloc(0x8000, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A size of zero still yields a real handle that must be freed.
    HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(LocalFree(empty), nullptr);
    EXPECT_EQ(LocalFree(empty), empty) << "freed twice";
}

} // namespace
