/*
 * Keeps one atomic byte per virtual key in a process-wide table, with one bit for down and one for
 * toggled. The setters under Platform::Keyboard change single entries, and GetKeyState turns an
 * entry into the two bits of its result. No mutex guards the table: each key is consistent by
 * itself, but a reader can see one key of a pair changed before the other.
 */
#include "Platform/Windows/Keyboard.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace {

constexpr uint8_t kDown = 0x80;
constexpr uint8_t kToggled = 0x01;
constexpr int kKeyCount = 256;

// One byte per virtual key; written by the input source, read from any thread.
std::array<std::atomic<uint8_t>, kKeyCount>& KeyTable()
{
    static std::array<std::atomic<uint8_t>, kKeyCount> table{};
    return table;
}

bool IsKeyCode(int virtualKey)
{
    return virtualKey >= 0 && virtualKey < kKeyCount;
}

uint8_t StateOf(int virtualKey)
{
    return KeyTable()[static_cast<size_t>(virtualKey)].load();
}

// The generic modifier codes stand for both of their keys.
bool IsDown(int virtualKey)
{
    const auto down = [](int key) { return (StateOf(key) & kDown) != 0; };
    switch (virtualKey) {
    case VK_SHIFT:
        return down(VK_SHIFT) || down(VK_LSHIFT) || down(VK_RSHIFT);
    case VK_CONTROL:
        return down(VK_CONTROL) || down(VK_LCONTROL) || down(VK_RCONTROL);
    case VK_MENU:
        return down(VK_MENU) || down(VK_LMENU) || down(VK_RMENU);
    default:
        return down(virtualKey);
    }
}

} // namespace

SHORT GetKeyState(int nVirtKey)
{
    if (!IsKeyCode(nVirtKey))
        return 0;
    uint16_t state = 0;
    if (IsDown(nVirtKey))
        state |= 0x8000;
    // The toggle bit is that of the exact code asked for: VK_SHIFT is down while VK_LSHIFT is, but
    // doesn't take over its toggle.
    if ((StateOf(nVirtKey) & kToggled) != 0)
        state |= 0x0001;
    // As a SHORT, 0x8000 is negative, so callers can test for a key that is down with "< 0".
    return static_cast<SHORT>(state);
}

namespace Platform::Keyboard {

void SetKeyDown(int virtualKey, bool down)
{
    if (!IsKeyCode(virtualKey))
        return;
    std::atomic<uint8_t>& key = KeyTable()[static_cast<size_t>(virtualKey)];
    uint8_t state = key.load();
    uint8_t next;
    // A failed exchange reloads state, so next is worked out again from the newest value and no
    // concurrent change is lost. From 0x00 a press gives 0x81, the release 0x01 and the next press
    // 0x80; a repeated press of a held key changes nothing.
    do {
        if (!down)
            next = static_cast<uint8_t>(state & ~kDown);
        else if ((state & kDown) == 0)
            next = static_cast<uint8_t>((state | kDown) ^ kToggled);
        else
            next = state;
    } while (!key.compare_exchange_weak(state, next));
}

void SetKeyToggled(int virtualKey, bool toggled)
{
    if (!IsKeyCode(virtualKey))
        return;
    std::atomic<uint8_t>& key = KeyTable()[static_cast<size_t>(virtualKey)];
    if (toggled)
        key.fetch_or(kToggled);
    else
        key.fetch_and(static_cast<uint8_t>(~kToggled));
}

void Reset()
{
    for (std::atomic<uint8_t>& key : KeyTable())
        key.store(0);
}

} // namespace Platform::Keyboard
