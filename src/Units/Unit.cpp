/*
 * Holds the state a unit starts with, takes over and gives back. The setters store borrowed
 * pointers to scene objects and the net, and derive position, collision radius and height rate
 * from them at that moment. Later changes in those objects are not followed until the setter is
 * called again. The destructor hides the dummy's geometry and takes the unit off its manager, but
 * deletes none of them.
 */
#include "Units/Unit.h"

#include "Units/AnimationController.h"
#include "Units/UnitManager.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

#include <algorithm>

namespace {

constexpr float kRandMax = 32767.0f;

// Shows or hides every geometry object of the subtree: the object's own flag where it
// has one.
void SetGeometryVisible(Object* object, bool visible)
{
    if (object->GetType() == Object::kTypeGeomObject) {
        static_cast<GeomObject*>(object)->SetVisible(visible, true);
        return;
    }
    // Reached only for other object types: the recursion ends at a geometry object and does not
    // visit its children.
    for (Object* child : object->GetChildren())
        SetGeometryVisible(child, visible);
}

} // namespace

CUnit::CUnit()
    : m_pAnimationController(std::make_unique<AnimationController>()), m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    const float first = static_cast<float>(crt::rand()) / kRandMax;
    const float second = static_cast<float>(crt::rand()) / kRandMax;
    // Both components are 0 or more, so the random heading lies in the quarter between +x and +y,
    // flat in z.
    m_Direction = UnitMath::Normalised(D3DXVECTOR3(first, second, 0.0f));
}

CUnit::~CUnit()
{
    if (m_pDummyObject != nullptr)
        SetGeometryVisible(m_pDummyObject, false);
    // Runs in the destructor body, while the name and all other members still exist for the
    // manager to read.
    if (m_pManager != nullptr)
        m_pManager->RemoveUnit(this);
    if (m_bDebugOutput)
        LogPrintf("\tUnit \"%s\" deleted.\n", m_Name.c_str());
}

void CUnit::SetDummyObject(Object* dummy)
{
    m_pDummyObject = dummy;
    // A null dummy leaves the last position in place.
    if (dummy != nullptr) {
        const float* world = dummy->GetPosition();
        m_Position = D3DXVECTOR3(world[0], world[1], world[2]);
    }
}

void CUnit::SetMeshObject(GeomObject* mesh)
{
    m_pMeshObject = mesh;
    if (mesh == nullptr)
        return;
    const D3DXVECTOR3 low = mesh->GetBoundingBoxMin(false);
    const D3DXVECTOR3 high = mesh->GetBoundingBoxMax(false);
    // Half the wider horizontal side; height does not count. A box 4 by 6 gives max(2, 3) = 3.
    m_fRadius = std::max((high.x - low.x) / 2.0f, (high.y - low.y) / 2.0f);
    UpdateBoundingBox();
}

void CUnit::SetSurfaceNet(SurfaceNet* net)
{
    m_pSurfaceNet = net;
    m_Path.SetNet(net);
    // Without a net the rate stays 0; with cells 2 by 4 it becomes 3. Either way a rate set
    // earlier is overwritten.
    m_fZPosChangeSpeed = 0.0f;
    if (net != nullptr)
        m_fZPosChangeSpeed = (net->GetNet().GetCellWidth() + net->GetNet().GetCellHeight()) / 2.0f;
}

void CUnit::CopySettings(const CUnit& source)
{
    m_fSpeed = source.m_fSpeed;
    m_fResolveTimeLeft = source.m_fResolveTimeLeft;
    m_fPauseUntil = source.m_fPauseUntil;
    m_fAngle = source.m_fAngle;
    m_fRotationSpeed = source.m_fRotationSpeed;
    m_fZPosChangeSpeed = source.m_fZPosChangeSpeed;
    // The state comes over without the list of colliding units, so a clone can be in Resolve with
    // an empty list; GetResolvingUnit checks for that.
    m_State = source.m_State;
    m_AvoidSide = source.m_AvoidSide;
    m_bPositionFromSurface = source.m_bPositionFromSurface;
    m_bAllowPriorityWhileResolving = source.m_bAllowPriorityWhileResolving;
    m_bDebugOutput = source.m_bDebugOutput;
    m_bAllowAvoidingCollisions = source.m_bAllowAvoidingCollisions;
    m_fAvoidUntil = source.m_fAvoidUntil;
    m_bUseAcceleration = source.m_bUseAcceleration;
    m_fMaxSpeed = source.m_fMaxSpeed;
    m_fMinSpeed = source.m_fMinSpeed;
    m_fAccelerationDist = source.m_fAccelerationDist;
    m_fDecelerationDist = source.m_fDecelerationDist;
    m_bUseRotAcceleration = source.m_bUseRotAcceleration;
    m_fMaxRotSpeed = source.m_fMaxRotSpeed;
    m_fMinRotSpeed = source.m_fMinRotSpeed;
    m_fRotAccelerationDist = source.m_fRotAccelerationDist;
    m_fRotDecelerationDist = source.m_fRotDecelerationDist;
    m_bPushLowerPriorityFromPath = source.m_bPushLowerPriorityFromPath;
    m_bUseFrustumCulling = source.m_bUseFrustumCulling;
    m_fBoundingBoxScale = source.m_fBoundingBoxScale;
    m_fScale = source.m_fScale;
}

void CUnit::SetVariable(const std::string& name, const std::string& value)
{
    m_Variables[name] = value;
}

bool CUnit::GetVariable(const std::string& name, std::string& value) const
{
    // Uses find because operator[] would insert a missing name; on failure the caller's value is
    // untouched.
    const auto found = m_Variables.find(name);
    if (found == m_Variables.end())
        return false;
    value = found->second;
    return true;
}

const char* CUnit::GetUnitStateText(UnitState state)
{
    switch (state) {
    case UnitState::Moving:
        return "Moving";
    case UnitState::Resolve:
        return "Resolve";
    case UnitState::Avoid:
        return "Avoid";
    }
    return "";
}

void CUnit::SetVisible(bool visible)
{
    if (m_pMeshObject != nullptr && m_pDummyObject != nullptr)
        SetGeometryVisible(m_pDummyObject, visible);
}

void CUnit::SetBoundingBoxScale(float scale)
{
    m_fBoundingBoxScale = scale;
    UpdateBoundingBox();
}

CUnit* CUnit::GetResolvingUnit() const
{
    if (m_State != UnitState::Resolve || m_CollidingUnits.empty())
        return nullptr;
    return m_CollidingUnits.front();
}

void CUnit::RestoreStep(const StepStart& start)
{
    // Speed and state are not rolled back, and the dummy's matrix is not rewritten here.
    m_fPathPosition = start.pathPosition;
    m_Position = start.position;
    m_Direction = start.direction;
}
