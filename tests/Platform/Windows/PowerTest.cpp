// Power management: the monitor notification, policies, battery and sleep requests.
#include "Platform/Windows/Power.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace WindowTest;

class PowerTest : public Fixture {
protected:
    // The scripted machine outlives a single test, so it is reset after the base fixture is ready
    // and again before the base is torn down.
    void SetUp() override
    {
        Fixture::SetUp();
        Platform::Power::Reset();
    }
    void TearDown() override
    {
        Platform::Power::Reset();
        Fixture::TearDown();
    }

    // The monitor states the window heard of, in order.
    std::vector<DWORD> MonitorStatesHeard() { return m_heard; }

    // Call this before registering, because registration itself already reports the current state.
    // The handler captures this and writes to m_heard, so it must not run after the fixture is
    // gone.
    void ListenForMonitorPower()
    {
        CurrentHandler() = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_POWERBROADCAST && wParam == PBT_POWERSETTINGCHANGE) {
                const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
                EXPECT_EQ(setting->PowerSetting, GUID_MONITOR_POWER_ON);
                EXPECT_EQ(setting->DataLength, sizeof(DWORD));
                DWORD value = 0;
                // The payload is a byte array of varying length, so the value is copied out
                // instead of read through a cast pointer.
                std::memcpy(&value, setting->Data, sizeof value);
                m_heard.push_back(value);
                return TRUE;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        };
    }

private:
    std::vector<DWORD> m_heard;
};

TEST_F(PowerTest, ARegisteredWindowHearsTheMonitorSwitchOffAndOn)
{
    ListenForMonitorPower();
    const HWND window = Create();
    const HPOWERNOTIFY registration =
        RegisterPowerSettingNotification(window, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);
    // Registering has already delivered 1. The first call here adds 0, the second changes nothing
    // and stays silent, and the third adds 1.
    Platform::Power::SetMonitorOn(false);
    Platform::Power::SetMonitorOn(false);
    Platform::Power::SetMonitorOn(true);
    EXPECT_EQ(MonitorStatesHeard(), (std::vector<DWORD>{1, 0, 1}))
        << "the current state first, then each change";

    EXPECT_TRUE(UnregisterPowerSettingNotification(registration));
    // A registration can be ended only once.
    EXPECT_FALSE(UnregisterPowerSettingNotification(registration));
    // The state really changes here, so the count staying at 3 proves that the window no longer
    // listens.
    Platform::Power::SetMonitorOn(false);
    EXPECT_EQ(MonitorStatesHeard().size(), 3u);
}

TEST_F(PowerTest, RegistrationFailsWhereTheMachineHasNoNotifications)
{
    const HWND window = Create();
    // An arbitrary setting is refused even while the machine supports notifications. The next case
    // refuses the known one because support is switched off.
    const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(RegisterPowerSettingNotification(window, &other, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    Platform::Power::Configure().notificationsAvailable = false;
    EXPECT_EQ(RegisterPowerSettingNotification(window, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE),
              nullptr);
}

TEST_F(PowerTest, PoliciesAndBatteryFollowTheScriptedMachine)
{
    // Configure gives access to the live settings, so each assignment shows in the next query
    // without a separate step to apply it.
    Platform::Power::Configure().videoTimeoutAc = 1200;
    Platform::Power::Configure().idleTimeoutDc = 60;
    Platform::Power::Configure().acLineStatus = 0;
    POWER_POLICY policy{};
    GLOBAL_POWER_POLICY global{};
    ASSERT_TRUE(GetCurrentPowerPolicies(&global, &policy));
    EXPECT_EQ(policy.user.VideoTimeoutAc, 1200u);
    EXPECT_EQ(policy.user.IdleTimeoutDc, 60u);
    SYSTEM_POWER_STATUS status{};
    ASSERT_TRUE(GetSystemPowerStatus(&status));
    EXPECT_EQ(status.ACLineStatus, 0);

    // From here on the queries themselves fail, which is a different case from reporting unusual
    // values.
    Platform::Power::Configure().policiesAvailable = false;
    Platform::Power::Configure().statusAvailable = false;
    EXPECT_FALSE(GetCurrentPowerPolicies(nullptr, &policy));
    EXPECT_FALSE(GetSystemPowerStatus(&status));
}

TEST_F(PowerTest, SleepRequestsAreRecordedAndFailUnlessAllowed)
{
    // Sleep is refused by default, but the attempt still enters the list checked below.
    EXPECT_FALSE(SetSuspendState(FALSE, FALSE, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetSystemPowerState(FALSE, FALSE));
    Platform::Power::Configure().sleepAllowed = true;
    EXPECT_TRUE(SetSuspendState(TRUE, FALSE, FALSE));
    const auto requests = Platform::Power::SleepRequests();
    // The entries keep call order: 0 is the refused SetSuspendState, 1 the refused
    // SetSystemPowerState, and 2 the permitted call.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].systemPowerState);
    EXPECT_FALSE(requests[0].succeeded);
    EXPECT_TRUE(requests[1].systemPowerState);
    // Reflects the TRUE passed as the first argument of the third request.
    EXPECT_TRUE(requests[2].hibernateOrSuspend);
    EXPECT_TRUE(requests[2].succeeded);
}

} // namespace
