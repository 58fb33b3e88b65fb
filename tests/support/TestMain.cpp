#include "support/ChildProcessBody.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSupport::InitSandbox();
    testing::InitGoogleTest(&argc, argv);
    if (const std::optional<int> childExitCode = TestSupport::RunSelectedChildProcessBody())
        return *childExitCode;
    return RUN_ALL_TESTS();
}
