// The path a unit walks: a smooth curve (through the nodes of a net search, the points of
// a custom path, or around a centre), a polyline, a straight line or a circular arc,
// answering for a distance travelled the point reached and the direction there.
//
// The path owns its point lists; the surface net and its nodes belong to the net's owner.
// Copies share the curve's spline pieces.
#pragma once

#include "Nature/RegularNet.h"
#include "Units/PathCurve.h"
#include "Units/PolylinePoint.h"

#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <vector>

class CDebugInfo;
class CUnit;
class Object;
class SurfaceNet;
class UnitManager;

enum class PathType : int32_t { None = 0, Curve = 1, Polyline = 2, Line = 3, Arc = 4 };

class CPath {
public:
    // Arc directions: the heading falls or rises as the distance grows.
    static constexpr int kArcClockwise = 1;
    static constexpr int kArcCounterClockwise = 2;

    CPath() = default;
    void Assign(const CPath& source) { *this = source; }

    // --- queries (Path.cpp) -------------------------------------------------------------
    float GetLength();
    // True while the distance lies on the path. A looping path wraps a distance beyond
    // its length and writes the wrapped one back.
    bool GetPosition(float& distance, D3DXVECTOR3& point);
    const D3DXVECTOR3& GetDirection() const { return m_CurrentDirection; }
    // The nearest of 31 evenly spaced points of the path, and its distance along it.
    bool FindNearestPosition(D3DXVECTOR3& point, float& distance, const D3DXVECTOR3& reference);
    // Whether the path ends within `maximumDistance`, probed at `count` steps.
    bool EndsWithin(float maximumDistance, int count);
    // Whether, within `maximumDistance` probed at `count` steps, the path ends or another
    // unit of the manager stands in the unit's way (PathBlocking.cpp).
    bool IsBlocked(const CUnit* unit, const UnitManager& manager, float maximumDistance, int count);

    // --- builders (PathBuilders.cpp); all but Reset clear the loop flag --------------------
    void Reset();
    bool BuildPath(RegularNet::Node* start, RegularNet::Node* target);
    bool BuildPathFromPosition(const D3DXVECTOR3& position, RegularNet::Node* target);
    bool BuildPathToPosition(const D3DXVECTOR3& position, const D3DXVECTOR3& target);
    bool BuildLinePath(const D3DXVECTOR3& start, const D3DXVECTOR3& end);
    bool BuildArcPath(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, int direction, float angleSpan);
    // Eleven curve points from start around the centre to the end.
    bool BuildRoundPath(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, const D3DXVECTOR3& end);
    bool BuildRoundPathToObject(const D3DXVECTOR3& start, Object* centre, Object* end);
    // Two or three points make a polyline, more a curve.
    bool BuildCustomPath(const std::vector<D3DXVECTOR3>& points);
    bool BuildCustomPathPolyline(const std::vector<D3DXVECTOR3>& points);
    // A blend from the point at `distance` on this path onto `newPath`: a line to its
    // nearest point (no blend length), or one Bezier piece joining it `blendLength`
    // further on, whose distance on the new path goes to `newDistance`.
    bool BuildIntermediatePath(float distance, CPath* newPath, float& newDistance, float blendLength);
    bool ResampleFrom(CPath& source, int count);

    // --- drawing (PathDraw.cpp) -----------------------------------------------------------
    void DebugDraw(CDebugInfo& overlay);
    static void DrawMarker(CDebugInfo& overlay, const D3DXVECTOR3& position, const D3DXCOLOR& color,
                           float size);

    // --- plain accessors ----------------------------------------------------------------
    void SetNet(SurfaceNet* net) { m_pNet = net; }
    SurfaceNet* GetNet() const { return m_pNet; }
    PathType GetType() const { return m_Type; }
    void SetUseSurface(bool on) { m_bUseSurface = on; }
    bool GetUseSurface() const { return m_bUseSurface; }
    void SetLoop(bool on) { m_bLoop = on; }
    void ClearLoop() { m_bLoop = false; }
    bool GetLoop() const { return m_bLoop; }
    void SetSmooth(bool on) { m_bSmooth = on; }
    bool GetSmooth() const { return m_bSmooth; }
    const std::vector<RegularNet::Node*>& GetNodes() const { return m_Nodes; }
    const std::vector<PolylinePoint>& GetPolyline() const { return m_Polyline; }
    PathCurve& GetCurve() { return m_Curve; }
    const D3DXVECTOR3& GetCurrentPosition() const { return m_CurrentPosition; }
    float GetArcRadius() const { return m_fArcRadius; }
    float GetArcStartAngle() const { return m_fArcStartAngle; }

private:
    bool GetCurvePosition(float distance, D3DXVECTOR3& point);
    bool GetPolylinePosition(float distance, D3DXVECTOR3& point);
    bool GetLinePosition(float distance, D3DXVECTOR3& point);
    bool GetArcPosition(float distance, D3DXVECTOR3& point);
    // The surface test of a point's x and y; on the surface the point gets its height.
    bool ValidatePoint(D3DXVECTOR3& point);
    void SetPolyline(const std::vector<D3DXVECTOR3>& points);
    void AppendPolylinePoint(const D3DXVECTOR3& position);
    bool BuildCustomPathOfKind(const std::vector<D3DXVECTOR3>& points, bool polylineOnly, const char* error);

    SurfaceNet* m_pNet = nullptr;
    std::vector<RegularNet::Node*> m_Nodes;
    PathCurve m_Curve;
    std::vector<PolylinePoint> m_Polyline;
    D3DXVECTOR3 m_LineEnd{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_LineStart{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_CurrentPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_CurrentDirection{0.0f, 0.0f, 0.0f};
    PathType m_Type = PathType::None;
    D3DXVECTOR3 m_ArcCentre{0.0f, 0.0f, 0.0f};
    float m_fArcRadius = 0.0f;
    float m_fArcStartAngle = 0.0f;
    float m_fArcAngleSpan = 0.0f;
    int m_ArcDirection = kArcClockwise;
    bool m_bUseSurface = true;
    bool m_bLoop = false;
    bool m_bSmooth = true;
};
