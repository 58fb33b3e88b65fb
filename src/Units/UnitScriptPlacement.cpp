// The "Unit" methods that place and turn a unit and ask where things stand.
#include "Units/Unit.h"

#include "Units/LuaStack.h"
#include "Units/UnitScriptArguments.h"
#include "Units/lua_Object.h"

#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdio>

using namespace UnitScript;

namespace {

// Returns 1, the count of Lua results, because the point goes out as one table and not as three
// numbers; callers can return this call directly.
int PushPosition(lua_State* state, const D3DXVECTOR3& point)
{
    PushVectorTable(state, point.x, point.y, point.z);
    return 1;
}

// Reads the numbers of a method whose lines say which argument failed: "<format>" with
// the argument's position, from the last argument down to the first.
bool TakeNumbered(lua_State* state, float* values, int count, const char* format, const CUnit* named)
{
    constexpr size_t kLineSize = 160;
    for (int position = count; position >= 1; --position) {
        char error[kLineSize];
        // The format has to hold exactly one %d, which takes the position. With a count of 4 the
        // fourth argument is read first, into values[3], so a bad third argument is reported as 3
        // after the fourth has already been taken.
        std::snprintf(error, sizeof error, format, position);
        if (!TakeNumber(state, values[position - 1], error, named))
            return false;
    }
    return true;
}

} // namespace

// On bad arguments SetPosition is not called; the script gets no result in either case.
int CUnit::ScriptSetPosition(lua_State* state)
{
    if (!IsScriptManaged("SetPosition"))
        return 0;
    D3DXVECTOR3 point;
    if (TakePoint(state, point, "Units Error: bad parameters at function Unit::SetPosition\n", this))
        SetPosition(point);
    return 0;
}

int CUnit::ScriptForceSetPosition(lua_State* state)
{
    if (!IsScriptManaged("ForceSetPosition"))
        return 0;
    // Three coordinates go and no result comes: 3 - 3 = 0. The early returns skip the check, so it
    // covers only calls that run to the end.
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::ForceSetPosition\n", this))
        return 0;
    ForceSetPosition(point);
    CheckStackSize(state, "CUnit::ForceSetPosition", expected);
    return 0;
}

int CUnit::ScriptSetRandomPosition(lua_State* state)
{
    // An unmanaged unit and bad arguments give the script false, as does a SetRandomPosition that
    // reports false, so a script cannot tell the cases apart.
    if (!IsScriptManaged("SetRandomPosition"))
        return PushFalse(state);
    const int expected = lua_gettop(state) - 4 + 1;
    float values[4] = {};
    if (!TakeNumbered(state, values, 4,
                      "Units Error: bad parameter(%d) at function Unit::SetRandomPosition expected number.\n",
                      this))
        return PushFalse(state);
    // The first three numbers form the point and the fourth is passed on its own.
    lua_pushboolean(state, SetRandomPosition(D3DXVECTOR3(values[0], values[1], values[2]), values[3]));
    CheckStackSize(state, "Unit::SetRandomPosition", expected);
    return 1;
}

int CUnit::ScriptGetPosition(lua_State* state)
{
    if (!IsScriptManaged("GetPosition"))
        return 0;
    return PushPosition(state, m_Position);
}

int CUnit::ScriptGetDirection(lua_State* state)
{
    if (!IsScriptManaged("GetDirection"))
        return 0;
    // Scripts get the direction normalised, so its stored length does not show.
    return PushPosition(state, UnitMath::Normalised(m_Direction));
}

// Pops an object handle, finds the object behind it and turns toward its world position. A value
// that is not a handle and a handle with no object both give false, but only the first is logged
// in this method.
int CUnit::ScriptTurnToObject(lua_State* state)
{
    if (!IsScriptManaged("TurnToObject"))
        return PushFalse(state);
    // The handle goes and a boolean comes, so the height before and after is the same, 1 and 1 for
    // a single argument.
    const int expected = lua_gettop(state);
    lua_Object* handle = nullptr;
    if (!PopObjectHandle(state, handle)) {
        LogPrintf("Units Error: bad parameters at function Unit::TurnToObject (TurnTo)\n");
        LogUnitName(this);
        return PushFalse(state);
    }
    Object* object = AttachedObject(handle, "TurnToObject", this);
    if (object == nullptr)
        return PushFalse(state);
    lua_pushboolean(state, TurnTo(WorldPosition(*object)));
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:TurnTo stack size error. \n", expected);
    return 1;
}

int CUnit::ScriptTurnToUnit(lua_State* state)
{
    if (!IsScriptManaged("c_TurnToUnit"))
        return PushFalse(state);
    const int expected = lua_gettop(state);
    CUnit* other = nullptr;
    if (!PopUnit(state, other)) {
        LogPrintf("Units Error: bad parameters at function Unit::TurnToUnit (TurnTo)\n");
        LogUnitName(this);
        return PushFalse(state);
    }
    // A unit no manager made stands nowhere.
    if (other->GetDummyObject() == nullptr)
        return PushFalse(state);
    // The target is the other unit's dummy object, which is dereferenced here; that is why a null
    // one has to be turned away first.
    lua_pushboolean(state, TurnTo(WorldPosition(*other->GetDummyObject())));
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:TurnToUnit stack size error. \n", expected);
    return 1;
}

int CUnit::ScriptTurnToPosition(lua_State* state)
{
    if (!IsScriptManaged("TurnToPosition"))
        return 0;
    const int expected = lua_gettop(state) - 3 + 1;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::TurnToPosition (GoTo)\n",
                   this))
        return 0;
    lua_pushboolean(state, TurnTo(point));
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:TurnToUnit stack size error. \n", expected);
    return 1;
}

int CUnit::ScriptTurnToPositionAtOnce(lua_State* state)
{
    if (!IsScriptManaged("TurnToPositionAtOnce"))
        return 0;
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 point;
    // Reads z, then y, then x, since the last argument is on top. The || stops at the first
    // failure, so a half-filled point is dropped and TurnToPositionAtOnce is not called.
    if (!TakeNumber(state, point.z,
                    "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(3) expected number(Z "
                    "position.)\n",
                    nullptr) ||
        !TakeNumber(state, point.y,
                    "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(2) expected number(Y "
                    "position.)\n",
                    nullptr) ||
        !TakeNumber(state, point.x,
                    "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(1) expected number(X "
                    "position.)\n",
                    nullptr))
        return 0;
    TurnToPositionAtOnce(point);
    CheckStackSize(state, "CUnit::TurnToPositionAtOnce", expected);
    return 0;
}

int CUnit::ScriptTurnToPathDirection(lua_State* state)
{
    if (!IsScriptManaged("TurnToPathDirection"))
        return PushFalse(state);
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 point;
    if (!TakePoint(state, point, "Units Error: bad parameters at function Unit::TurnToPathDirection (GoTo)\n",
                   this))
        return PushFalse(state);
    // The check runs before the boolean is pushed, so expected counts only the three coordinates
    // taken: 3 - 3 = 0. Moving it below the push would need expected to be one higher.
    CheckStackSize(state, "CUnit::TurnToPathDirection", expected);
    lua_pushboolean(state, TurnToPathDirection(point));
    return 1;
}

// The result is a number on success and false on failure. Lua raises an error when false is
// ordered against a number, so scripts have to test the result before using it as a distance.
int CUnit::ScriptGetDistanceToUnit(lua_State* state)
{
    if (!IsScriptManaged("GetDistanceToUnit"))
        return PushFalse(state);
    const int expected = lua_gettop(state);
    CUnit* other = nullptr;
    if (!PopUnit(state, other)) {
        LogPrintf("Units Error: bad parameters at function Unit::GetDistanceToUnit()\n");
        LogUnitName(this);
        return PushFalse(state);
    }
    lua_pushnumber(state, GetDistanceToUnit(*other));
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:GetDistanceToUnit stack size error. \n", expected);
    return 1;
}

int CUnit::ScriptGetDistanceToObject(lua_State* state)
{
    if (!IsScriptManaged("GetDistanceToObject"))
        return PushFalse(state);
    const int expected = lua_gettop(state);
    lua_Object* handle = nullptr;
    if (!PopObjectHandle(state, handle)) {
        LogPrintf("Units Error: bad parameters at function Unit::GetDistanceToObject()\n");
        LogUnitName(this);
        return PushFalse(state);
    }
    Object* object = AttachedObject(handle, "GetDistanceToObject", this);
    if (object == nullptr)
        return PushFalse(state);
    // Measured from m_Position to the object's world position, not from the unit's dummy object.
    lua_pushnumber(state, UnitMath::Distance(m_Position, WorldPosition(*object)));
    CheckStackSize(state, "CUnit::GetDistanceToObject", expected);
    return 1;
}

namespace {

// The object argument of Link and Unlink, whose lines name the method themselves.
Object* TakeLinkedObject(lua_State* state, const char* badParameters, const char* method, const CUnit* unit)
{
    lua_Object* handle = nullptr;
    if (!PopObjectHandle(state, handle)) {
        // Printed through %s so that a percent sign in the text is not read as a format.
        LogPrintf("%s", badParameters);
        LogUnitName(unit);
        return nullptr;
    }
    // A successful pop is not taken as proof of a handle: a null one gets its own line and stops
    // here, before AttachedObject is asked.
    if (handle == nullptr) {
        LogPrintf("CUnit::%s wrong argument passed\n", method);
        LogUnitName(unit);
        return nullptr;
    }
    return AttachedObject(handle, method, unit);
}

} // namespace

// Gives the script no result whether or not an object was found; Link runs only with a non-null
// one.
int CUnit::ScriptLink(lua_State* state)
{
    if (!IsScriptManaged("Link"))
        return 0;
    if (Object* object =
            TakeLinkedObject(state, "Units Error: bad parameters at function Unit::Link\n", "Link", this))
        Link(object);
    return 0;
}

int CUnit::ScriptUnlink(lua_State* state)
{
    if (!IsScriptManaged("Unlink"))
        return 0;
    if (Object* object =
            TakeLinkedObject(state, "Units Error: bad parameters at function Unit::UnLink\n", "Unlink", this))
        Unlink(object);
    return 0;
}

int CUnit::ScriptIsValidSurfacePosition(lua_State* state)
{
    if (!IsScriptManaged("IsValidSurfacePosition"))
        return PushFalse(state);
    const int expected = lua_gettop(state) - 3 + 1;
    float values[3] = {};
    if (!TakeNumbered(state, values, 3,
                      "Units Error: bad parameter(%d) at function Unit::IsValidSurfacePosition\n", this))
        return PushFalse(state);
    // Three numbers must be given, but only the first two take part in the test.
    lua_pushboolean(state, IsValidSurfacePosition(values[0], values[1]));
    CheckStackSize(state, "CUnit::IsValidSurfacePosition", expected);
    return 1;
}

int CUnit::ScriptGetRandomSurfacePosition(lua_State* state)
{
    if (!IsScriptManaged("GetRandomSurfacePosition"))
        return 0;
    // The one argument scripts have always passed is not used.
    if (lua_gettop(state) > 0 && !lua_isnil(state, -1)) {
        // A call with no argument, or with nil on top, skips this read. Any other value must read
        // as a number, or the call ends without a result.
        float unused = 0.0f;
        if (!TakeNumber(
                state, unused,
                "Units Error: bad parameter(1) at function Unit::GetRandomSurfacePosition expected number \n",
                this))
            return 0;
    }
    D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    // The point counts only when the call succeeds; otherwise the script gets nil and not the zero
    // point set above.
    if (!GetRandomSurfacePosition(point))
        return PushNil(state);
    return PushPosition(state, point);
}

int CUnit::ScriptGetRandomSurfacePositionEx(lua_State* state)
{
    if (!IsScriptManaged("GetRandomSurfacePositionEx"))
        return 0;
    // Five numbers go and one table comes: 5 - 5 + 1 = 1. The table takes one slot although it
    // holds three coordinates.
    const int expected = lua_gettop(state) - 5 + 1;
    float values[5] = {};
    if (!TakeNumbered(
            state, values, 5,
            "Units Error: bad parameter(%d) at function Unit::GetRandomSurfacePositionEx expected number \n",
            this))
        return 0;
    // The point comes first, then the fourth and fifth numbers. PushPosition's count is not
    // returned directly, since the stack check still has to run.
    PushPosition(state, GetRandomSurfacePositionEx(D3DXVECTOR3(values[0], values[1], values[2]), values[3],
                                                   values[4]));
    CheckStackSize(state, "CUnit::GetRandomSurfacePositionEx", expected);
    return 1;
}

int CUnit::ScriptIsInFOV(lua_State* state)
{
    if (!IsScriptManaged("IsInFOV"))
        return PushFalse(state);
    const int expected = lua_gettop(state);
    CUnit* other = nullptr;
    // The argument must be a unit. False therefore means either that IsInFOV said no or that the
    // call failed.
    if (!PopUnit(state, other)) {
        LogPrintf("Error at function CUnit::IsInfront bad parameter 1, expected unit.\n");
        LogUnitName(this);
        return PushFalse(state);
    }
    lua_pushboolean(state, IsInFOV(other));
    CheckStackSize(state, "CUnit::IsInfront", expected);
    return 1;
}

int CUnit::ScriptGetRandomSurfacePositionCollection(lua_State* state)
{
    if (!IsScriptManaged("GetRandomSurfacePositionCollection"))
        return 0;
    // The name is replaced by the position table, so the height stays the same.
    const int expected = lua_gettop(state);
    std::string name;
    if (!TakeString(
            state, name,
            "Error at function CUnit::GetRandomSurfacePositionCollection bad parameter 1, expected string.\n",
            this))
        return 0;
    PushPosition(state, GetRandomSurfacePositionCollection(name));
    CheckStackSize(state, "CUnit::GetRandomSurfacePositionCollection", expected);
    return 1;
}

int CUnit::ScriptSetUserAngles(lua_State* state)
{
    if (!IsScriptManaged("SetUserAngles"))
        return 0;
    const int expected = lua_gettop(state) - 3;
    D3DXVECTOR3 degrees;
    // TakePoint serves here only as a reader of three numbers; they are angles, passed on below as
    // x, y, z in the script's order.
    if (!TakePoint(state, degrees, "Units Error: bad parameters at function Unit::SetUserAngles\n", this))
        return 0;
    SetUserAngles(degrees.x, degrees.y, degrees.z);
    CheckStackSize(state, "CUnit::SetUserAngles", expected);
    return 0;
}

int CUnit::ScriptSetPositionFromObject(lua_State* state)
{
    if (!IsScriptManaged("SetPositionFromObject"))
        return 0;
    // One handle goes and nothing comes back, so a single argument leaves an empty stack: 1 - 1 =
    // 0.
    const int expected = lua_gettop(state) - 1;
    lua_Object* handle = nullptr;
    if (!PopObjectHandle(state, handle)) {
        LogPrintf("Units Error: bad parameters at function Unit::SetPositionFromObject\n");
        LogUnitName(this);
        return 0;
    }
    Object* object = AttachedObject(handle, "SetPositionFromObject", this);
    // The object is dereferenced below, so a null one has to stop the call here.
    if (object == nullptr)
        return 0;
    SetPositionFromObject(*object);
    CheckStackSize(state, "lua_Object::SetPositionFromObject", expected);
    return 0;
}
