/*
 * Drives the process-wide mouse through a simulated system mouse and checks the totals that Update
 * returns. Movement counts once the device is acquired, and further updates add to the same
 * totals. If DirectInput cannot be created, the mouse object still exists but its calls fail and
 * its totals stay at zero.
 */
#include "Engine/Utils/Input/DirectInputMouse.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <gtest/gtest.h>

namespace {

// Each test starts without the process-wide DirectInput object and mouse.
class DirectInputMouseTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }
    // Runs before and after a test, so an instance made by one test is not handed to the next.
    static void Fresh()
    {
        DirectInputMouse::SetInstance(nullptr);
        DirectInputObject::SetInstance(nullptr);
        Platform::SystemMouse::Reset();
    }
};

TEST_F(DirectInputMouseTest, SumsMovementOnceAcquired)
{
    DirectInputMouse& mouse = DirectInputMouse::GetInstance();
    EXPECT_EQ(&mouse, &DirectInputMouse::GetInstance());
    ASSERT_NE(mouse.GetDevice(), nullptr);
    Platform::SystemMouse::Move(7, 7);
    EXPECT_EQ(mouse.Update().x, 0) << "not acquired yet";

    ASSERT_EQ(mouse.Acquire(), DI_OK);
    Platform::SystemMouse::Move(10, -3, 120);
    mouse.Update();
    Platform::SystemMouse::Move(5, 1, -240);
    const DirectInputMouse::Totals& totals = mouse.Update();
    // The sums span both updates: 10 + 5, -3 + 1 and 120 - 240. The earlier move by 7 is not made
    // up for after Acquire.
    EXPECT_EQ(totals.x, 15);
    EXPECT_EQ(totals.y, -2);
    EXPECT_EQ(totals.wheel, -120);
    EXPECT_EQ(totals.spare, 0);
}

TEST_F(DirectInputMouseTest, WithoutDirectInputLogsAndNeverMoves)
{
    // Has to come before GetInstance, which creates the mouse and logs the failure.
    Platform::SystemMouse::SetDirectInputMissing(true);
    const size_t logStart = GetProgramLog().GetText().size();
    DirectInputMouse& mouse = DirectInputMouse::GetInstance();
    EXPECT_NE(GetProgramLog().GetText().substr(logStart).find("Failed to create DirectInput8\n"),
              std::string::npos);
    EXPECT_EQ(mouse.GetDevice(), nullptr);
    EXPECT_EQ(mouse.Acquire(), E_FAIL);
    DIMOUSESTATE state{};
    EXPECT_EQ(mouse.GetDeviceState(&state), E_FAIL);
    Platform::SystemMouse::Move(10, 10, 10);
    EXPECT_EQ(mouse.Update().x, 0);
    EXPECT_EQ(mouse.GetTotals().wheel, 0);
}

} // namespace
