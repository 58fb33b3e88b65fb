// The keyboard's key state as GetKeyState reports it, and the virtual-key codes the
// system names.
//
// There is no keyboard driver behind the layer: the state is a process-wide table that
// the window layer's input source and the tests set through Platform::Keyboard. A key
// that goes down flips its toggle state, as a real key press does (Caps Lock's light).
#pragma once

#include "Platform/Types.h"

#include <initializer_list>

// Virtual-key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = 0x71;
inline constexpr int VK_F5 = 0x74;
inline constexpr int VK_F6 = 0x75;
inline constexpr int VK_F9 = 0x78;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;

// The state of a key: the high-order bit (a negative result) while it is down, the
// low-order bit while it is toggled on. VK_SHIFT, VK_CONTROL and VK_MENU are down while
// either of their left and right keys is. Codes outside 0 to 255 give 0.
SHORT GetKeyState(int nVirtKey);

namespace Platform::Keyboard {

// Presses or releases a key; a press of a key that was up flips its toggle state.
// Codes outside 0 to 255 are ignored.
void SetKeyDown(int virtualKey, bool down);
// Sets the toggle state directly.
void SetKeyToggled(int virtualKey, bool toggled);
// Every key up and untoggled.
void Reset();

// Holds keys down for a scope and releases every key at its end.
class Scope {
public:
    Scope() { Reset(); }
    Scope(std::initializer_list<int> keysDown)
    {
        Reset();
        for (int key : keysDown)
            SetKeyDown(key, true);
    }
    ~Scope() { Reset(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace Platform::Keyboard
