// What a unit shows in the debug overlay: a text block at its place on the screen, its
// facing and last turn start, its path, its destination and its bounding box; and, while
// it plays an animation set, a column with the set at the top of the screen.
#include "Units/Unit.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Colours are handed over in the overlay's 0..255 scale, which it clamps.
const D3DXCOLOR kTextColor(255.0f, 255.0f, 255.0f, 255.0f);
const D3DXCOLOR kFacingColor(255.0f, 0.0f, 0.0f, 255.0f);
const D3DXCOLOR kTurnStartColor(0.0f, 0.0f, 255.0f, 255.0f);
const D3DXCOLOR kBoxColor(255.0f, 255.0f, 255.0f, 255.0f);
const D3DXCOLOR kDestinationColor(1.0f, 1.0f, 1.0f, 1.0f);
constexpr float kDestinationSize = 10.0f;
constexpr UINT kTextLineStep = 10;
// The facing lines are this many radii long; a unit without a radius gets a fixed length.
constexpr float kFacingRadii = 5.0f;
constexpr float kFacingLengthWithoutRadius = 100.0f;
constexpr float kRadiansToDegrees = 180.0f / UnitMath::kPi;
// Room for one text line; longer debug strings and variables are cut.
constexpr size_t kTextLineSize = 512;
// The animation set's column: where the first one stands, how far apart they are, and
// the lines from the top of the screen.
constexpr int kFirstSetColumnCounter = 10;
constexpr int kSetColumnStep = 330;
constexpr int kSetColumnOffset = 300;
constexpr UINT kSetNameY = 90;
constexpr UINT kSetCountY = 100;
constexpr UINT kSetProgressY = 110;
constexpr UINT kSetEntriesY = 130;
const D3DXCOLOR kSetColor(1.0f, 1.0f, 1.0f, 1.0f);
// The progress bar: three brackets, one character a per cent, three brackets.
constexpr const char* kBarOpen = "[[[";
constexpr const char* kBarClose = "]]]";
constexpr int kBarLength = 100;
// The box's twelve edges as pairs of corner indices: the two faces, then the sides.
constexpr int kBoxEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Grows with each unit that draws its set column; a unit keeps its column.
int g_SetColumnCounter = kFirstSetColumnCounter;

struct ScreenPoint {
    bool visible;
    UINT x;
    UINT y;
};

// Where the point shows in the device's viewport. A point behind the camera projects to
// a mirrored spot inside the frame, so it counts as visible only in front of the eye too.
ScreenPoint ProjectToScreen(const D3DXVECTOR3& position)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = manager != nullptr ? manager->GetDevice() : nullptr;
    D3DVIEWPORT9 viewport{};
    if (device == nullptr || device->GetViewport(&viewport) != D3D_OK)
        return {false, 0, 0};
    const D3DXMATRIX view(*manager->GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection(*manager->GetTransform(D3DTS_PROJECTION));
    D3DXVECTOR3 eye;
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&eye, &position, &view);
    D3DXVec3TransformCoord(&clip, &eye, &projection);
    if (!(clip.x > -1.0f && clip.x < 1.0f && clip.y > -1.0f && clip.y < 1.0f && clip.z > 0.0f &&
          eye.z > 0.0f))
        return {false, 0, 0};
    const float halfWidth = static_cast<float>(viewport.Width) * 0.5f + static_cast<float>(viewport.X);
    const float halfHeight = static_cast<float>(viewport.Height) * 0.5f + static_cast<float>(viewport.Y);
    const auto x = static_cast<int>(halfWidth * (clip.x + 1.0f));
    const auto y = static_cast<int>(static_cast<float>(viewport.Height) - halfHeight * (clip.y + 1.0f));
    return {true, static_cast<UINT>(x), static_cast<UINT>(y)};
}

// Draws text lines one under the other from a start point.
class TextColumn {
public:
    TextColumn(CDebugInfo& overlay, UINT x, UINT y) : m_Overlay(overlay), m_X(x), m_Y(y) {}

    [[gnu::format(printf, 2, 3)]] void Line(const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(m_Line, sizeof(m_Line), format, arguments);
        va_end(arguments);
        m_Overlay.DrawText(m_X, m_Y, m_Line, kTextColor);
        m_Y += kTextLineStep;
    }

private:
    CDebugInfo& m_Overlay;
    UINT m_X;
    UINT m_Y;
    char m_Line[kTextLineSize]{};
};

void DrawFacing(CDebugInfo& overlay, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                const D3DXVECTOR3& top, float length, const D3DXCOLOR& color)
{
    const D3DXVECTOR3 ahead = position + direction * length;
    overlay.DrawLine(position, ahead, color);
    overlay.DrawLine(position, top, color);
    overlay.DrawLine(ahead, top, color);
}

} // namespace

void CUnit::DrawDebugInfo()
{
    if (m_bDebugOutput)
        DrawDebugInfo(*CDebugInfo::GetInstance());
}

void CUnit::DrawDebugInfo(CDebugInfo& overlay)
{
    if (!m_bDebugOutput)
        return;
    if (const ScreenPoint screen = ProjectToScreen(m_Position); screen.visible) {
        TextColumn column(overlay, screen.x, screen.y);
        column.Line("%s", m_Name.c_str());
        column.Line("Angle: %f", static_cast<double>(m_fAngle * kRadiansToDegrees));
        column.Line("Speed: %f", static_cast<double>(m_fSpeed));
        column.Line("State: %s", GetUnitState());
        column.Line("Position: %.1f, %.1f, %.1f", static_cast<double>(m_Position.x),
                    static_cast<double>(m_Position.y), static_cast<double>(m_Position.z));
        for (const std::string& text : m_DebugStrings)
            column.Line("%s", text.c_str());
        for (const auto& [name, value] : m_Variables)
            column.Line("%s: %s", name.c_str(), value.c_str());
    }
    const float length = m_fRadius < 0.0f ? kFacingLengthWithoutRadius : kFacingRadii * m_fRadius;
    const D3DXVECTOR3 top = m_Position + D3DXVECTOR3(0.0f, 0.0f, 0.5f * length);
    DrawFacing(overlay, m_Position, m_Direction, top, length, kFacingColor);
    if (!UnitMath::IsNoPoint(m_TurnStartDirection))
        DrawFacing(overlay, m_Position, m_TurnStartDirection, top, length, kTurnStartColor);
    m_Path.DebugDraw(overlay);
    overlay.DrawOctahedron(kDestinationSize, m_Destination, kDestinationColor);
    DrawBoundingBox(overlay);
}

void CUnit::DrawBoundingBox(CDebugInfo& overlay) const
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (m_pDummyObject != nullptr)
        world = m_pDummyObject->GetWorldMatrix();
    std::array<D3DXVECTOR3, 8> corners;
    for (size_t index = 0; index < corners.size(); ++index)
        D3DXVec3TransformCoord(&corners[index], &m_BoundingBoxCorners[index], &world);
    for (const auto& edge : kBoxEdges)
        overlay.DrawLine(corners[edge[0]], corners[edge[1]], kBoxColor);
}

void CUnit::ResetAnimationSetColumnsForTests()
{
    g_SetColumnCounter = kFirstSetColumnCounter;
}

void CUnit::DrawAnimationSetDebugInfo(CDebugInfo& overlay, float progress)
{
    if (m_AnimationSetColumn < 0) {
        m_AnimationSetColumn = g_SetColumnCounter + kSetColumnOffset;
        g_SetColumnCounter += kSetColumnStep;
    }
    const auto x = static_cast<UINT>(m_AnimationSetColumn);
    char line[kTextLineSize];
    overlay.DrawText(x, kSetNameY, m_Name.c_str(), kSetColor);
    std::snprintf(line, sizeof(line), "Num animations in set: %zd", m_AnimationSet.size());
    overlay.DrawText(x, kSetCountY, line, kSetColor);

    // Every per cent up to the progress is a bar, the first one always.
    char bar[kBarLength + 1];
    const float shown = progress >= 0.0f ? std::min(progress, 1.0f) : 0.0f;
    const auto filled = static_cast<int>(std::floor(shown * static_cast<float>(kBarLength)));
    for (int index = 0; index < kBarLength; ++index)
        bar[index] = index <= filled ? '|' : ' ';
    bar[kBarLength] = '\0';
    std::snprintf(line, sizeof(line), "%s, progress: %s%s%s", GetCurrentSetAnimation().c_str(), kBarOpen, bar,
                  kBarClose);
    overlay.DrawText(x, kSetProgressY, line, kSetColor);

    UINT y = kSetEntriesY;
    for (const std::string& name : m_AnimationSet) {
        std::snprintf(line, sizeof(line), "%s (%f)", name.c_str(),
                      static_cast<double>(GetSetEntrySpeed(name)));
        overlay.DrawText(x, y, line, kSetColor);
        y += kTextLineStep;
    }
}
