/*
 * Samples an object's height on a regular grid and answers height queries between the samples.
 * Generate and Load are two ways to fill m_Net; both end in FinishBuilding, which sets the flag
 * that Save and GetSurfacePoint test. The source object is kept as a plain pointer and read again
 * by Save, so it must live until then.
 */
#include "Nature/SurfaceNet.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/SurfaceHash.h"

#include <climits>
#include <cmath>
#include <optional>

namespace {

// Rays start this far above the object's highest point.
constexpr float kRayStartAboveTop = 1.0f;
const D3DXVECTOR3 kStraightDown(0.0f, 0.0f, -1.0f);

// The truncated grid index of a quotient; none when it is not a finite number inside
// the int range (a net of zero cells has infinite cell sizes).
std::optional<int> GridIndex(float quotient)
{
    // Converting a float outside the int range is undefined, so the limits are tested first.
    // INT_MAX rounds up to 2147483648 as a float, which is why the upper test also refuses
    // equality.
    if (!std::isfinite(quotient) || quotient <= static_cast<float>(INT_MIN) ||
        quotient >= static_cast<float>(INT_MAX))
        return std::nullopt;
    return static_cast<int>(quotient);
}

// The height at (x, y) of the plane through corner, a and b.
float PlaneHeight(const D3DXVECTOR3& corner, const D3DXVECTOR3& a, const D3DXVECTOR3& b, float x, float y)
{
    const D3DXVECTOR3 toA = a - corner;
    const D3DXVECTOR3 toB = b - corner;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &toA, &toB);
    D3DXVec3Normalize(&normal, &normal);
    // Solves normal · (p - corner) = 0 for z; the normal's length cancels out. With corner (0, 0,
    // 1), a (1, 0, 2) and b (0, 1, 1) the normal runs along (-1, 0, 1), so x = 0.5 gives 1 + 0.5 =
    // 1.5.
    return corner.z - ((x - corner.x) * normal.x + (y - corner.y) * normal.y) / normal.z;
}

} // namespace

SurfaceNet::~SurfaceNet()
{
    m_Net.Clear();
}

bool SurfaceNet::Generate(GeomObject* source, int cellsX, int cellsY)
{
    if (source == nullptr) {
        LogPrintf("Error while generating surface. Object to generate surface does not exist.\n");
        return false;
    }
    m_pSourceObject = source;
    const D3DXVECTOR3 low = source->GetBoundingBoxMin(false);
    const D3DXVECTOR3 high = source->GetBoundingBoxMax(false);
    // The net counts nodes, not cells: 4 cells in a row need 5 nodes, so both loops below include
    // their upper bound.
    m_Net.Init(low.x, low.y, high.x - low.x, high.y - low.y, cellsX + 1, cellsY + 1);
    const float rayStartZ = high.z + kRayStartAboveTop;
    for (int row = 0; row <= cellsY; ++row)
        for (int column = 0; column <= cellsX; ++column) {
            const D3DXVECTOR3 origin(static_cast<float>(column) * m_Net.GetCellWidth() + low.x,
                                     static_cast<float>(row) * m_Net.GetCellHeight() + low.y, rayStartZ);
            D3DXVECTOR3 hit;
            // A miss adds no node, and GetSurfacePoint later refuses the cells that touch this
            // gap.
            if (source->IntersectRay(&hit, origin, kStraightDown))
                m_Net.AddNode(row, column, hit.z);
        }
    FinishBuilding();
    return true;
}

bool SurfaceNet::Load(const char* fileName, GeomObject* source, int requiredCellsX, int requiredCellsY)
{
    if (!m_Net.Load(fileName, SurfaceHash::OfObject(source), requiredCellsX, requiredCellsY))
        return false;
    // Reached only after a successful load, so a failed one leaves the source pointer and the
    // built flag alone.
    m_pSourceObject = source;
    FinishBuilding();
    return true;
}

void SurfaceNet::FinishBuilding()
{
    m_Net.BuildLinks();
    m_Net.ResetNodeValues();
    m_bBuilt = true;
}

bool SurfaceNet::Save(const char* path)
{
    if (!m_bBuilt) {
        LogPrintf("Error while saving surface. Trying to save uninitialized surface.\n");
        return false;
    }
    // The hash is taken from the object as it is now, not as it was when the net was generated.
    return m_Net.Save(path, SurfaceHash::OfObject(m_pSourceObject));
}

bool SurfaceNet::GetSurfacePoint(float x, float y, D3DXVECTOR3* point) const
{
    if (!m_bBuilt)
        return true;
    const std::optional<int> row = GridIndex((y - m_Net.GetOriginY()) / m_Net.GetCellHeight());
    const std::optional<int> column = GridIndex((x - m_Net.GetOriginX()) / m_Net.GetCellWidth());
    if (!row || !column)
        return false;
    // Corners A (row, column), B (row, column + 1), C (row + 1, column + 1), D (row + 1, column).
    const RegularNet::Node* a = m_Net.GetNode(*row, *column);
    const RegularNet::Node* b = m_Net.GetNode(*row, *column + 1);
    const RegularNet::Node* c = m_Net.GetNode(*row + 1, *column + 1);
    const RegularNet::Node* d = m_Net.GetNode(*row + 1, *column);
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr)
        return false;
    // Scaling the y distance by width / height makes both distances comparable. In a cell 2 wide
    // and 4 high, a point 0.5 across and 3 up gives 3 * 0.5 = 1.5 > 0.5, so it lies in the
    // triangle with D.
    const D3DXVECTOR3& pa = a->GetPosition();
    // The cell is split along its diagonal A-C.
    const bool inTriangleACD =
        std::fabs(pa.y - y) * (m_Net.GetCellWidth() / m_Net.GetCellHeight()) > std::fabs(pa.x - x);
    // Both planes contain A and C, so they agree along the diagonal and the height has no step
    // there.
    const float z = inTriangleACD ? PlaneHeight(d->GetPosition(), pa, c->GetPosition(), x, y)
                                  : PlaneHeight(b->GetPosition(), pa, c->GetPosition(), x, y);
    *point = D3DXVECTOR3(x, y, z);
    return true;
}
