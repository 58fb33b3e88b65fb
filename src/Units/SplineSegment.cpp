#include "Units/Spline.h"

#include "Engine/Utils/Log/LogPrintf.h"

namespace {

// The arc length is measured with one chord from s = 0 to 0.1, then chords of 0.05.
constexpr float kFirstChordEnd = 0.1f;
constexpr float kChordStep = 0.05f;
constexpr int kFollowingChords = 18;
// The tangent is the chord back to the curve point this far before s.
constexpr float kTangentLookBack = 0.01f;

} // namespace

CSpline::TSplineSegment::TSplineSegment(float startLength, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1,
                                        const D3DXVECTOR3& p2, const D3DXVECTOR3& p3)
    : m_StartLength(startLength), m_P{p0, p1, p2, p3}
{
    MeasureArcLength();
    FillSamples();
    m_EndLength = m_StartLength + m_ArcLength;
}

D3DXVECTOR3 CSpline::TSplineSegment::CurvePoint(float s) const
{
    D3DXVECTOR3 point;
    D3DXVec3CatmullRom(&point, &m_P[0], &m_P[1], &m_P[2], &m_P[3], s);
    return point;
}

void CSpline::TSplineSegment::MeasureArcLength()
{
    D3DXVECTOR3 previous = m_P[1];
    float length = 0.0f;
    for (int k = 0; k <= kFollowingChords; ++k) {
        const D3DXVECTOR3 point = CurvePoint(kFirstChordEnd + kChordStep * static_cast<float>(k));
        const D3DXVECTOR3 chord = point - previous;
        length += D3DXVec3Length(&chord);
        previous = point;
    }
    m_ArcLength = length;
}

void CSpline::TSplineSegment::FillSamples()
{
    m_Samples.assign(m_SampleCount + 1, 0.0f);
    const float count = static_cast<float>(m_SampleCount);
    if (m_ArcLength <= 0.0f) {
        // A piece that does not move (all four control points equal) has no length to
        // normalise by: its fractions map evenly to s.
        for (uint32_t i = 0; i <= m_SampleCount; ++i)
            m_Samples[i] = static_cast<float>(i) / count;
        return;
    }
    D3DXVECTOR3 previous = m_P[1];
    float running = 0.0f;
    for (uint32_t i = 1; i < m_SampleCount; ++i) {
        const D3DXVECTOR3 point = CurvePoint(static_cast<float>(i) / count);
        const D3DXVECTOR3 chord = point - previous;
        running += D3DXVec3Length(&chord);
        m_Samples[i] = running / m_ArcLength;
        previous = point;
    }
    m_Samples[m_SampleCount] = 1.0f;
}

D3DXVECTOR3 CSpline::TSplineSegment::Evaluate(float u)
{
    if (m_ArcLength <= 0.0f)
        return m_P[2];
    for (uint32_t i = 1; i <= m_SampleCount; ++i) {
        if (!(u <= m_Samples[i]))
            continue;
        const float within = (u - m_Samples[i - 1]) / (m_Samples[i] - m_Samples[i - 1]);
        const float s = (within + static_cast<float>(i - 1)) / static_cast<float>(m_SampleCount);
        const D3DXVECTOR3 point = CurvePoint(s);
        const D3DXVECTOR3 back = point - CurvePoint(s - kTangentLookBack);
        D3DXVec3Normalize(&m_Tangent, &back);
        return point;
    }
    LogPrintf("Error! %f\n", u);
    return m_P[2];
}
