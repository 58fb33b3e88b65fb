/*
 * Keeps the list of units through which they are found, updated and deleted, and ties each
 * scripted unit to a Lua object. Creation goes through MakeUnit, which checks the scene objects
 * and the name before it makes anything. A unit that the manager deletes is taken out of the list
 * first, then passes through ReleaseScriptObject, and only then is destroyed. Update walks a
 * snapshot of the list with m_bUpdating set, which makes DeleteUnit park units in m_LeftUnits
 * until the walk is over.
 */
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

// One switch for the whole process, shared by the managers and off at the start.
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
    // Takes the function off the stack; the pop below removes the coroutine table. If resume was
    // missing, the reference is LUA_REFNIL, that is -1, and units look the function up themselves.
    m_ResumeRef = luaL_ref(state, LUA_REGISTRYINDEX);
    lua_pop(state, 1);
}

UnitManager::~UnitManager()
{
    DeleteLeftUnits(m_pState);
    // Each unit takes itself out of the list as it goes.
    while (!m_Units.empty()) {
        // Moved out and erased before it is destroyed, so that RemoveUnit, called from the unit's
        // destructor, finds no entry and does not touch the list.
        std::unique_ptr<CUnit> unit = std::move(m_Units.front());
        m_Units.erase(m_Units.begin());
        ReleaseScriptObject(*unit, m_pState);
        unit.reset();
    }
    if (m_pState != nullptr && m_ResumeRef != -1)
        luaL_unref(m_pState, LUA_REGISTRYINDEX, m_ResumeRef);
    LogPrintf("Unit manager deleted. \n");
}

CUnit* UnitManager::CreateUnit(const std::string& dummyName, const std::string& meshName,
                               const std::string& unitName)
{
    return MakeUnit(dummyName, meshName, unitName, nullptr, nullptr);
}

CUnit* UnitManager::CreateUnit(const std::string& dummyName, const std::string& meshName,
                               const std::string& unitName, const std::string& aiFunction, lua_State* state)
{
    return MakeUnit(dummyName, meshName, unitName, &aiFunction, state);
}

CUnit* UnitManager::MakeUnit(const std::string& dummyName, const std::string& meshName,
                             const std::string& unitName, const std::string* aiFunction, lua_State* state)
{
    // Without a scene the dummy is null too, so the return below also protects the use of m_pScene
    // for the mesh.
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
    // Both are needed: an AI function without a Lua state gives a plain unit.
    const bool scripted = aiFunction != nullptr && state != nullptr;
    // A plain unit keeps -1, which CUnit::PushScriptObject takes as a sign to look up the global
    // of the unit's name when it first needs it.
    int reference = -1;
    std::unique_ptr<CUnit> unit =
        scripted ? MakeScriptObject(state, unitName, reference) : std::make_unique<CUnit>();
    if (unit == nullptr)
        return nullptr;
    unit->SetLuaRef(reference);
    unit->SetDummyObject(dummy);
    unit->SetMeshObject(mesh);
    unit->SetName(unitName);
    unit->SetScene(m_pScene);
    unit->SetSurfaceNet(m_pSurfaceNet);
    // Counted up only after the checks have passed, so a refused request uses no id.
    unit->SetId(m_NextUnitId++);
    unit->SetManager(this);
    CUnit* made = unit.get();
    m_Units.push_back(std::move(unit));
    // Id order is also the order of Update and of the indices in GetUnitAt. Sorting moves the
    // owning pointers, not the units, so made stays valid.
    std::stable_sort(m_Units.begin(), m_Units.end(),
                     [](const std::unique_ptr<CUnit>& a, const std::unique_ptr<CUnit>& b) {
                         return a->GetId() < b->GetId();
                     });
    // Listed first: the manager owns the unit whatever the script does from here on.
    if (scripted)
        made->CreateCoroutine(state, *aiFunction);
    // The unit is returned even if its coroutine could not be created; that failure is only
    // logged. The AI function has not run yet: it starts with the unit's first Update.
    return made;
}

std::unique_ptr<CUnit> UnitManager::MakeScriptObject(lua_State* state, const std::string& unitName,
                                                     int& reference)
{
    const int top = lua_gettop(state);
    lua_getglobal(state, CUnit::className);
    const bool called = lua_pcall(state, 0, 1, 0) == 0;
    // The global is the script's to replace: what it answers must be a new unit of the
    // class, not one that has an owner already.
    LuaBinding<CUnit>::Record* record = called ? LuaBinding<CUnit>::ToRecord(state, -1) : nullptr;
    // For example, a replaced "Unit" that returns an already adopted unit has the owner Program
    // and is refused, so no unit ends up with two owners.
    if (record == nullptr || record->owner != ELuaObjectOwner::Script || record->object == nullptr) {
        LogPrintf("Error while adding unit. Unit script object was not made.\n");
        if (!called)
            LogPrintf("LUA: %s\n",
                      lua_isstring(state, -1) ? lua_tostring(state, -1) : "(error object is not a string)");
        lua_settop(state, top);
        return nullptr;
    }
    // The global first: should setting it raise, the object is still the script's and the
    // collector takes it.
    lua_pushvalue(state, -1);
    // Takes the copy off again, which leaves the object itself on top for Adopt. An earlier global
    // of this name is replaced.
    lua_setfield(state, LUA_GLOBALSINDEX, unitName.c_str());
    reference = LuaBinding<CUnit>::Adopt(state, -1);
    std::unique_ptr<CUnit> unit(record->object);
    lua_settop(state, top);
    return unit;
}

void UnitManager::ReleaseScriptObject(CUnit& unit, lua_State* state)
{
    if (state == nullptr)
        state = m_pState;
    if (state == nullptr)
        return;
    // Comes before the reference is checked, because a unit without a script object can have
    // coroutines too.
    unit.ReleaseCoroutines(state);
    const int reference = unit.GetLuaRef();
    if (reference == LUA_REFNIL || reference == LUA_NOREF)
        return;
    lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
    const LuaBinding<CUnit>::Record* record = LuaBinding<CUnit>::ToRecord(state, -1);
    // The reference may come from PushScriptObject, which takes whatever the global of that name
    // holds. Only an object that stands for this very unit and belongs to the program is detached;
    // for anything else just the reference is freed.
    const bool own =
        record != nullptr && record->object == &unit && record->owner == ELuaObjectOwner::Program;
    lua_pop(state, 1);
    if (own)
        LuaBinding<CUnit>::Detach(state, reference);
    else
        luaL_unref(state, LUA_REGISTRYINDEX, reference);
    // Keeps a second call from freeing the same reference again.
    unit.SetLuaRef(LUA_REFNIL);
}

// Units waiting in m_LeftUnits are not searched, so a name is free again as soon as DeleteUnit has
// run.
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

void UnitManager::DeleteUnit(const std::string& name, lua_State* state)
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
    ForgetCollisionsOf(unit.get());
    if (m_bUpdating) {
        m_LeftUnits.push_back(std::move(unit));
        return;
    }
    ReleaseScriptObject(*unit, state);
    unit.reset();
}

// Compares addresses without following them, so Update may ask about a unit that no longer exists.
bool UnitManager::IsListed(const CUnit* unit) const
{
    return std::any_of(m_Units.begin(), m_Units.end(),
                       [unit](const std::unique_ptr<CUnit>& listed) { return listed.get() == unit; });
}

void UnitManager::DeleteLeftUnits(lua_State* state)
{
    while (!m_LeftUnits.empty()) {
        std::unique_ptr<CUnit> unit = std::move(m_LeftUnits.back());
        m_LeftUnits.pop_back();
        ReleaseScriptObject(*unit, state);
        unit.reset();
    }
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

// Reaches only the units listed now; MakeUnit does not pass the setting on to later ones. The same
// holds for the box scale and the units' debug output.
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
        // Touching does not count: with radii 30 and 20, a distance of 50 is free and 49 is
        // occupied. Without a unit, the point has radius 0.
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
    // Stays null when no other unit is listed, so callers must expect that.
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
    // A unit's script may add or delete units while the list is walked: the walk keeps to
    // the units listed now, skips those that have left, and deletes them afterwards.
    m_UpdateOrder.clear();
    for (const auto& unit : m_Units)
        m_UpdateOrder.push_back(unit.get());
    // From here DeleteUnit only parks units. Units made during the walk are not in m_UpdateOrder
    // and get their first turn in the next update.
    m_bUpdating = true;
    for (CUnit* unit : m_UpdateOrder)
        if (IsListed(unit))
            unit->Update(state);
    m_bUpdating = false;
    DeleteLeftUnits(state);
    const int after = lua_gettop(state);
    // An uneven stack is only reported, not corrected.
    if (after != before) {
        LogPrintf("ERROR: Function UnitManager:Update stack size error. \n");
        LogPrintf("       Stack size before %d after %d\n", before, after);
    }
    if (m_bOutputDebugInfo)
        DebugDrawPaths();
}
