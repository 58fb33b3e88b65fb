/*
 * Exercises the emulated keyboard: SetKeyDown and SetKeyToggled write a key table, and GetKeyState
 * reads it back as one 16-bit value. Two small helpers split that value into its sign bit (down)
 * and its lowest bit (toggled). The table is shared by the whole process, so the fixture holds a
 * Scope around each test body; without it a key left down by one test would show in the next.
 */
#include "Platform/Windows/Keyboard.h"
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace Keyboard = Platform::Keyboard;

// The down flag is the top bit of a signed 16-bit result, so a held key reads negative: 0x8001 is
// -32767.
bool IsDown(int key)
{
    return GetKeyState(key) < 0;
}

// Only the lowest bit counts here, so a key can be toggled while up (1) or while down (0x8001).
bool IsToggled(int key)
{
    return (GetKeyState(key) & 1) != 0;
}

class KeyboardTest : public testing::Test {
protected:
    Keyboard::Scope keys; // every key up before and after each test
};

TEST_F(KeyboardTest, VirtualKeyCodesKeepTheirDocumentedValues)
{
    struct Code {
        int value;
        int expected;
    };
    // The expected numbers are written out instead of taken from the header, so a changed
    // definition cannot pass unnoticed.
    const Code codes[] = {
        {VK_BACK, 8},     {VK_TAB, 9},         {VK_RETURN, 13},      {VK_SHIFT, 16},     {VK_CONTROL, 17},
        {VK_MENU, 18},    {VK_CAPITAL, 20},    {VK_ESCAPE, 27},      {VK_SPACE, 32},     {VK_DELETE, 46},
        {VK_ADD, 107},    {VK_SUBTRACT, 109},  {VK_F1, 112},         {VK_F5, 116},       {VK_F6, 117},
        {VK_LSHIFT, 160}, {VK_RSHIFT, 161},    {VK_LCONTROL, 162},   {VK_RCONTROL, 163}, {VK_LMENU, 164},
        {VK_RMENU, 165},  {VK_OEM_MINUS, 189}, {VK_OEM_PERIOD, 190},
    };
    for (const Code& code : codes)
        EXPECT_EQ(code.value, code.expected);
}

TEST_F(KeyboardTest, PressedKeysReadNegativeUntilReleased)
{
    EXPECT_EQ(GetKeyState('W'), 0);
    Keyboard::SetKeyDown('W', true);
    EXPECT_TRUE(IsDown('W'));
    EXPECT_FALSE(IsDown('S')) << "other keys stay up";
    Keyboard::SetKeyDown('W', false);
    EXPECT_FALSE(IsDown('W'));
}

TEST_F(KeyboardTest, EachPressFlipsTheToggleState)
{
    Keyboard::SetKeyDown(VK_CAPITAL, true);
    EXPECT_TRUE(IsToggled(VK_CAPITAL));
    // The toggle flips only on a change from up to down. Traced through this test it reads 1, 1 on
    // the repeat, 1 after the release, then 0 on the second real press.
    Keyboard::SetKeyDown(VK_CAPITAL, true);
    EXPECT_TRUE(IsToggled(VK_CAPITAL)) << "a key held down is no new press";
    Keyboard::SetKeyDown(VK_CAPITAL, false);
    EXPECT_TRUE(IsToggled(VK_CAPITAL));
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1) << "toggled but up";
    Keyboard::SetKeyDown(VK_CAPITAL, true);
    EXPECT_FALSE(IsToggled(VK_CAPITAL));
    EXPECT_TRUE(IsDown(VK_CAPITAL));

    Keyboard::SetKeyToggled(VK_CAPITAL, true);
    // The cast stops sign extension: as a signed value 0x8001 would be compared as -32767 and
    // never equal 32769.
    EXPECT_EQ(static_cast<uint16_t>(GetKeyState(VK_CAPITAL)), 0x8001);
    Keyboard::SetKeyToggled(VK_CAPITAL, false);
    EXPECT_TRUE(IsDown(VK_CAPITAL)) << "setting the toggle leaves the key down";
    EXPECT_FALSE(IsToggled(VK_CAPITAL));
}

TEST_F(KeyboardTest, GenericModifiersFollowEitherSide)
{
    struct Modifier {
        int generic;
        int left;
        int right;
    };
    const Modifier modifiers[] = {
        {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
        {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
        {VK_MENU, VK_LMENU, VK_RMENU},
    };
    for (const Modifier& m : modifiers) {
        SCOPED_TRACE(m.generic);
        EXPECT_FALSE(IsDown(m.generic));
        Keyboard::SetKeyDown(m.left, true);
        EXPECT_TRUE(IsDown(m.generic));
        EXPECT_FALSE(IsDown(m.right)) << "the sides stay apart";
        // Left goes up before right goes down, so the next check can pass through the right key
        // alone.
        Keyboard::SetKeyDown(m.left, false);
        Keyboard::SetKeyDown(m.right, true);
        EXPECT_TRUE(IsDown(m.generic));
        Keyboard::SetKeyDown(m.right, false);
        EXPECT_FALSE(IsDown(m.generic));
    }
}

TEST_F(KeyboardTest, CodesOutsideTheTableAreIgnored)
{
    // These codes would land on entries 0 and 255 if they were cut to a byte: 256 and 1 << 20 give
    // 0, and -1 gives 255. That is why those two neighbours are checked after the loop.
    for (int code : {-1, 256, 1 << 20}) {
        Keyboard::SetKeyDown(code, true);
        Keyboard::SetKeyToggled(code, true);
        EXPECT_EQ(GetKeyState(code), 0) << code;
    }
    EXPECT_EQ(GetKeyState(0), 0) << "the neighbours in range are untouched";
    EXPECT_EQ(GetKeyState(255), 0);
}

TEST_F(KeyboardTest, ScopeHoldsKeysAndReleasesEverythingAtItsEnd)
{
    {
        Keyboard::Scope held{VK_CONTROL, 'A'};
        EXPECT_TRUE(IsDown(VK_CONTROL));
        EXPECT_TRUE(IsDown('A'));
        EXPECT_TRUE(IsToggled('A'));
        // This key is not in the scope's own list, yet it must be up again after the block.
        Keyboard::SetKeyDown(VK_SHIFT, true);
    }
    // Comparing with 0 asks for the toggle bit to be cleared too, not just the down bit.
    for (int key : {VK_CONTROL, static_cast<int>('A'), VK_SHIFT})
        EXPECT_EQ(GetKeyState(key), 0) << key;
}

TEST_F(KeyboardTest, StateIsSharedByAllThreads)
{
    // Joining first makes sure the write is finished before this thread reads the key.
    std::thread([] { Keyboard::SetKeyDown(VK_RETURN, true); }).join();
    EXPECT_TRUE(IsDown(VK_RETURN));
}

} // namespace
