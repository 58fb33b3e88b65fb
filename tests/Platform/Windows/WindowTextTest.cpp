// Window texts and the parent/child order of windows.
#include "Platform/Windows/WindowText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A top-level window with children, destroyed with them at the end of the test.
class WindowTextTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may have destroyed the window itself, so the handle is checked first.
        if (IsWindow(dialog))
            DestroyWindow(dialog);
    }

    // Lists the direct children from the top of the order down. GetTopWindow gives the first and
    // GW_HWNDNEXT the one below; a null ends the walk, so a window without children gives an empty
    // list.
    std::vector<HWND> Children(HWND parent)
    {
        std::vector<HWND> children;
        for (HWND child = GetTopWindow(parent); child; child = GetWindow(child, GW_HWNDNEXT))
            children.push_back(child);
        return children;
    }

    // Made anew for each test, since the framework constructs a fixture object per test, and
    // before the test body runs.
    HWND dialog = Platform::CreateTextWindow(nullptr, "Dialog");
};

TEST_F(WindowTextTest, TextsAreReadIntoTheGivenBuffer)
{
    char buffer[16];
    EXPECT_EQ(GetWindowTextA(dialog, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Dialog");
    EXPECT_EQ(GetWindowTextLengthA(dialog), 6);

    // A size of 4 leaves room for three characters and the zero, and the return value counts only
    // the characters copied.
    EXPECT_EQ(GetWindowTextA(dialog, buffer, 4), 3) << "cut to the buffer with its terminating zero";
    EXPECT_STREQ(buffer, "Dia");
    buffer[0] = 'x';
    EXPECT_EQ(GetWindowTextA(dialog, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x') << "nothing is written into an empty buffer";

    const std::string longText(5000, 'y');
    ASSERT_TRUE(SetWindowTextA(dialog, longText.c_str()));
    // The length leaves out the terminating zero, so one more byte is needed: 5001 for this text.
    // The string is then cut to the 5000 characters copied, or the zero would make the comparison
    // fail.
    std::string read(GetWindowTextLengthA(dialog) + 1, '\0');
    read.resize(GetWindowTextA(dialog, read.data(), static_cast<int>(read.size())));
    EXPECT_EQ(read, longText);

    // A null text is accepted and empties the title.
    ASSERT_TRUE(SetWindowTextA(dialog, nullptr));
    EXPECT_EQ(GetWindowTextLengthA(dialog), 0);
}

TEST_F(WindowTextTest, ChildrenFollowInCreationOrder)
{
    const HWND first = Platform::CreateTextWindow(dialog, "OK");
    const HWND second = Platform::CreateTextWindow(dialog, "Cancel");
    const HWND third = Platform::CreateTextWindow(dialog, "Options");
    const HWND grandchild = Platform::CreateTextWindow(second, "inner");
    // The grandchild must not appear here: the walk stays on one level.
    EXPECT_EQ(Children(dialog), (std::vector<HWND>{first, second, third}));
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), first);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(third, GW_HWNDFIRST), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), third);
    // An owner is not a parent: a child window has the one but not the other.
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);
    EXPECT_EQ(GetTopWindow(second), grandchild);
    EXPECT_EQ(GetTopWindow(first), nullptr);
    EXPECT_EQ(GetParent(grandchild), second);
    EXPECT_EQ(GetParent(dialog), nullptr);
}

TEST_F(WindowTextTest, ANewTopLevelWindowComesFirst)
{
    const HWND newer = Platform::CreateTextWindow(nullptr, "Newer");
    EXPECT_EQ(GetTopWindow(nullptr), newer);
    // Top-level windows are ordered newest first, the reverse of children, which are added at the
    // end.
    EXPECT_EQ(GetWindow(newer, GW_HWNDNEXT), dialog);
    DestroyWindow(newer);
}

TEST_F(WindowTextTest, DestroyingAWindowDestroysItsChildren)
{
    const HWND child = Platform::CreateTextWindow(dialog, "child");
    const HWND sibling = Platform::CreateTextWindow(dialog, "sibling");
    const HWND grandchild = Platform::CreateTextWindow(child, "grandchild");
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The sibling must survive, which shows that only the branch below the destroyed child went.
    EXPECT_EQ(Children(dialog), std::vector<HWND>{sibling});
    ASSERT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(sibling));
}

TEST_F(WindowTextTest, UnknownWindowsFailWithTheirErrorCode)
{
    // A handle that was good once and whose window is gone, which is the usual way to hold a bad
    // one.
    const HWND gone = Platform::CreateTextWindow(nullptr, "gone");
    DestroyWindow(gone);
    char buffer[8] = "x";
    struct Call {
        const char* name;
        bool failed;
    };
    SetLastError(0);
    EXPECT_EQ(GetWindowTextA(gone, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The calls all run while the list is built, from left to right, before the loop checks the
    // first result. The error read after the loop is therefore what this whole row of calls left
    // behind.
    for (const Call& call :
         {Call{"SetWindowTextA", !SetWindowTextA(gone, "a")},
          Call{"GetWindow", GetWindow(gone, GW_HWNDNEXT) == nullptr},
          Call{"GetTopWindow", GetTopWindow(gone) == nullptr}, Call{"DestroyWindow", !DestroyWindow(gone)},
          Call{"CreateTextWindow", Platform::CreateTextWindow(gone, "a") == nullptr}})
        EXPECT_TRUE(call.failed) << call.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Cleared so that the next error can only come from the call below. There the window exists
    // and the command is wrong, which has an error code of its own.
    SetLastError(0);
    EXPECT_EQ(GetWindow(dialog, 99), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
