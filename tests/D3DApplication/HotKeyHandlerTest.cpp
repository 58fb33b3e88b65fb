// A hot-key handler is a bound call of the application's hot-key action.
#include "Engine/D3DApplication/HotKeyHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HotKeyApp {
public:
    bool OnHotKey(UINT_PTR eventData)
    {
        received.push_back(eventData);
        return eventData == handledKey;
    }
    std::vector<UINT_PTR> received;
    UINT_PTR handledKey = 0x57;
};

TEST(HotKeyHandlerTest, TheActionGetsTheEventDataAndAnswersForTheKey)
{
    HotKeyApp application;
    const HotKeyHandler handler = BindHotKeyAction(application, &HotKeyApp::OnHotKey);
    const HotKeyHandler copy = handler; // the table keeps copies
    EXPECT_TRUE(copy(0x57));
    EXPECT_FALSE(handler(0x46));
    EXPECT_EQ(application.received, (std::vector<UINT_PTR>{0x57, 0x46})) << "one object behind both";
}

} // namespace
