// A Catmull-Rom curve through an ordered list of control points, one piece per pair of
// neighbouring points, answering positions and directions by arc length. Pieces are
// formed on the first query after a change and shared by copies of the spline until
// either rebuilds.
#pragma once

#include "Units/PolylinePoint.h"

#include "Platform/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CSpline {
public:
    // One Catmull-Rom piece running from p1 (s = 0) to p2 (s = 1), with a table of
    // normalised arc lengths at s = i / 10 that maps a length fraction back to s.
    class TSplineSegment {
    public:
        static constexpr uint32_t kSampleCount = 10;

        TSplineSegment(float startLength, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                       const D3DXVECTOR3& p3);

        // The point at the length fraction u of the piece; also sets the tangent.
        D3DXVECTOR3 Evaluate(float u);

        float GetStartLength() const { return m_StartLength; }
        float GetEndLength() const { return m_EndLength; }
        float GetArcLength() const { return m_ArcLength; }
        const D3DXVECTOR3& GetTangent() const { return m_Tangent; }
        // k above 3 gives p0.
        const D3DXVECTOR3& GetControlPosition(uint32_t k) const { return m_P[k > 3 ? 0 : k]; }
        const std::vector<float>& GetSamples() const { return m_Samples; }

    private:
        D3DXVECTOR3 CurvePoint(float s) const;
        void MeasureArcLength();
        void FillSamples();

        float m_StartLength = 0.0f;
        float m_EndLength = 0.0f;
        uint32_t m_SampleCount = kSampleCount;
        std::array<D3DXVECTOR3, 4> m_P{};
        float m_ArcLength = 0.0f;
        std::vector<float> m_Samples;
        D3DXVECTOR3 m_Tangent{0.0f, 0.0f, 0.0f};
    };

    void AddPoint(const D3DXVECTOR3& position);
    void RemovePoint(size_t index);
    size_t GetPointCount() const { return m_Points.size(); }
    const PolylinePoint& GetPoint(size_t index) const { return m_Points[index]; }
    // Empties the control points and releases the pieces; dirty stays as it was.
    void Clear();
    void Rebuild();
    bool IsDirty() const { return m_bDirty; }

    // False when d lies on no piece (negative, past the end, or no pieces).
    bool GetPosition(float d, D3DXVECTOR3& position);
    float GetLength();
    // The point further along the curve whose straight distance from the point at d is
    // chord; the last control point when the curve ends first.
    void GetPointAtChord(float d, float chord, D3DXVECTOR3& position);
    // Unit tangent at the last position answered.
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }

    size_t GetSegmentCount() const { return m_Segments.size(); }
    const TSplineSegment& GetSegment(size_t index) const { return *m_Segments[index]; }
    float GetSegmentArcLength(size_t index) const { return m_Segments[index]->GetArcLength(); }
    const D3DXVECTOR3& GetSegmentTangent(size_t index) const { return m_Segments[index]->GetTangent(); }
    const D3DXVECTOR3& GetSegmentControlPosition(size_t index, uint32_t k) const
    {
        return m_Segments[index]->GetControlPosition(k);
    }

    // Debug drawing: the whole curve into the debug overlay, or one piece / the
    // direction at d straight to the device.
    void DebugDraw(const D3DXCOLOR& color);
    void DrawSegment(size_t piece, const D3DXCOLOR& color, uint32_t lineCount);
    void DrawDirection(float d, float length, const D3DXCOLOR& color);

private:
    void AddSegment(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                    const D3DXVECTOR3& p3, size_t endPoint);

    std::vector<PolylinePoint> m_Points;
    D3DXVECTOR3 m_Direction{0.0f, 0.0f, 0.0f};
    std::vector<std::shared_ptr<TSplineSegment>> m_Segments;
    bool m_bDirty = true;
};

// The point on the line from a towards b at distance radius from centre; distA and
// distB are the distances of a and b from centre.
D3DXVECTOR3 IntersectChordWithSphere(const D3DXVECTOR3& a, float distA, const D3DXVECTOR3& b, float distB,
                                     const D3DXVECTOR3& centre, float radius);
