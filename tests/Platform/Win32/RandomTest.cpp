/*
 * Checks that the random generator repeats the known sequences of the Windows C runtime and keeps
 * one state for the whole process. Seeding makes each check deterministic, including the threaded
 * one, which compares the values handed out regardless of which thread got them.
 */
#include "Platform/Win32/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(size_t count)
{
    std::vector<int> values(count);
    for (int& value : values)
        value = crt::rand();
    return values;
}

TEST(Random, SeedsGiveTheKnownSequences)
{
    // The values fit state = state * 214013 + 2531011 with bits 16 to 30 returned. Seed 0 gives
    // 2531011 >> 16 = 38.
    const struct {
        unsigned seed;
        std::vector<int> first;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238}},
        {12345, {7584, 19164, 25795}},
        {0xFFFFFFFFu, {35, 29739, 3374}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        crt::srand(c.seed);
        EXPECT_EQ(Draw(c.first.size()), c.first);
    }
}

TEST(Random, AProcessStartsAsIfSeededWithOne)
{
    // Runs in a fresh copy of the test program, so no other test has drawn yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 for a match.
    EXPECT_EXIT(std::exit(Draw(3) == std::vector<int>{41, 18467, 6334} ? 0 : 1), testing::ExitedWithCode(0),
                "");
}

TEST(Random, ValuesCoverTheWholeFifteenBitRange)
{
    crt::srand(7);
    // About six draws for each of the 32768 values; the fixed seed keeps the outcome the same on
    // every run.
    const std::vector<int> values = Draw(200'000);
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), 0);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), crt::RAND_MAX_VALUE);
    EXPECT_EQ(crt::RAND_MAX_VALUE, 32767);
}

TEST(Random, ThreadsShareOneSequence)
{
    constexpr size_t kThreads = 4;
    constexpr size_t kPerThread = 5000;
    crt::srand(99);
    const std::vector<int> expected = Draw(kThreads * kPerThread);

    crt::srand(99);
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    // Each thread fills its own element, and the outer vector is already at full size, so the
    // elements never move.
    for (size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] { drawn[t] = Draw(kPerThread); });
    for (auto& thread : threads)
        thread.join();

    // Every value of the single sequence was handed out exactly once.
    std::vector<int> all;
    for (const auto& part : drawn)
        all.insert(all.end(), part.begin(), part.end());
    std::vector<int> sortedExpected = expected;
    // The threads interleave differently on each run, so order is ignored. Sorting keeps
    // duplicates, so a value handed out twice or lost still shows.
    std::sort(all.begin(), all.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(all, sortedExpected);
}

} // namespace
