/*
 * Gathers points in one pending list and turns them into paths filed by name. A type string
 * selects the builder, which takes a path object out of the map or makes a new one, fills it from
 * the points and files it again on success. The pending list is shared by all the builders, so
 * points have to be added before the build call, and a build that runs to its end empties it.
 * Lookups hand out plain pointers to paths that the map goes on owning.
 */
#include "Units/UnitManager.h"

#include "Units/FilletRectPoints.h"
#include "Units/Path.h"
#include "Units/Unit.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/SurfaceNet.h"

#include <algorithm>
#include <cmath>

namespace {

// Two centres and a third point whose x and y carry parameters.
constexpr size_t kFilletRectPointCount = 3;

// The sample count a script gave as the third point's y: truncated, at least the minimum,
// and capped so that a huge or non-finite number cannot ask for a route of endless points.
int FilletRectSampleCount(float requested)
{
    // Written as a negated less-than so that NaN, which fails every ordering test, lands in the
    // capped branch. The bound is the maximum plus one because truncation follows: a request of
    // the maximum plus 0.5 passes and becomes the maximum without a warning.
    if (!(requested < static_cast<float>(kFilletRectMaxSamples + 1))) {
        LogPrintf(
            "Warning at function UnitManager::BuildCustomPathFilletRect number of points %f capped at %d.\n",
            static_cast<double>(requested), kFilletRectMaxSamples);
        return kFilletRectMaxSamples;
    }
    // Takes in zero and negative requests. What is left is finite and within the limits, so the
    // cast to int below is well defined.
    if (!(requested > static_cast<float>(kFilletRectMinSamples)))
        return kFilletRectMinSamples;
    return static_cast<int>(requested);
}

} // namespace

// The order of the calls is the order of the route. Nothing is checked until a build is asked for.
void UnitManager::AddCustomPathPoint(float x, float y, float z)
{
    m_PendingPathPoints.emplace_back(x, y, z);
}

// Affects only points still waiting, not paths already built. For FilletRect it also changes which
// point is read as the parameters, since that builder goes by position.
void UnitManager::ReversePathPoints()
{
    std::reverse(m_PendingPathPoints.begin(), m_PendingPathPoints.end());
}

void UnitManager::BuildCustomPath(const std::string& name, const std::string& type)
{
    // An empty name passes this test so that BuildCustomPathOfType can report it with its own
    // message.
    if (!name.empty() && m_CustomPaths.count(name) != 0) {
        LogPrintf(
            "Error at function UnitManager::BuildCustomPath failed to build new path, path with name %s "
            "already exist.\n",
            name.c_str());
        // The points go with the refused request, so they do not end up in the next path.
        m_PendingPathPoints.clear();
        return;
    }
    BuildCustomPathOfType(name, type, false, "BuildCustomPath");
}

// The name need not exist yet: TakeCustomPath then makes a new path, just as for a first build.
void UnitManager::RebuildCustomPath(const std::string& name, const std::string& type)
{
    BuildCustomPathOfType(name, type, true, "RebuildCustomPath");
}

// The type has to match exactly, including case. The function argument serves only to name the
// public caller in log lines.
void UnitManager::BuildCustomPathOfType(const std::string& name, const std::string& type, bool reuse,
                                        const char* function)
{
    if (name.empty()) {
        LogPrintf("Error at function UnitManager::%s failed to build new path, path name is empty string.\n",
                  function);
        m_PendingPathPoints.clear();
        return;
    }
    if (m_PendingPathPoints.empty()) {
        LogPrintf("Error at function UnitManager::%s failed to build new path, no added path points.\n",
                  function);
        return;
    }
    if (type == "Points")
        BuildCustomPathPoints(name, reuse);
    else if (type == "Polyline")
        BuildCustomPathPolyline(name, reuse);
    else if (type == "PointsSurface")
        BuildCustomPathPointsSurface(name, reuse);
    else if (type == "FilletRect")
        BuildCustomPathFilletRect(name, reuse);
    else
        LogPrintf("Error at function UnitManager::%s failed to build new path, bad path type.\n", function);
}

// Moves ownership to the caller, and the name is absent from the map until the path is filed
// again. A builder that gives up after this call must put a reused path back itself.
std::unique_ptr<CPath> UnitManager::TakeCustomPath(const std::string& name, bool reuse)
{
    std::unique_ptr<CPath> path;
    const auto found = m_CustomPaths.find(name);
    if (reuse && found != m_CustomPaths.end()) {
        path = std::move(found->second);
        // Left in place, the entry would hold a null pointer, which DebugDrawPaths would
        // dereference.
        m_CustomPaths.erase(found);
    } else {
        path = std::make_unique<CPath>();
    }
    // Set on reused paths too, so that they follow the manager's current net.
    path->SetNet(m_pSurfaceNet);
    return path;
}

// Counterpart of TakeCustomPath. A path that failed to build is destroyed with the parameter, so
// the name then has no entry. The pending points are dropped either way.
void UnitManager::FinishCustomPath(const std::string& name, std::unique_ptr<CPath> path, bool built,
                                   const char* error)
{
    if (built)
        m_CustomPaths[name] = std::move(path);
    else
        LogPrintf("%s", error);
    m_PendingPathPoints.clear();
}

void UnitManager::BuildCustomPathPoints(const std::string& name, bool reuse)
{
    std::unique_ptr<CPath> path = TakeCustomPath(name, reuse);
    const bool built = path->BuildCustomPath(m_PendingPathPoints);
    FinishCustomPath(name, std::move(path), built,
                     "Error at function UnitManager::BuildCustomPathPoints failed to build new path.\n");
}

void UnitManager::BuildCustomPathPolyline(const std::string& name, bool reuse)
{
    std::unique_ptr<CPath> path = TakeCustomPath(name, reuse);
    const bool built = path->BuildCustomPathPolyline(m_PendingPathPoints);
    FinishCustomPath(name, std::move(path), built,
                     "Error at function UnitManager::BuildCustomPathPolyline failed to build new path.\n");
}

void UnitManager::BuildCustomPathPointsSurface(const std::string& name, bool reuse)
{
    // One point makes no leg. Returning before TakeCustomPath leaves a path already filed under
    // the name untouched.
    if (m_PendingPathPoints.size() < 2) {
        LogPrintf("Error at function UnitManager::BuildCustomPathPointsSurface not enough points.\n");
        return;
    }
    std::unique_ptr<CPath> path = TakeCustomPath(name, reuse);
    std::vector<D3DXVECTOR3> route;
    std::vector<RegularNet::Node*> nodes;
    // Each leg runs from a given point to the net node near the next one, so points A, B and C
    // give the legs A to B and B to C.
    for (size_t i = 1; i < m_PendingPathPoints.size(); ++i) {
        const D3DXVECTOR3& from = m_PendingPathPoints[i - 1];
        const D3DXVECTOR3& to = m_PendingPathPoints[i];
        RegularNet::Node* target =
            m_pSurfaceNet != nullptr ? m_pSurfaceNet->FindNodeNear(to.x, to.y) : nullptr;
        // Also covers a missing net, which keeps the call below from dereferencing null. Only this
        // leg is dropped: if B has no node, the leg from B to C is still tried.
        if (target == nullptr) {
            LogPrintf(
                "Warning at function UnitManager::BuildCustomPathPointsSurface destination node not found\n");
            continue;
        }
        if (!m_pSurfaceNet->FindPathFromPosition(from, target, nodes, true)) {
            LogPrintf("Error at function UnitManager::BuildCustomPathPointsSurface failed to build one of "
                      "paths.\n");
            // A reused path stays filed under its name as it was.
            if (reuse)
                m_CustomPaths[name] = std::move(path);
            m_PendingPathPoints.clear();
            return;
        }
        for (const RegularNet::Node* node : nodes)
            route.push_back(node->GetPosition());
    }
    // Compares the given points exactly, not the nodes found for them. For A, B, C, A the route's
    // first node is repeated at the end unless the last leg already arrived there.
    const bool closed = m_PendingPathPoints.front() == m_PendingPathPoints.back();
    if (closed && !route.empty() && route.front() != route.back())
        route.push_back(route.front());
    const bool built = path->BuildCustomPath(route);
    FinishCustomPath(
        name, std::move(path), built,
        "Error at function UnitManager::BuildCustomPathPointsSurface failed to build new path.\n");
}

void UnitManager::BuildCustomPathFilletRect(const std::string& name, bool reuse)
{
    // Points beyond the third are accepted and ignored.
    if (m_PendingPathPoints.size() < kFilletRectPointCount) {
        LogPrintf("Error at function UnitManager::BuildCustomPathFilletRect, failed to build path, number of "
                  "points for fillet rect path must be 3.\n");
        return;
    }
    const D3DXVECTOR3 firstCentre = m_PendingPathPoints[0];
    const D3DXVECTOR3 secondCentre = m_PendingPathPoints[1];
    const D3DXVECTOR3 parameters = m_PendingPathPoints[2];
    // The generated outline replaces the three inputs in the pending list, where
    // BuildCustomPathPoints picks it up as an ordinary list of points. The third point's z is not
    // used.
    m_PendingPathPoints =
        FilletRectPoints(firstCentre, secondCentre, parameters.x, FilletRectSampleCount(parameters.y));
    BuildCustomPathPoints(name, reuse);
}

// An unknown name is passed over without a log line, unlike in GetCustomPathLength.
void UnitManager::SetPathLoop(const std::string& name, bool loop)
{
    if (CPath* path = GetCustomPath(name))
        path->SetLoop(loop);
}

// The pointer stays owned by the map. It survives a successful rebuild, which refills the same
// object, but not DeleteCustomPaths.
CPath* UnitManager::GetCustomPath(const std::string& name) const
{
    const auto found = m_CustomPaths.find(name);
    return found != m_CustomPaths.end() ? found->second.get() : nullptr;
}

float UnitManager::GetCustomPathLength(const std::string& name) const
{
    CPath* path = GetCustomPath(name);
    if (path == nullptr) {
        LogPrintf("Error at function UnitManager::GetCustomPathLength no path with name %s\n", name.c_str());
        return 0.0f;
    }
    return path->GetLength();
}

// Points still waiting for a build are kept.
void UnitManager::DeleteCustomPaths()
{
    m_CustomPaths.clear();
}

void UnitManager::DebugDrawPaths()
{
    DebugDrawPaths(*CDebugInfo::GetInstance());
}

void UnitManager::DebugDrawPaths(CDebugInfo& overlay)
{
    for (const auto& [name, path] : m_CustomPaths)
        path->DebugDraw(overlay);
}
