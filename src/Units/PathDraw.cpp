// A path in the debug overlay: the curve, polyline pieces, line or arc, with markers at
// the ends, and the search nodes while the slope thinning is on.
#include "Engine/Graphics/DebugInfo.h"
#include "Nature/SurfaceNet.h"
#include "Units/Path.h"

#include <algorithm>

namespace {

constexpr float kDefaultMarkerSize = 100.0f;
// The curve's end marker stands just before its end, where a position still exists.
constexpr float kCurveEndInset = 0.01f;
constexpr int kArcPieces = 10;
const D3DXCOLOR kBlue(0.0f, 0.0f, 1.0f, 1.0f);
const D3DXCOLOR kRed(1.0f, 0.0f, 0.0f, 1.0f);
const D3DXCOLOR kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const D3DXCOLOR kWhite(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

// Draws an upside-down pyramid whose tip touches the position: four edges and a centre line rise
// along z, and a cross joins the upper ends. A size of 100 gives a height of 100 and arms of 25.
void CPath::DrawMarker(CDebugInfo& overlay, const D3DXVECTOR3& position, const D3DXCOLOR& color, float size)
{
    const float arm = size / 4.0f;
    const D3DXVECTOR3 top = position + D3DXVECTOR3(0.0f, 0.0f, size);
    const D3DXVECTOR3 ends[] = {top + D3DXVECTOR3(arm, 0.0f, 0.0f), top + D3DXVECTOR3(-arm, 0.0f, 0.0f),
                                top + D3DXVECTOR3(0.0f, arm, 0.0f), top + D3DXVECTOR3(0.0f, -arm, 0.0f)};
    overlay.DrawLine(position, top, color);
    for (const D3DXVECTOR3& end : ends)
        overlay.DrawLine(position, end, color);
    overlay.DrawLine(ends[0], ends[1], color);
    overlay.DrawLine(ends[2], ends[3], color);
}

// Draws only what the path's type calls for; a curve without points or a polyline with fewer than
// two draws no shape. Marker size follows the larger side of a net cell, or the default without a
// net.
void CPath::DebugDraw(CDebugInfo& overlay)
{
    const float size = m_pNet != nullptr
                           ? std::max(m_pNet->GetNet().GetCellHeight(), m_pNet->GetNet().GetCellWidth())
                           : kDefaultMarkerSize;
    const bool loop = m_bLoop;
    // Looping is off while the positions below are queried and is restored on the last line, so a
    // return added in between would leave the path changed by drawing it.
    m_bLoop = false;
    if (m_Type == PathType::Curve && !m_Curve.GetPoints().empty()) {
        m_Curve.DebugDraw(kBlue);
        // The results of GetPosition are not checked here, so the point starts from a defined
        // place.
        D3DXVECTOR3 point = m_CurrentPosition;
        float at = 0.0f;
        GetPosition(at, point);
        DrawMarker(overlay, point, kRed, size);
        at = GetLength() - kCurveEndInset;
        GetPosition(at, point);
        DrawMarker(overlay, point, kRed, size);
    } else if (m_Type == PathType::Polyline && m_Polyline.size() >= 2) {
        DrawMarker(overlay, m_Polyline.front().position, kRed, size);
        // Colours alternate to make the joints visible: the first piece is blue, the second red,
        // the third blue.
        for (size_t i = 1; i < m_Polyline.size(); ++i)
            overlay.DrawLine(m_Polyline[i - 1].position, m_Polyline[i].position, i % 2 == 1 ? kBlue : kRed);
        DrawMarker(overlay, m_Polyline.back().position, kRed, size);
    } else if (m_Type == PathType::Line) {
        overlay.DrawLine(m_LineStart, m_LineEnd, kBlue);
    } else if (m_Type == PathType::Arc) {
        // Angle times radius is a length, the unit GetPosition takes: a span of 2 radians at
        // radius 50 gives pieces 10 long.
        const float piece = m_fArcAngleSpan * m_fArcRadius / static_cast<float>(kArcPieces);
        for (int i = 1; i < kArcPieces; ++i) {
            float from = static_cast<float>(i - 1) * piece;
            float to = static_cast<float>(i) * piece;
            D3DXVECTOR3 a = m_ArcCentre;
            D3DXVECTOR3 b = m_ArcCentre;
            if (GetPosition(from, a) && GetPosition(to, b))
                overlay.DrawLine(a, b, kGreen);
        }
    }
    if (RegularNet::GetPathSearchOption())
        for (const RegularNet::Node* node : m_Nodes)
            overlay.DrawSphere(size, node->GetPosition(), kWhite);
    m_bLoop = loop;
}
