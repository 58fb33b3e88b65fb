// A stand-alone cubic Hermite piece from V1 (tangent T1) to V2 (tangent T2) with a
// table of normalised arc lengths at evenly spaced parameters, roughly one per
// `spacing` of curve length.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <vector>

class HermiteSegment {
public:
    HermiteSegment(const D3DXVECTOR3& v1, const D3DXVECTOR3& t1, const D3DXVECTOR3& v2, const D3DXVECTOR3& t2,
                   float spacing);

    // The point at the length fraction, cut to the last sample; V1 when no sample
    // interval holds it. Also sets the (unnormalised) tangent.
    D3DXVECTOR3 Evaluate(float fraction);
    // Normalises the tangent of the last evaluation in place.
    const D3DXVECTOR3& GetDirection();

    float GetArcLength() const { return m_ArcLength; }
    uint32_t GetCount() const { return m_Count; }
    const std::vector<float>& GetSamples() const { return m_Samples; }

private:
    D3DXVECTOR3 CurvePoint(float s) const;
    void MeasureArcLength();
    void FillSamples();

    D3DXVECTOR3 m_V1;
    D3DXVECTOR3 m_T1;
    D3DXVECTOR3 m_V2;
    D3DXVECTOR3 m_T2;
    std::vector<float> m_Samples;
    int m_LastInterval = 0;
    uint32_t m_Count = 0;
    float m_Spacing = 0.0f;
    float m_ArcLength = 0.0f;
    D3DXVECTOR3 m_Tangent{0.0f, 0.0f, 0.0f};
};
