// CDebugInfo: creation, texts, console and the frame (Render / Reset).
#include "Engine/Graphics/DebugInfo.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

const D3DXCOLOR kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// printf-style into a zeroed buffer of 2048 bytes, cut at 2046 characters.
std::string FormatMessage(const char* format, va_list args)
{
    char buffer[CDebugInfo::kMessageLimit + 2] = {};
    std::vsnprintf(buffer, CDebugInfo::kMessageLimit + 1, format, args);
    return buffer;
}

} // namespace

CDebugInfo* CDebugInfo::GetInstance()
{
    // Never destroyed: any code may add to it until the process ends.
    static CDebugInfo* const instance = new CDebugInfo();
    return instance;
}

// Timed messages age by this timer, which runs under the global timer when no parent is given.
CDebugInfo::CDebugInfo(CTimer* parentTimer)
    : m_pDeviceManager(CDeviceManager::GetInstance()),
      m_Timer(1.0f, 0.0, parentTimer != nullptr ? parentTimer : GetGlobalTimer())
{
    // These two draw at scale 1, where point sampling keeps glyphs sharp; labels have their own
    // scale and keep the default filter.
    m_MainText.DisableLinearFiltering();
    m_ImmediateText.DisableLinearFiltering();
    for (CachedText* text : {&m_MainText, &m_ImmediateText, &m_LabelText})
        text->SetFont(&m_Font);
    // The second file is tried just when the first one fails to load.
    if (!m_Font.LoadFromFile("SmallFont.fnt") && !m_Font.LoadFromFile("NewFont.fnt"))
        LogPrintf("CDebugInfo: FAILED to find any fonts\n");
}

void CDebugInfo::DrawText(UINT x, UINT y, const char* text, const D3DXCOLOR& color, bool immediate)
{
    DrawTextAligned(x, y, 0.0f, 0.0f, text, color, immediate);
}

// Queued text waits for Render. Immediate text uses its own object, cleared first, so it can be
// drawn now without sending the queued entries or adding to them.
void CDebugInfo::DrawTextAligned(UINT x, UINT y, float alignX, float alignY, const char* text,
                                 const D3DXCOLOR& color, bool immediate)
{
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    if (!immediate) {
        m_MainText.AddTextAligned(text, fx, fy, alignX, alignY, color, 1.0f);
        return;
    }
    m_ImmediateText.Clear();
    m_ImmediateText.AddTextAligned(text, fx, fy, alignX, alignY, color, 1.0f);
    m_ImmediateText.Draw();
}

int32_t CDebugInfo::GetTextWidth(const char* text) const
{
    return static_cast<int32_t>(m_MainText.MeasureText(text, 1.0f));
}

// The point is kept in world space and projected in DrawLabels, so the view current at Render
// decides where the label lands.
void CDebugInfo::DrawText3D(const D3DXVECTOR3& position, const char* text, const D3DXCOLOR& color,
                            float scale)
{
    m_Labels.push_back({position, text, color, scale});
}

void CDebugInfo::SetConsole(int32_t x, int32_t y, int32_t lineHeight)
{
    m_ConsoleX = x;
    m_ConsoleY = y;
    m_ConsoleLineHeight = lineHeight;
    m_ConsoleCursorY = y;
}

void CDebugInfo::AddMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Messages.push_back(FormatMessage(format, args));
    va_end(args);
}

// The text is formatted now, and the seconds are counted down once per Render.
void CDebugInfo::AddTimedMessage(float seconds, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_TimedMessages.emplace_back(seconds, FormatMessage(format, args));
    va_end(args);
}

void CDebugInfo::PrintConsoleLine(const char* text)
{
    m_MainText.AddText(text, static_cast<float>(m_ConsoleX), static_cast<float>(m_ConsoleCursorY), kWhite,
                       1.0f);
    // The cursor moves with each line and marks the end of the background; the width keeps the
    // widest line printed so far, and Reset does not shrink it.
    m_ConsoleCursorY += m_ConsoleLineHeight;
    m_ConsoleWidth = std::max(m_ConsoleWidth, GetTextWidth(text));
}

void CDebugInfo::AddGraphValue(const char* name, float value)
{
    m_Graphs[name].push_back(value);
}

void CDebugInfo::DrawGraph(int x, int y, int width, int height, const char* name, float scale,
                           const D3DXCOLOR& color, const D3DXCOLOR& frameColor)
{
    DrawText(static_cast<UINT>(x + 1), static_cast<UINT>(y + 1), name, color, false);
    // Value 0 lies midway between the frame lines: y = 10 and height 102 give 11 + 50 = 61.
    const int mid = y + 1 + (height - 2) / 2;
    const std::vector<float>& values = m_Graphs[name];
    // Each value takes one column inside the frame. The clamp to 0 matters for widths below 2, as
    // a negative number would turn into a huge size_t.
    const size_t shown = std::min(values.size(), static_cast<size_t>(std::max(width - 2, 0)));
    for (size_t i = 0; i < shown; ++i) {
        // The newest value goes to the right: with x = 0 and width 100 it takes column 98, and the
        // 98th newest takes column 1.
        const float value = values[values.size() - 1 - i];
        const auto column = static_cast<float>(x + width - 2 - static_cast<int>(i));
        DrawLine2D({column, static_cast<float>(mid)}, {column, static_cast<float>(mid) - scale * value},
                   color);
    }
    const auto left = static_cast<float>(x);
    const auto top = static_cast<float>(y);
    const auto right = static_cast<float>(x + width);
    const auto bottom = static_cast<float>(y + height);
    DrawLine2D({left, top}, {right, top}, frameColor);
    DrawLine2D({left, top}, {left, bottom}, frameColor);
    DrawLine2D({right, top}, {right, bottom}, frameColor);
    DrawLine2D({left, bottom}, {right, bottom}, frameColor);
}

void CDebugInfo::SetLineStates()
{
    // Unlit vertex colour, opaque.
    static constexpr FixedFunctionState kLineStates[] = {
        RenderState(D3DRS_ALPHABLENDENABLE, FALSE),
        RenderState(D3DRS_ALPHATESTENABLE, FALSE),
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_COLORVERTEX, TRUE),
        RenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
        RenderState(D3DRS_LIGHTING, FALSE),
        RenderState(D3DRS_LASTPIXEL, TRUE),
        StageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    CDeviceManager& manager = *m_pDeviceManager;
    manager.SetPixelShader(nullptr);
    ApplyFixedFunctionStates(manager, kLineStates);
    manager.SetTexture(0, nullptr);
}

void CDebugInfo::SetTriangleStates()
{
    // Unlit vertex colour and alpha, blended, both sides.
    static constexpr FixedFunctionState kTriangleStates[] = {
        RenderState(D3DRS_ALPHABLENDENABLE, TRUE),
        RenderState(D3DRS_FOGENABLE, FALSE),
        RenderState(D3DRS_COLORVERTEX, TRUE),
        RenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
        RenderState(D3DRS_LIGHTING, FALSE),
        RenderState(D3DRS_LASTPIXEL, TRUE),
        RenderState(D3DRS_CULLMODE, D3DCULL_NONE),
        StageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE),
        StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
        StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    CDeviceManager& manager = *m_pDeviceManager;
    manager.SetPixelShader(nullptr);
    ApplyFixedFunctionStates(manager, kTriangleStates);
    manager.SetTexture(0, nullptr);
    manager.SetTexture(1, nullptr);
}

// Timed messages go before the background and the main text, as they add lines to that text and
// move the cursor that sizes the background. The background in turn comes before the text, or it
// would cover it. The main text and labels stay queued until Reset, so a second Render without it
// would draw them again.
void CDebugInfo::Render()
{
    m_pDeviceManager->PushStates();
    if (m_pDevice == nullptr)
        m_pDevice = m_pDeviceManager->GetDevice();
    SetLineStates();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With an identity world transform, stored points are taken as world coordinates.
    m_pDeviceManager->SetTransform(D3DTS_WORLD, &identity);
    m_pDeviceManager->SetRenderState(D3DRS_ZENABLE, TRUE);
    m_Lines.Draw();
    m_ScreenLines.Draw();
    SetTriangleStates();
    m_Triangles.Draw();
    DrawTimedMessages();
    DrawLabels();
    DrawConsoleBackground();
    m_MainText.Draw();
    m_pDeviceManager->PopStates();
}

void CDebugInfo::DrawTimedMessages()
{
    const auto frameTime = static_cast<float>(m_Timer.GetFrameTime());
    for (auto message = m_TimedMessages.begin(); message != m_TimedMessages.end();) {
        // A message is printed while time remains after this frame: 0.05 seconds at 0.02 per frame
        // shows with 0.03 and 0.01 left, then goes.
        message->first -= frameTime;
        if (message->first > 0.0f) {
            PrintConsoleLine(message->second.c_str());
            ++message;
        } else {
            // erase returns the next element, which keeps the loop's iterator valid.
            message = m_TimedMessages.erase(message);
        }
    }
}

void CDebugInfo::DrawLabels()
{
    m_LabelText.Clear();
    for (const TLabel& label : m_Labels) {
        const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(label.position);
        // Points without positive depth are on or behind the near plane, where the projected
        // position is of no use.
        if (screen.z <= 0.0f)
            continue;
        size_t start = 0;
        for (int line = 0;; ++line) {
            const size_t end = label.text.find('\n', start);
            const std::string text = label.text.substr(start, end - start);
            m_LabelText.AddText(text.c_str(), std::floor(screen.x),
                                std::floor(screen.y) + static_cast<float>(line * m_ConsoleLineHeight),
                                label.color, label.scale);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    m_LabelText.Draw();
}

void CDebugInfo::DrawConsoleBackground()
{
    // The cursor is still at its start when no line was printed, so no empty box appears.
    if (m_ConsoleCursorY == m_ConsoleY)
        return;
    // With the console at (10, 20), width 100 and the cursor at 50, the box is 5, 15, 115, 53.
    const RECT rect{m_ConsoleX - 5, m_ConsoleY - 5, m_ConsoleX + m_ConsoleWidth + 5, m_ConsoleCursorY + 3};
    // Blending is off, so the box overwrites the pixels below it and alpha 0 does not make it
    // vanish.
    DXUtil::DrawRect(m_pDevice, rect, nullptr, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false);
}

// Empties what was queued for one frame. Timed messages and graph values are kept: the former
// leave when their time is up, the latter stay as history.
void CDebugInfo::Reset()
{
    m_Lines.Clear();
    m_ScreenLines.Clear();
    m_Triangles.Clear();
    m_MainText.Clear();
    m_Labels.clear();
    m_ConsoleCursorY = m_ConsoleY;
    m_Messages.clear();
}
