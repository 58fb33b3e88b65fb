/*
 * Draws the spline by two routes: DebugDraw passes lines to the debug overlay, while DrawSegment
 * and DrawDirection set flat line states and draw on the device between PushStates and PopStates.
 * DebugDraw and DrawDirection ask GetPosition, which can rebuild the pieces and changes the stored
 * direction. DrawSegment takes the pieces as they stand, so after an edit it shows the old ones
 * until something rebuilds.
 */
#include "Units/Spline.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"

namespace {

constexpr int kDebugDrawSteps = 1000;
constexpr float kDebugDrawStepShare = 0.001f;
constexpr float kControlPointMarkSize = 5.0f;
constexpr float kChannelScale = 255.0f;

// The limits keep a value outside 0 to 1 from spilling into the neighbouring channel when ToArgb
// shifts it. Fractions are cut off: 0.5 gives 127.
DWORD ChannelByte(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<DWORD>(value * kChannelScale);
}

DWORD ToArgb(const D3DXCOLOR& color)
{
    return (ChannelByte(color.a) << 24) | (ChannelByte(color.r) << 16) | (ChannelByte(color.g) << 8) |
           ChannelByte(color.b);
}

// Lines in one flat colour: the texture factor, untextured, unblended, in world space.
void SetFlatLineStates(CDeviceManager& manager, const D3DXCOLOR& color)
{
    manager.SetRenderState(D3DRS_TEXTUREFACTOR, ToArgb(color));
    manager.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    manager.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    manager.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    manager.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    // Disabling stage 1 ends the texture cascade there, so settings left in later stages have no
    // effect.
    manager.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    manager.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    manager.SetTexture(0, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    manager.SetTransform(D3DTS_WORLD, &identity);
    // Without a vertex shader the fixed pipeline runs, which is what the world transform and
    // vertex format here apply to.
    manager.SetVertexShader(nullptr);
    manager.SetFVF(D3DFVF_XYZ);
}

void DrawLine(IDirect3DDevice9* device, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    const D3DXVECTOR3 line[2] = {from, to};
    // The device copies the vertices during the call, so an array on the stack is enough. The 1
    // counts lines, not vertices.
    device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(D3DXVECTOR3));
}

} // namespace

void CSpline::DebugDraw(const D3DXCOLOR& color)
{
    if (m_Points.empty())
        return;
    CDebugInfo* debugInfo = CDebugInfo::GetInstance();
    const float length = GetLength();
    D3DXVECTOR3 previous = m_Points.front().position;
    // Samples run from 0 to 0.999 of the length; a curve of 200 is probed every 0.2. A single
    // point has no pieces, so only its mark is drawn.
    for (int i = 0; i < kDebugDrawSteps; ++i) {
        D3DXVECTOR3 position;
        if (!GetPosition(static_cast<float>(i) * kDebugDrawStepShare * length, position))
            continue;
        debugInfo->DrawLine(previous, position, color);
        previous = position;
    }
    for (const PolylinePoint& point : m_Points)
        debugInfo->DrawOctahedron(kControlPointMarkSize, point.position, color);
}

void CSpline::DrawSegment(size_t piece, const D3DXCOLOR& color, uint32_t lineCount)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = manager->GetDevice();
    // Tested before PushStates, so that no early return leaves the states pushed.
    if (device == nullptr || piece >= m_Segments.size() || lineCount == 0)
        return;
    TSplineSegment& segment = *m_Segments[piece];
    manager->PushStates();
    SetFlatLineStates(*manager, color);
    const float count = static_cast<float>(lineCount);
    D3DXVECTOR3 from = segment.Evaluate(0.0f);
    for (uint32_t i = 0; i < lineCount; ++i) {
        // Evaluate takes fractions of length, so the lines cover about equal stretches of curve;
        // four lines end at 0.25, 0.5, 0.75 and 1.
        const D3DXVECTOR3 to = segment.Evaluate(static_cast<float>(i + 1) / count);
        DrawLine(device, from, to);
        from = to;
    }
    manager->PopStates();
}

void CSpline::DrawDirection(float d, float length, const D3DXCOLOR& color)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = manager->GetDevice();
    D3DXVECTOR3 position;
    // GetPosition has to succeed before m_Direction is read below, since it sets the direction for
    // d.
    if (device == nullptr || !GetPosition(d, position))
        return;
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &m_Direction);
    manager->PushStates();
    SetFlatLineStates(*manager, color);
    DrawLine(device, position, position + direction * length);
    manager->PopStates();
}
