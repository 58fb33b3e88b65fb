// A smooth curve through an ordered list of points for a unit to follow at constant
// speed: a chain of cubic Bezier segments, each new point splitting the previous
// segment at its middle, resampled at equal length steps into a Catmull-Rom spline
// that answers every position and length.
#pragma once

#include "Units/BezierSegment.h"
#include "Units/Spline.h"

#include <vector>

class PathCurve {
public:
    static constexpr int kDefaultChordCount = 20;
    static constexpr int kDefaultSamplesPerSegment = 3;

    void AddPoint(const D3DXVECTOR3& point);
    // The total length keeps its value until four points arrive again.
    void Clear();
    // A point of the Bezier chain itself; also sets the direction.
    bool GetBezierPosition(float d, D3DXVECTOR3& position);
    void Resample();
    bool GetPosition(float d, D3DXVECTOR3& position);
    // The resampled spline's length: the length of the path.
    float GetLength();
    void SetSamplesPerSegment(int samples);
    void DebugDraw(const D3DXCOLOR& color);

    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    const std::vector<D3DXVECTOR3>& GetPoints() const { return m_Points; }
    const std::vector<BezierSegment>& GetSegments() const { return m_Segments; }
    float GetTotalLength() const { return m_TotalLength; }
    bool IsBuilt() const { return m_bBuilt; }
    const CSpline& GetSpline() const { return m_Spline; }
    // The length of the segment measured with the curve's chord count.
    float BezierChordLength(const BezierSegment& segment) const;

private:
    void SplitLastSegment(const D3DXVECTOR3& end);

    std::vector<D3DXVECTOR3> m_Points;
    std::vector<BezierSegment> m_Segments;
    float m_TotalLength = 0.0f;
    int m_ChordCount = kDefaultChordCount;
    CSpline m_Spline;
    bool m_bBuilt = false;
    int m_SamplesPerSegment = kDefaultSamplesPerSegment;
    D3DXVECTOR3 m_Direction{0.0f, 0.0f, 0.0f};
};
