#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A death-test child is a copy of the test process; when it ends through std::exit
// its static destructors run, and the sandbox must stay for the parent's later tests.
TEST(TestSandboxDeathTest, ADeathTestChildThatExitsLeavesTheSandbox)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::filesystem::path root = TestSupport::SandboxRoot();
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::is_directory(root));
}

} // namespace
