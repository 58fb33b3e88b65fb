#include "Units/UnitManager.h"

#include "Units/Unit.h"
#include "Units/UnitCollision.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/SurfaceNet.h"

#include <algorithm>

namespace {

bool g_UnitCollisionsEnabled = false;

} // namespace

bool GetUnitCollisionsEnabled()
{
    return g_UnitCollisionsEnabled;
}

void SetUnitCollisionsEnabled(bool enabled)
{
    g_UnitCollisionsEnabled = enabled;
}

UnitManager::UnitManager(lua_State* state) : m_pState(state), m_Timer(1.0f, 0.0, GetGlobalTimer())
{
    if (state == nullptr)
        return;
    lua_getglobal(state, "coroutine");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, "resume");
    else
        lua_pushnil(state);
    m_ResumeRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pop(state, 1);
}

UnitManager::~UnitManager()
{
    // Each unit takes itself out of the list as it goes.
    while (!m_Units.empty()) {
        std::unique_ptr<CUnit> unit = std::move(m_Units.front());
        m_Units.erase(m_Units.begin());
        unit.reset();
    }
    if (m_pState != nullptr && m_ResumeRef != -1)
        luaL_unref(m_pState, LUA_REGISTRYINDEX, m_ResumeRef);
    LogPrintf("Unit manager deleted. \n");
}

CUnit* UnitManager::CreateUnit(const std::string& dummyName, const std::string& meshName,
                               const std::string& unitName)
{
    Object* dummy = m_pScene != nullptr ? m_pScene->GetObject(dummyName, Object::kTypeObject) : nullptr;
    if (dummy == nullptr) {
        LogPrintf("Error while adding unit. Unit dummy name \"%s\" is incorrect\n", dummyName.c_str());
        return nullptr;
    }
    GeomObject* mesh = m_pScene->GetGeomObject(meshName);
    if (mesh == nullptr) {
        LogPrintf("Error while adding unit. Unit mesh name \"%s\" is incorrect\n", meshName.c_str());
        return nullptr;
    }
    if (FindUnit(unitName) != nullptr) {
        LogPrintf("Error while adding unit. Unit with name \"%s\" already exist.\n", unitName.c_str());
        return nullptr;
    }
    auto unit = std::make_unique<CUnit>();
    unit->SetDummyObject(dummy);
    unit->SetMeshObject(mesh);
    unit->SetName(unitName);
    unit->SetScene(m_pScene);
    unit->SetSurfaceNet(m_pSurfaceNet);
    unit->SetId(m_NextUnitId++);
    unit->SetManager(this);
    CUnit* made = unit.get();
    m_Units.push_back(std::move(unit));
    std::stable_sort(m_Units.begin(), m_Units.end(),
                     [](const std::unique_ptr<CUnit>& a, const std::unique_ptr<CUnit>& b) {
                         return a->GetId() < b->GetId();
                     });
    return made;
}

CUnit* UnitManager::FindUnit(const std::string& name) const
{
    for (const auto& unit : m_Units)
        if (unit->GetName() == name)
            return unit.get();
    return nullptr;
}

CUnit* UnitManager::GetUnitAt(int index) const
{
    if (index < 0 || index >= GetUnitCount())
        return nullptr;
    return m_Units[index].get();
}

void UnitManager::DeleteUnit(const std::string& name)
{
    const auto found =
        std::find_if(m_Units.begin(), m_Units.end(),
                     [&name](const std::unique_ptr<CUnit>& unit) { return unit->GetName() == name; });
    if (found == m_Units.end()) {
        LogPrintf("Error while deleting unit. No unit with name. \"%s\"\n", name.c_str());
        return;
    }
    std::unique_ptr<CUnit> unit = std::move(*found);
    m_Units.erase(found);
    unit.reset();
}

void UnitManager::RemoveUnit(CUnit* unit)
{
    // Also reached from the unit's destructor after DeleteUnit has let go of it.
    ForgetCollisionsOf(unit);
    const auto found =
        std::find_if(m_Units.begin(), m_Units.end(),
                     [unit](const std::unique_ptr<CUnit>& listed) { return listed.get() == unit; });
    if (found == m_Units.end())
        return;
    // The caller keeps the unit: the list lets go without deleting it.
    static_cast<void>(found->release());
    m_Units.erase(found);
}

void UnitManager::SetUsageFrustumCulling(bool on)
{
    for (const auto& unit : m_Units)
        unit->SetUsageFrustumCulling(on);
}

void UnitManager::SetBoundingBoxScale(float scale)
{
    for (const auto& unit : m_Units)
        unit->SetBoundingBoxScale(scale);
}

void UnitManager::OutputDebugInfo(bool on)
{
    m_bOutputDebugInfo = on;
    for (const auto& unit : m_Units)
        unit->SetDebugOutput(on);
}

bool UnitManager::IsPositionOccupied(const D3DXVECTOR3& point, const CUnit* unit) const
{
    const float radius = unit != nullptr ? unit->GetRadius() : 0.0f;
    for (const auto& other : m_Units) {
        if (other.get() == unit)
            continue;
        if (UnitMath::HorizontalDistance(point, other->GetPosition()) < radius + other->GetRadius())
            return true;
    }
    return false;
}

bool UnitManager::IsUnitOverlapping(const CUnit* unit) const
{
    return unit != nullptr && IsPositionOccupied(unit->GetPosition(), unit);
}

CUnit* UnitManager::GetNearestUnit(const CUnit* unit) const
{
    if (unit == nullptr)
        return nullptr;
    CUnit* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const auto& other : m_Units) {
        if (other.get() == unit)
            continue;
        const float distance = UnitMath::Distance(unit->GetPosition(), other->GetPosition());
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = other.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

D3DXVECTOR3 UnitManager::GetRandomCollectionPosition(const std::string& name) const
{
    if (m_pSurfaceNet != nullptr)
        if (const RegularNet::Node* node = m_pSurfaceNet->GetNet().GetRandomNodeFromCollection(name))
            return node->GetPosition();
    return {0.0f, 0.0f, 0.0f};
}

void UnitManager::Update(lua_State* state)
{
    const int before = lua_gettop(state);
    if (GetUnitCollisionsEnabled()) {
        DetectCollisions();
        DropResolvedCollisions();
    }
    // By index: a unit's script may delete units while the list is walked.
    for (int index = 0; index < GetUnitCount(); ++index)
        m_Units[index]->Update(state);
    const int after = lua_gettop(state);
    if (after != before) {
        LogPrintf("ERROR: Function UnitManager:Update stack size error. \n");
        LogPrintf("       Stack size before %d after %d\n", before, after);
    }
    if (m_bOutputDebugInfo)
        DebugDrawPaths();
}
