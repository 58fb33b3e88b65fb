// CMessageList: the process-wide list of fading on-screen text messages. Each
// message appears after its delay, fades in, stays, fades out by the end of its
// duration and is removed by the first draw after that. Every message is drawn
// twice: a black drop shadow, then the text moved up-left by the shadow offset.
// Main thread only.
#pragma once

#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <string>
#include <vector>

class CachedText;
class CTimer;

class CMessageList {
public:
    struct TMessage {
        std::string text;
        float start = 0.0f;    // timer seconds
        float duration = 0.0f; // seconds from the start
        float x = 0.0f;
        float y = 0.0f;
        D3DXCOLOR color{0.0f, 0.0f, 0.0f, 0.0f};
        float scale = 1.0f;
        int alpha = 0; // 0..255, written by Draw
    };

    // The list on the global frame timer, created on first use.
    static CMessageList& GetInstance();

    // A list whose times run on parent (speed 1, starting at 0).
    explicit CMessageList(CTimer* parent);

    // Appends a message that starts delay seconds from now.
    void Add(const std::string& text, float x, float y, const D3DXCOLOR& color, float scale, float delay,
             float duration);
    // Removes the messages whose time is over and adds the others, while shown, to
    // the text list. Returns the number of messages left.
    int Draw(CachedText& text);
    // Moves the start of every message `seconds` earlier.
    void MoveStartsEarlier(float seconds);

    float GetTime() { return static_cast<float>(m_Timer.GetTime()); }
    std::vector<TMessage>& GetMessages() { return m_Messages; }
    // The alpha the last Draw gave the first message, or 0 when the list is empty.
    int GetFirstAlpha() const { return m_Messages.empty() ? 0 : m_Messages.front().alpha; }

    float m_fFadeIn = 0.25f;
    float m_fFadeOut = 0.25f;
    float m_fShadowX = 0.8f;
    float m_fShadowY = 0.9f;

private:
    CLocalTimer m_Timer;
    std::vector<TMessage> m_Messages;
};
