/*
 * Holds timed screen messages and draws them with fades and a black copy for contrast. Add stamps
 * a message with the list's time plus its delay; Draw first removes the expired ones, then works
 * out each remaining message's alpha from its age.
 */
#include "Engine/D3DApplication/MessageList.h"

#include "Engine/Graphics/CachedText.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>

CMessageList& CMessageList::GetInstance()
{
    static CMessageList instance(GetGlobalTimer());
    return instance;
}

CMessageList::CMessageList(CTimer* parent) : m_Timer(1.0f, 0.0, parent) {}

void CMessageList::Add(const std::string& text, float x, float y, const D3DXCOLOR& color, float scale,
                       float delay, float duration)
{
    TMessage message;
    message.text = text;
    message.start = GetTime() + delay;
    message.duration = duration;
    message.x = x;
    message.y = y;
    message.color = color;
    message.scale = scale;
    m_Messages.push_back(std::move(message));
}

int CMessageList::Draw(CachedText& text)
{
    const float now = GetTime();
    // A message still waiting for its delay has a negative age, so it stays in the list and in the
    // count Draw returns, though it is not drawn.
    std::erase_if(m_Messages,
                  [now](const TMessage& message) { return now - message.start > message.duration; });
    for (TMessage& message : m_Messages) {
        const float t = now - message.start;
        if (t <= 0.0f || t >= message.duration)
            continue;
        float alpha = message.color.a;
        // With a fade-in of 0.5 s, an age of 0.25 s gives half the colour's alpha. The fade-out
        // multiplies this value, so a message shorter than both fades never reaches full strength.
        if (t < m_fFadeIn)
            alpha = t / m_fFadeIn * message.color.a;
        if (t > message.duration - m_fFadeOut)
            alpha = alpha * (message.duration - t) / m_fFadeOut;
        message.alpha = static_cast<int>(alpha * 255.0f);
        text.AddText(message.text.c_str(), message.x, message.y, D3DXCOLOR(0.0f, 0.0f, 0.0f, alpha),
                     message.scale);
        // The black copy stands at the message's position; the coloured one is the one shifted.
        text.AddText(message.text.c_str(), message.x - m_fShadowX, message.y - m_fShadowY,
                     D3DXCOLOR(message.color.r, message.color.g, message.color.b, alpha), message.scale);
    }
    return static_cast<int>(m_Messages.size());
}

void CMessageList::MoveStartsEarlier(float seconds)
{
    // Ages every message: a start of 10 moved by 2 becomes 8, which also shortens a delay still
    // running.
    for (TMessage& message : m_Messages)
        message.start -= seconds;
}
