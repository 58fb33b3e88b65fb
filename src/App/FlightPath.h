// FlightPath: one random, smooth, one-way flight across a cylindrical area. It starts just
// inside the rim, wanders in random steps that turn and climb gently, stays inside the
// height band and out of the boxes, and ends at the first control point beyond the rim.
// Between control points it is a cubic Hermite curve, evaluated by arc length so that a
// flyer moves at a constant speed. Built lazily at the first evaluation; main thread only.
//
// Times are seconds since the flight started.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <vector>

class CLog;

class FlightPath {
public:
    struct Box {
        D3DXVECTOR3 minimum;
        D3DXVECTOR3 maximum;
    };

    // Building gives up after this many fresh starts and flies straight out instead.
    static constexpr int kMaxRestarts = 50;
    // A path that grows past this many points starts over.
    static constexpr size_t kMaxControlPoints = 500;
    // Bank never exceeds 60 degrees.
    static constexpr float kMaxBank = 1.0471976f;

    FlightPath(float speed, float tangentLength, float stepLength);
    // As a new path of these values, without area or boxes, keeping the memory of its
    // lists: a swarm flies its finished paths again without allocating.
    void Reset(float speed, float tangentLength, float stepLength);

    void SetArea(const D3DXVECTOR3& centre, float radius, float height);
    // Owners copy their boxes in before the first evaluation.
    void AddBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum);

    // Builds the control points; called by the first evaluation.
    void Generate();
    // The path given point by point instead of drawn at random (tangents as given).
    void SetControlPoints(const std::vector<D3DXVECTOR3>& points, const std::vector<D3DXVECTOR3>& tangents);

    // Past the end the last point; `markFinished` then marks the path finished.
    D3DXVECTOR3 GetPosition(float t, bool markFinished);
    // The position and the unit direction towards the position 0.1 s later (the last
    // direction while the flyer stands still, as it does past the end).
    void GetPositionAndDirection(float t, bool markFinished, D3DXVECTOR3* position, D3DXVECTOR3* direction);
    // Local X to the side, Y along the flight, Z up, banked into the turn ahead, placed at
    // the position; row-vector convention.
    D3DXMATRIX GetMatrix(float t);
    // Fades in over the first `fadeTime` seconds and out over the last.
    float GetOpacity(float t, float fadeTime);
    bool IsFinished() const { return m_bFinished; }

    // The curve on the debug overlay, 100 pieces per segment.
    void DebugDraw(const D3DXCOLOR& colour);
    // "<prefix>N control points, length L" then a line per point.
    void Dump(const char* prefix, CLog* log);

    const std::vector<D3DXVECTOR3>& GetControlPoints() const { return m_Points; }
    const std::vector<D3DXVECTOR3>& GetTangents() const { return m_Tangents; }
    // Cumulative arc length at each control point, 0 first.
    const std::vector<float>& GetLengths() const { return m_Lengths; }
    float GetLength() const { return m_Lengths.empty() ? 0.0f : m_Lengths.back(); }
    float GetBank() const { return m_fBank; }
    float GetSpeed() const { return m_fSpeed; }
    // Whether building gave up and the path is the straight exit.
    bool IsStraightExit() const { return m_bStraightExit; }

private:
    void BuildIfEmpty();
    void Start();
    bool AddControlPoint();
    D3DXVECTOR3 NextCandidate(const D3DXVECTOR3& point, const D3DXVECTOR3& tangent) const;
    bool EntersBox(const D3DXVECTOR3& p, const D3DXVECTOR3& t, const D3DXVECTOR3& q,
                   const D3DXVECTOR3& u) const;
    void Append(const D3DXVECTOR3& point, const D3DXVECTOR3& tangent);
    void RemoveLast(size_t count);
    bool LeftTheArea() const;
    void MakeStraightExit();
    int FindSegment(float t, float distance);
    void UpdateBank(const D3DXVECTOR3& direction, float t);

    std::vector<D3DXVECTOR3> m_Points;
    std::vector<D3DXVECTOR3> m_Tangents;
    std::vector<float> m_Lengths;
    D3DXVECTOR3 m_Centre{0.0f, 0.0f, 0.0f};
    // The start of the latest attempt: a straight exit leaves from there.
    D3DXVECTOR3 m_Start{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    float m_fHeight = 0.0f;
    std::vector<Box> m_Boxes;
    float m_fSpeed;
    float m_fTangentLength;
    float m_fStepLength;
    float m_fBank = 0.0f;
    bool m_bFinished = false;
    // The segment found last and its time range, so that frame after frame skips the search.
    float m_fSegmentStart = 0.0f;
    float m_fSegmentEnd = 0.0f;
    int m_nSegment = 0;
    // Kept where the flight gives no direction of its own (standing still, straight up).
    D3DXVECTOR3 m_LastDirection{0.0f, 1.0f, 0.0f};
    D3DXVECTOR3 m_LastSide{1.0f, 0.0f, 0.0f};
    bool m_bStraightExit = false;
};

// D3DXVec3Hermite of p (tangent t) to q (tangent u) at s in 0..1.
D3DXVECTOR3 HermitePoint(const D3DXVECTOR3& p, const D3DXVECTOR3& t, const D3DXVECTOR3& q,
                         const D3DXVECTOR3& u, float s);
