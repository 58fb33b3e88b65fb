/*
 * Translates between X key symbols and virtual-key codes, in either direction and without state.
 * Both functions first compute the contiguous ranges (letters, digits, F1 to F12) and then search
 * one shared table, so a pair added there works both ways. The round trip is not exact for
 * letters: both cases lead to one virtual key, which leads back to the lower-case symbol.
 */
#include "Platform/Windows/X11Keys.h"

#include "Platform/Windows/Keyboard.h"

#include <X11/keysym.h>

#include <array>

namespace Platform::Windowing {

namespace {

struct KeyPair {
    unsigned long keySym;
    int virtualKey;
};

// The keys that do not follow from a range (letters, digits, function keys).
constexpr std::array kKeys{
    KeyPair{XK_BackSpace, VK_BACK},
    KeyPair{XK_Tab, VK_TAB},
    KeyPair{XK_Return, VK_RETURN},
    KeyPair{XK_Escape, VK_ESCAPE},
    KeyPair{XK_space, VK_SPACE},
    KeyPair{XK_Delete, VK_DELETE},
    KeyPair{XK_Insert, VK_INSERT},
    KeyPair{XK_Home, VK_HOME},
    KeyPair{XK_End, VK_END},
    KeyPair{XK_Prior, VK_PRIOR},
    KeyPair{XK_Next, VK_NEXT},
    KeyPair{XK_Left, VK_LEFT},
    KeyPair{XK_Up, VK_UP},
    KeyPair{XK_Right, VK_RIGHT},
    KeyPair{XK_Down, VK_DOWN},
    KeyPair{XK_Print, VK_SNAPSHOT},
    KeyPair{XK_Caps_Lock, VK_CAPITAL},
    KeyPair{XK_Shift_L, VK_LSHIFT},
    KeyPair{XK_Shift_R, VK_RSHIFT},
    KeyPair{XK_Control_L, VK_LCONTROL},
    KeyPair{XK_Control_R, VK_RCONTROL},
    KeyPair{XK_Alt_L, VK_LMENU},
    KeyPair{XK_Alt_R, VK_RMENU},
    KeyPair{XK_KP_Add, VK_ADD},
    KeyPair{XK_KP_Subtract, VK_SUBTRACT},
    KeyPair{XK_minus, VK_OEM_MINUS},
    KeyPair{XK_period, VK_OEM_PERIOD},
};

constexpr int kFunctionKeys = 12;

} // namespace

int VirtualKeyOfKeySym(unsigned long keySym)
{
    // Virtual keys of letters are the upper-case characters, so both cases fold together: XK_c
    // lies 2 past XK_a and gives 'A' + 2, 'C'.
    if (keySym >= XK_a && keySym <= XK_z)
        return static_cast<int>('A' + (keySym - XK_a));
    if (keySym >= XK_A && keySym <= XK_Z)
        return static_cast<int>('A' + (keySym - XK_A));
    if (keySym >= XK_0 && keySym <= XK_9)
        return static_cast<int>('0' + (keySym - XK_0));
    // The upper bound is exclusive: XK_F12 is XK_F1 + 11 and passes, XK_F13 falls through to the
    // table and gives 0.
    if (keySym >= XK_F1 && keySym < XK_F1 + kFunctionKeys)
        return VK_F1 + static_cast<int>(keySym - XK_F1);
    for (const KeyPair& pair : kKeys)
        if (pair.keySym == keySym)
            return pair.virtualKey;
    return 0;
}

unsigned long KeySymOfVirtualKey(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + static_cast<unsigned long>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + static_cast<unsigned long>(virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + kFunctionKeys)
        return XK_F1 + static_cast<unsigned long>(virtualKey - VK_F1);
    // The first match wins, so a second pair with the same virtual key would never be found from
    // this side.
    for (const KeyPair& pair : kKeys)
        if (pair.virtualKey == virtualKey)
            return pair.keySym;
    return 0;
}

} // namespace Platform::Windowing
