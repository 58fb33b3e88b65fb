/*
 * Turns a fraction of the curve's length into a point on it, although the Hermite parameter does
 * not advance evenly with length. Construction measures the length and tabulates the share reached
 * at evenly spaced parameters. Evaluation finds the interval holding the fraction, interpolates
 * the parameter and keeps a tangent for the direction query.
 */
#include "Units/HermiteSegment.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kArcChords = 100;
// The tangent is the chord to the curve point this far after s.
constexpr float kTangentLookAhead = 0.001f;

} // namespace

HermiteSegment::HermiteSegment(const D3DXVECTOR3& v1, const D3DXVECTOR3& t1, const D3DXVECTOR3& v2,
                               const D3DXVECTOR3& t2, float spacing)
    : m_V1(v1), m_T1(t1), m_V2(v2), m_T2(t2), m_Spacing(spacing)
{
    // The table divides by the measured length, so measuring comes first.
    MeasureArcLength();
    FillSamples();
}

D3DXVECTOR3 HermiteSegment::CurvePoint(float s) const
{
    D3DXVECTOR3 point;
    D3DXVec3Hermite(&point, &m_V1, &m_T1, &m_V2, &m_T2, s);
    return point;
}

void HermiteSegment::MeasureArcLength()
{
    D3DXVECTOR3 previous = m_V1;
    float length = 0.0f;
    for (int i = 1; i <= kArcChords; ++i) {
        const D3DXVECTOR3 point = CurvePoint(static_cast<float>(i) / kArcChords);
        const D3DXVECTOR3 chord = point - previous;
        length += D3DXVec3Length(&chord);
        previous = point;
    }
    m_ArcLength = length;
}

void HermiteSegment::FillSamples()
{
    // A spacing that gives no whole count (none, negative, or longer than the curve)
    // leaves the piece without intervals: every evaluation answers V1.
    const float count = m_ArcLength / m_Spacing;
    // The negated test also catches NaN, and the upper bound catches the infinity a zero spacing
    // gives. Otherwise the count is cut down: length 10.5 at spacing 2 gives 5 intervals.
    if (!(count >= 1.0f) || count > static_cast<float>(std::numeric_limits<int>::max()))
        m_Count = 0;
    else
        m_Count = static_cast<uint32_t>(count);
    m_Samples.assign(m_Count + 1, 0.0f);
    if (m_Count == 0)
        return;
    const float step = 1.0f / static_cast<float>(m_Count);
    D3DXVECTOR3 previous = m_V1;
    float running = 0.0f;
    for (uint32_t i = 1; i <= m_Count; ++i) {
        const D3DXVECTOR3 point = CurvePoint(static_cast<float>(i) * step);
        const D3DXVECTOR3 chord = point - previous;
        running += D3DXVec3Length(&chord);
        // The total came from a different number of chords, so the last entry need not be exactly
        // 1; this is why Evaluate limits the fraction to it.
        m_Samples[i] = running / m_ArcLength;
        previous = point;
    }
}

D3DXVECTOR3 HermiteSegment::Evaluate(float fraction)
{
    if (m_Count == 0)
        return m_V1;
    const float f = fraction > m_Samples[m_Count] ? m_Samples[m_Count] : fraction;
    const int count = static_cast<int>(m_Count);
    // The search starts at the interval that answered last and wraps round, so steadily advancing
    // fractions are found quickly. A negative or NaN fraction matches nothing, and the old tangent
    // stays.
    int i = m_LastInterval;
    do {
        if (m_Samples[i] <= f && f <= m_Samples[i + 1]) {
            // With samples 0, 0.2, 0.5, 0.8, 1 and f = 0.35, i is 1, within is 0.5 and s is 1.5 /
            // 4 = 0.375.
            const float within = (f - m_Samples[i]) / (m_Samples[i + 1] - m_Samples[i]);
            const float s = (within + static_cast<float>(i)) / static_cast<float>(count);
            m_LastInterval = i;
            const D3DXVECTOR3 point = CurvePoint(s);
            // At the end of the curve this evaluates the cubic slightly past s = 1, so a chord is
            // still available there.
            m_Tangent = CurvePoint(s + kTangentLookAhead) - point;
            return point;
        }
        i = (i + 1) % count;
    } while (i != m_LastInterval);
    return m_V1;
}

const D3DXVECTOR3& HermiteSegment::GetDirection()
{
    // The returned reference is to the member, so the next successful Evaluate changes what it
    // shows.
    D3DXVec3Normalize(&m_Tangent, &m_Tangent);
    return m_Tangent;
}
