#include "support/TestSandbox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSupport::InitSandbox();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
