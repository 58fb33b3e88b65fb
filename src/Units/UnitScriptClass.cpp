// The script class "Unit": its method table, and the settings and queries that are one
// row of data each. The other methods live in UnitScript*.cpp by group.
#include "Units/Unit.h"

#include "Units/LuaStack.h"
#include "Units/UnitScriptArguments.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"

const char CUnit::className[] = "Unit";

// A setting of one argument: `error` is its bad-argument line (the unit-name line follows),
// `check` the name of its stack check, null where it has none.
struct CUnit::ScriptNumberSetting {
    // Used only for the log line of an unmanaged unit. The name that scripts call comes from the
    // entry in `methods`, so renaming a method means changing both.
    const char* method;
    // Logged through "%s", so a percent sign in it is printed as it stands. It has to bring its
    // own newline, because the unit-name line follows directly.
    const char* error;
    const char* check;
    // A plain function pointer, so the lambdas in the rows may capture nothing; whatever they need
    // has to come in through the parameters.
    void (*apply)(CUnit& unit, float value);
};

// Same shape as the number setting, but a type of its own: the parameter type of `apply` has to
// match what the template for these rows reads, here a bool from TakeBoolean.
struct CUnit::ScriptBooleanSetting {
    const char* method;
    const char* error;
    const char* check;
    void (*apply)(CUnit& unit, bool value);
};

struct CUnit::ScriptStringSetting {
    const char* method;
    const char* error;
    const char* check;
    // `state` arrives with the text already popped. `value` refers to a local of ScriptSetString
    // that dies when the call returns, so a setter that keeps the text needs its own copy.
    void (*apply)(CUnit& unit, lua_State* state, const std::string& value);
};

// A query without arguments and with one result.
struct CUnit::ScriptQuery {
    const char* method;
    const char* check;
    // Has to leave exactly one value on the stack, whatever the unit's state, because
    // ScriptQueryValue reports one result to Lua without looking.
    void (*push)(lua_State* state, CUnit& unit);
};

// The gate of the four templates below. They call it before touching the stack, so for an
// unmanaged unit the arguments stay where they are, nothing is applied and no result is returned.
// In a script, `local r = unit:GetRadius()` then leaves r nil, which is how a query on such a unit
// differs from one that returns 0.
bool CUnit::IsScriptManaged(const char* method) const
{
    if (m_pManager != nullptr)
        return true;
    LogPrintf("Units Error: unit is not managed at function Unit::%s\n", method);
    return false;
}

// The row is a template argument, so each row yields a member function of its own with the plain
// int(lua_State*) form that the method table takes, and no lookup by name is needed at run time.
// This works because the rows are constexpr objects at namespace scope, whose addresses are
// compile-time constants. A new setting therefore needs a row and an entry in `methods`.
template <const CUnit::ScriptNumberSetting* setting> int CUnit::ScriptSetNumber(lua_State* state)
{
    if (!IsScriptManaged(setting->method))
        return 0;
    // Measured before the read, because TakeNumber pops the argument. With 2 values on the stack
    // now, 1 must be left once the setting has been applied.
    const int expected = lua_gettop(state) - 1;
    float value = 0.0f;
    // A refused argument returns before `apply`, so the unit keeps its old setting. The stack
    // check is passed over as well: the bad argument has not been removed, and the count would be
    // one above `expected`.
    if (!UnitScript::TakeNumber(state, value, setting->error, this))
        return 0;
    setting->apply(*this, value);
    // Runs after `apply` so that the comparison also covers whatever the setter itself did to the
    // stack. A row with a null name goes without it.
    if (setting->check != nullptr)
        CheckStackSize(state, setting->check, expected);
    // No results in the success case either. Script code can't tell a setting that was applied
    // from one that was refused; the difference shows in the log.
    return 0;
}

// Takes the same steps in the same order as ScriptSetNumber; the read and the row type are what
// differ. A change to the sequence of gate, count, read, apply and check belongs in all three
// setters.
template <const CUnit::ScriptBooleanSetting* setting> int CUnit::ScriptSetBoolean(lua_State* state)
{
    if (!IsScriptManaged(setting->method))
        return 0;
    const int expected = lua_gettop(state) - 1;
    bool value = false;
    if (!UnitScript::TakeBoolean(state, value, setting->error, this))
        return 0;
    setting->apply(*this, value);
    if (setting->check != nullptr)
        CheckStackSize(state, setting->check, expected);
    return 0;
}

template <const CUnit::ScriptStringSetting* setting> int CUnit::ScriptSetString(lua_State* state)
{
    if (!IsScriptManaged(setting->method))
        return 0;
    const int expected = lua_gettop(state) - 1;
    // A copy owned by this call. The Lua string is popped before `apply` runs, and from then on
    // Lua may collect it, so a pointer into it could not be handed to the setter.
    std::string value;
    if (!UnitScript::TakeString(state, value, setting->error, this))
        return 0;
    // The setter gets the live state, with the argument already gone. If it pushes a value and
    // leaves it there, the count no longer equals `expected`.
    setting->apply(*this, state, value);
    if (setting->check != nullptr)
        CheckStackSize(state, setting->check, expected);
    return 0;
}

// Reads no arguments. If a script passes some anyway, they stay below the result and do no harm,
// since Lua takes the results of a C function from the top of the stack.
template <const CUnit::ScriptQuery* query> int CUnit::ScriptQueryValue(lua_State* state)
{
    if (!IsScriptManaged(query->method))
        return 0;
    // One more than now, for the result: with 1 value on the stack before the push, 2 are expected
    // after it.
    const int expected = lua_gettop(state) + 1;
    query->push(state, *this);
    if (query->check != nullptr)
        CheckStackSize(state, query->check, expected);
    // Tells Lua that the topmost value is the result; returning 0 here would drop the pushed value
    // and give the script nil.
    return 1;
}

namespace {

using NumberSetting = CUnit::ScriptNumberSetting;
using BooleanSetting = CUnit::ScriptBooleanSetting;
using StringSetting = CUnit::ScriptStringSetting;
using Query = CUnit::ScriptQuery;

// Widens the float to Lua's number type, which is a double by default. A speed of 0.1f then
// reaches the script as about 0.100000001, so scripts should not compare such results with ==
// against decimal literals.
void PushNumber(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}

// The length is passed along, so a text with a zero byte inside arrives whole. Lua makes its own
// copy during the call, and `text` need not live any longer than that.
void PushText(lua_State* state, const std::string& text)
{
    lua_pushlstring(state, text.data(), text.size());
}

// Lets the name queries work for a unit whose object is null: the script gets an empty text, still
// a string, so joining it to another text with .. raises no error as nil would.
const std::string& ObjectName(Object* object)
{
    // Static because the function returns a reference; a local string would be destroyed before
    // the caller could read it.
    static const std::string none;
    return object != nullptr ? object->GetName() : none;
}

// --- numbers ------------------------------------------------------------------------------
constexpr NumberSetting kSetSpeed{"SetSpeed", "Units Error: bad parameters at function Unit::SetSpeed \n",
                                  nullptr, [](CUnit& unit, float value) { unit.SetSpeed(value); }};
// Scripts speak in degrees, the unit in radians: 180 is stored as about 3.1416. The
// GetRotationSpeed row converts back, so the two must change together. After the round trip
// through float a script may read a value slightly off the one it set.
constexpr NumberSetting kSetRotationSpeed{
    "SetRotationSpeed", "Units Error: bad parameters at function Unit::SetRotationSpeed \n", nullptr,
    [](CUnit& unit, float value) { unit.SetRotationSpeed(value * UnitMath::kRadiansPerDegree); }};
// The one number row that tests the range of its value. -0.5 is logged and the old speed stays,
// while 0 is accepted. The argument has been popped by then in both cases, so the stack ends up
// the same.
constexpr NumberSetting kSetZPosChangeSpeed{
    "SetZPosChangeSpeed",
    "Units Error: bad parameter(1) at function Unit::SetZPosChangeSpeed expected number \n", nullptr,
    [](CUnit& unit, float value) {
        if (value < 0.0f)
            LogPrintf("Units Error: Unable to set ZPosChangeSpeed as negative value. \n");
        else
            unit.SetZPosChangeSpeed(value);
    }};
constexpr NumberSetting kSetRadius{"SetRadius", "Units Error: bad parameters at function Unit::SetRadius \n",
                                   nullptr, [](CUnit& unit, float value) { unit.SetRadius(value); }};
// This row and the ones after it for speeds and distances each pass on a single value and compare
// it with none of the others. At this level a script may set minimum and maximum in either order;
// a rule that ties them together has to live in CUnit.
constexpr NumberSetting kSetMaxSpeed{
    "SetMaxSpeed", "Units Error: bad parameter(1) at function Unit::SetMaxSpeed expected number \n",
    "CUnit::SetMaxSpeed", [](CUnit& unit, float value) { unit.SetMaxSpeed(value); }};
constexpr NumberSetting kSetMinSpeed{
    "SetMinSpeed", "Units Error: bad parameter(1) at function Unit::SetMinSpeed expected number \n",
    "CUnit::SetMinSpeed", [](CUnit& unit, float value) { unit.SetMinSpeed(value); }};
constexpr NumberSetting kSetAccelerationDist{
    "SetAccelerationDist",
    "Units Error: bad parameter(1) at function Unit::SetAccelerationDist expected number \n",
    "CUnit::SetAccelerationDist", [](CUnit& unit, float value) { unit.SetAccelerationDist(value); }};
constexpr NumberSetting kSetDecelerationDist{
    "SetDecelerationDist",
    "Units Error: bad parameter(1) at function Unit::SetDecelerationDist expected number \n",
    "CUnit::SetDecelerationDist", [](CUnit& unit, float value) { unit.SetDecelerationDist(value); }};
constexpr NumberSetting kSetDestSpeed{
    "SetDestSpeed", "Units Error: bad parameter(1) at function Unit::SetDestSpeed expected number. \n",
    "CUnit::SetDestSpeed", [](CUnit& unit, float value) { unit.SetDestSpeed(value); }};
// The value goes to the unit as given, without the degree conversion that the SetRotationSpeed row
// makes. The same holds for the minimum below.
constexpr NumberSetting kSetMaxRotSpeed{
    "SetMaxRotSpeed", "Units Error: bad parameter(1) at function Unit::SetMaxRotSpeed expected number \n",
    "CUnit::SetMaxRotSpeed", [](CUnit& unit, float value) { unit.SetMaxRotSpeed(value); }};
constexpr NumberSetting kSetMinRotSpeed{
    "SetMinRotSpeed", "Units Error: bad parameter(1) at function Unit::SetMinRotSpeed expected number \n",
    "CUnit::SetMinRotSpeed", [](CUnit& unit, float value) { unit.SetMinRotSpeed(value); }};
constexpr NumberSetting kSetRotAccelerationDist{
    "SetRotAccelerationDist",
    "Units Error: bad parameter(1) at function Unit::SetRotAccelerationDist expected number \n",
    "CUnit::SetRotAccelerationDist", [](CUnit& unit, float value) { unit.SetRotAccelerationDist(value); }};
constexpr NumberSetting kSetRotDecelerationDist{
    "SetRotDecelerationDist",
    "Units Error: bad parameter(1) at function Unit::SetRotDecelerationDist expected number \n",
    "CUnit::SetRotDecelerationDist", [](CUnit& unit, float value) { unit.SetRotDecelerationDist(value); }};
constexpr NumberSetting kSetBoundingBoxScale{
    "SetBoundingBoxScale",
    "Units Error: bad parameter(1) at function Unit::SetBoundingBoxScale expected number \n",
    "CUnit::SetBoundingBoxScale", [](CUnit& unit, float value) { unit.SetBoundingBoxScale(value); }};
constexpr NumberSetting kSetFOV{"SetFOV",
                                "Error at function CUnit::SetFOV bad parameter 1, expected number.\n",
                                "CUnit::SetFOV", [](CUnit& unit, float value) { unit.SetFov(value); }};
constexpr NumberSetting kSetScale{"SetScale",
                                  "Error at function CUnit::SetScale bad parameter 1, expected float.\n",
                                  "CUnit::SetScale", [](CUnit& unit, float value) { unit.SetScale(value); }};
// The first argument of SetUserAngle picks the axis: 0 for X, 1 for Y, 2 for Z. The three rows
// share this one setter and differ in that index, so a row copied for another axis must have it
// changed along with the names.
constexpr NumberSetting kSetUserAngleX{
    "SetUserAngleX", "Units Error: bad parameters at function Unit::SetUserAngleX \n", "CUnit::SetUserAngleX",
    [](CUnit& unit, float value) { unit.SetUserAngle(0, value); }};
constexpr NumberSetting kSetUserAngleY{
    "SetUserAngleY", "Units Error: bad parameters at function Unit::SetUserAngleY \n", "CUnit::SetUserAngleY",
    [](CUnit& unit, float value) { unit.SetUserAngle(1, value); }};
constexpr NumberSetting kSetUserAngleZ{
    "SetUserAngleZ", "Units Error: bad parameters at function Unit::SetUserAngleZ \n", "CUnit::SetUserAngleZ",
    [](CUnit& unit, float value) { unit.SetUserAngle(2, value); }};
// A command rather than a setting, yet it fits the number row because it has the same form: one
// number in, no result out.
constexpr NumberSetting kTurnByAngle{
    "TurnByAngle", "Error at function CUnit::TurnByAngle bad parameter 1, expected float.\n",
    "CUnit::TurnByAngle", [](CUnit& unit, float value) { unit.TurnByAngle(value); }};

// --- booleans -----------------------------------------------------------------------------
constexpr BooleanSetting kSetUseSmoothRotation{
    "SetUseSmoothRotation",
    "Error at function CUnit::SetUseSmoothRotation bad parameter 1, expected boolean.\n",
    "CUnit::SetUseSmoothRotation", [](CUnit& unit, bool value) { unit.SetUseSmoothRotation(value); }};
constexpr BooleanSetting kSetGetPositionFromSurface{
    "SetGetPositionFromSurface", "Units Error: bad parameters at function Unit::SetGetPositionFromSurface \n",
    nullptr, [](CUnit& unit, bool value) { unit.SetGetPositionFromSurface(value); }};
constexpr BooleanSetting kSetAllowPriorityWhileResolving{
    "SetAllowPriorityWhileResolving",
    "Units Error: bad parameters at function Unit::SetAllowPriorityWhileResolving \n", nullptr,
    [](CUnit& unit, bool value) { unit.SetAllowPriorityWhileResolving(value); }};
constexpr BooleanSetting kOutputDebugInfo{
    "OutputDebugInfo", "Units Error: bad parameter(1) at function Unit::OutputDebugInfo expected boolean \n",
    nullptr, [](CUnit& unit, bool value) { unit.SetDebugOutput(value); }};
constexpr BooleanSetting kAllowAvoidingCollisions{
    "AllowAvoidingCollisions",
    "Units Error: bad parameter(1) at function Unit::AllowAvoidingCollisions expected boolean \n", nullptr,
    [](CUnit& unit, bool value) { unit.SetAllowAvoidingCollisions(value); }};
constexpr BooleanSetting kSetVisible{
    "SetVisible", "Units Error: bad parameter(1) at function Unit::SetVisible expected boolean \n", nullptr,
    [](CUnit& unit, bool value) { unit.SetVisible(value); }};
// Only passes the flag on. Unlike the row for rotation below, switching it off adjusts no speed
// here.
constexpr BooleanSetting kSetUseAcceleration{
    "SetUseAcceleration",
    "Units Error: bad parameter(1) at function Unit::SetUseAcceleration expected boolean \n",
    "CUnit::SetUseAcceleration", [](CUnit& unit, bool value) { unit.SetUseAcceleration(value); }};
// More than a plain setter: what happens depends on the flag's old value as well as the new one.
// Only the step from true to false touches the rotation speed. With a top rate of 3, that step
// leaves the unit at a rotation speed of 3, whatever SetRotationSpeed had set earlier. Going from
// false to false, or to true, leaves the speed as it was.
constexpr BooleanSetting kSetUseRotAcceleration{
    "SetUseRotAcceleration",
    "Units Error: bad parameter(1) at function Unit::SetUseRotAcceleration expected boolean \n",
    "CUnit::SetUseRotAcceleration", [](CUnit& unit, bool value) {
        // Leaving the profile, the unit turns at the profile's top rate.
        if (unit.GetUseRotAcceleration() && !value)
            unit.SetRotationSpeed(unit.GetMaxRotSpeed());
        // Has to come last: the test above needs the flag's old value, and after this line a
        // switch-off could no longer be told from a flag that was already off.
        unit.SetUseRotAcceleration(value);
    }};
constexpr BooleanSetting kPushLowerPriorityFromPath{
    "PushLowerPriorityFromPath",
    "Units Error: bad parameter(1) at function Unit::PushLowerPriorityFromPath expected boolean \n",
    "CUnit::PushLowerPriorityFromPath",
    [](CUnit& unit, bool value) { unit.SetPushLowerPriorityFromPath(value); }};
constexpr BooleanSetting kSetUsageFrustumCulling{
    "SetUsageFrustumCulling",
    "Units Error: bad parameter(1) at function Unit::SetUsageFrustumCulling expected boolean \n",
    "CUnit::SetUsageFrustumCulling", [](CUnit& unit, bool value) { unit.SetUsageFrustumCulling(value); }};
constexpr BooleanSetting kSetPathLoop{
    "SetPathLoop", "Error at function CUnit::SetPathLoop bad parameter 1 expected boolean.\n",
    "CUnit::SetPathLoop", [](CUnit& unit, bool value) { unit.SetPathLoop(value); }};
// The script name is spelled differently from the C++ setter it leads to. Scripts find the method
// by the string in `methods`, so that spelling has to stay for them to keep working.
constexpr BooleanSetting kEnableCollisionExtarnalAnimation{
    "EnableCollisionExtarnalAnimation",
    "Error at function CUnit::EnableCollisionExtarnalAnimation bad parameter 1, expected boolean.\n",
    "CUnit::EnableCollisionExtarnalAnimation",
    [](CUnit& unit, bool value) { unit.EnableCollisionExternalAnimation(value); }};
constexpr BooleanSetting kSetUseSmoothPath{
    "SetUseSmoothPath", "Error at function CUnit::SetUseSmoothPath bad parameter 1, expected boolean.\n",
    "CUnit::SetUseSmoothPath", [](CUnit& unit, bool value) { unit.SetUseSmoothPath(value); }};
constexpr BooleanSetting kSetUseAnimationSet{
    "SetUseAnimationSet", "Error at function CUnit::SetUseAnimationSet bad parameter 1, expected boolean.\n",
    "CUnit::SetUseAnimationSet", [](CUnit& unit, bool value) { unit.SetUseAnimationSet(value); }};
constexpr BooleanSetting kSetAnimationSetLoop{
    "SetAnimationSetLoop",
    "Error at function CUnit::SetAnimationSetLoop bad parameter 1, expected boolean.\n",
    "CUnit::SetAnimationSetLoop", [](CUnit& unit, bool value) { unit.SetAnimationSetLoop(value); }};

// --- texts --------------------------------------------------------------------------------
constexpr StringSetting kAddDebugString{
    "AddDebugString", "Error at function CUnit::AddDebugString bad parameter 1, expected string.\n",
    "CUnit::AddDebugString",
    [](CUnit& unit, lua_State*, const std::string& value) { unit.AddDebugString(value); }};
// The type is chosen by a text, and this row checks only that the argument is a string. Which
// words are valid is decided in CUnit::SetAccelerationType.
constexpr StringSetting kSetAccelerationType{
    "SetAccelerationType",
    "Units Error: bad parameter(1) at function Unit::SetAccelerationType expected string. \n",
    "CUnit::SetAccelerationType",
    [](CUnit& unit, lua_State*, const std::string& value) { unit.SetAccelerationType(value); }};
constexpr StringSetting kSetCustomPath{
    "SetCustomPath", "Error at function CUnit::SetCustomPath bad parameter 1, expected string.\n",
    "CUnit::SetCustomPath",
    [](CUnit& unit, lua_State*, const std::string& value) { unit.SetCustomPath(value); }};
constexpr StringSetting kAddAnimationToSet{
    "AddAnimationToSet", "Error at function CUnit::AddAnimationToSet bad parameter 1, expected string.\n",
    "CUnit::AddAnimationToSet",
    [](CUnit& unit, lua_State*, const std::string& value) { unit.AddAnimationToSet(value); }};
// The one text row that uses the Lua state; the others leave that parameter unnamed. The name has
// been popped before this runs, so on top of the stack lies whatever was below it.
constexpr StringSetting kAddCoroutine{
    "AddCoroutine", "Error at function CUnit::AddCoroutine bad parameter 1, expected string.\n",
    "CUnit::AddCoroutine",
    [](CUnit& unit, lua_State* state, const std::string& value) { unit.AddCoroutine(state, value); }};

// --- queries ------------------------------------------------------------------------------
constexpr Query kGetName{"GetName", nullptr,
                         [](lua_State* state, CUnit& unit) { PushText(state, unit.GetName()); }};
// Pushed as a Lua boolean, not as a number. That matters to scripts, because in Lua the number 0
// counts as true in a condition.
constexpr Query kOnPosition{"OnPosition", nullptr,
                            [](lua_State* state, CUnit& unit) { lua_pushboolean(state, unit.OnPosition()); }};
constexpr Query kGetSpeed{"GetSpeed", nullptr,
                          [](lua_State* state, CUnit& unit) { PushNumber(state, unit.GetSpeed()); }};
// The reverse of the SetRotationSpeed row: about 1.5708 in the unit is 90 for the script. A speed
// that the unit took over from its top rate when rotation acceleration was switched off passes
// through the same factor.
constexpr Query kGetRotationSpeed{"GetRotationSpeed", nullptr, [](lua_State* state, CUnit& unit) {
                                      PushNumber(state,
                                                 unit.GetRotationSpeed() * UnitMath::kDegreesPerRadian);
                                  }};
constexpr Query kGetZPosChangeSpeed{"GetZPosChangeSpeed", nullptr, [](lua_State* state, CUnit& unit) {
                                        PushNumber(state, unit.GetZPosChangeSpeed());
                                    }};
constexpr Query kGetRadius{"GetRadius", nullptr,
                           [](lua_State* state, CUnit& unit) { PushNumber(state, unit.GetRadius()); }};
constexpr Query kLyingInFrustum{"LyingInFrustum", "CUnit::LyingInFrustum", [](lua_State* state, CUnit& unit) {
                                    lua_pushboolean(state, unit.LyingInFrustum());
                                }};
constexpr Query kGetPathLength{"GetPathLength", "CUnit::GetPathLength", [](lua_State* state, CUnit& unit) {
                                   PushNumber(state, unit.GetPathLength());
                               }};
// The result is a single number, the unit's path position, and not a point with x, y and z.
constexpr Query kGetPositionOnPath{
    "GetPositionOnPath", "CUnit::GetPositionOnPath",
    [](lua_State* state, CUnit& unit) { PushNumber(state, unit.GetPathPosition()); }};
// ObjectName returns a reference, which is enough here: PushText has Lua copy the characters
// before the lambda ends.
constexpr Query kGetGeomObjectName{
    "GetGeomObjectName", "CUnit::GetGeomObjectName",
    [](lua_State* state, CUnit& unit) { PushText(state, ObjectName(unit.GetMeshObject())); }};
// Same route as the row above, with the dummy object in place of the mesh object. Either can be
// null without the script getting nil.
constexpr Query kGetRootDummyName{
    "GetRootDummyName", "CUnit::GetRootDummyName",
    [](lua_State* state, CUnit& unit) { PushText(state, ObjectName(unit.GetDummyObject())); }};
constexpr Query kGetScale{"GetScale", nullptr,
                          [](lua_State* state, CUnit& unit) { PushNumber(state, unit.GetScale()); }};
// The count passes through float to share PushNumber. Whole numbers up to 16777216 survive that
// exactly, far beyond any likely size of a set.
constexpr Query kGetNumAnimationsInSet{
    "GetNumAnimationsInSet", "CUnit::GetNumAnimationsInSet", [](lua_State* state, CUnit& unit) {
        PushNumber(state, static_cast<float>(unit.GetNumAnimationsInSet()));
    }};
constexpr Query kGetCurrentSetAnimation{
    "GetCurrentSetAnimation", "CUnit::GetCurrentSetAnimation",
    [](lua_State* state, CUnit& unit) { PushText(state, unit.GetCurrentSetAnimation()); }};
// The state is a C string, so lua_pushstring reads it up to its terminating zero. For a null
// pointer it would push nil, which is still one value, so the result count of ScriptQueryValue
// holds either way.
constexpr Query kGetUnitState{"GetUnitState", "CUnit::GetUnitState", [](lua_State* state, CUnit& unit) {
                                  lua_pushstring(state, unit.GetUnitState());
                              }};
constexpr Query kWasCollisionDetected{
    "WasCollisionDetected", "CUnit::WasCollisiontDetected",
    [](lua_State* state, CUnit& unit) { lua_pushboolean(state, unit.GetCollisionDetected()); }};
// Reads the same CUnit::GetSpeed as the GetSpeed row, so scripts get the same number under both
// names. A change in what GetSpeed returns shows up in both; to make them differ, this row needs
// another source.
constexpr Query kGetCurrentMoveSpeed{"GetCurrentMoveSpeed", nullptr, [](lua_State* state, CUnit& unit) {
                                         PushNumber(state, unit.GetSpeed());
                                     }};

} // namespace

// The order is the script interface.
const LuaBinding<CUnit>::MethodEntry CUnit::methods[] = {
    {"SetPosition", &CUnit::ScriptSetPosition},
    {"ForceSetPosition", &CUnit::ScriptForceSetPosition},
    {"SetRandomPosition", &CUnit::ScriptSetRandomPosition},
    {"GetPosition", &CUnit::ScriptGetPosition},
    {"GetDirection", &CUnit::ScriptGetDirection},
    {"GetName", &CUnit::ScriptQueryValue<&kGetName>},
    {"AddSkeletalAnimation", &CUnit::ScriptAddSkeletalAnimation},
    {"AddMeshAnimation", &CUnit::ScriptAddMeshAnimation},
    {"AddMatrixAnimation", &CUnit::ScriptAddMatrixAnimation},
    {"StartUnblockedAnimation", &CUnit::ScriptStartUnblockedAnimation},
    {"StartUnblockedAnimationBlending", &CUnit::ScriptStartUnblockedAnimationBlending},
    {"GetAnimationLength", &CUnit::ScriptGetAnimationLength},
    {"StopAnimation", &CUnit::ScriptStopAnimation},
    {"IsAnimationStarted", &CUnit::ScriptIsAnimationStarted},
    {"BuildPath", &CUnit::ScriptBuildPath},
    {"FollowPath", &CUnit::ScriptFollowPath},
    {"FollowRoundPath", &CUnit::ScriptFollowRoundPath},
    {"FollowRoundPathPos", &CUnit::ScriptFollowRoundPathPos},
    {"MoveTo", &CUnit::ScriptMoveTo},
    {"Move", &CUnit::ScriptMove},
    {"OnPosition", &CUnit::ScriptQueryValue<&kOnPosition>},
    {"TurnToObject", &CUnit::ScriptTurnToObject},
    {"c_TurnToUnit", &CUnit::ScriptTurnToUnit},
    {"TurnToPosition", &CUnit::ScriptTurnToPosition},
    {"TurnToPositionAtOnce", &CUnit::ScriptTurnToPositionAtOnce},
    {"TurnToPathDirection", &CUnit::ScriptTurnToPathDirection},
    {"GetDistanceToUnit", &CUnit::ScriptGetDistanceToUnit},
    {"GetDistanceToObject", &CUnit::ScriptGetDistanceToObject},
    {"Link", &CUnit::ScriptLink},
    {"Unlink", &CUnit::ScriptUnlink},
    {"SetSpeed", &CUnit::ScriptSetNumber<&kSetSpeed>},
    {"GetSpeed", &CUnit::ScriptQueryValue<&kGetSpeed>},
    {"SetUseSmoothRotation", &CUnit::ScriptSetBoolean<&kSetUseSmoothRotation>},
    {"SetRotationSpeed", &CUnit::ScriptSetNumber<&kSetRotationSpeed>},
    {"GetRotationSpeed", &CUnit::ScriptQueryValue<&kGetRotationSpeed>},
    {"SetZPosChangeSpeed", &CUnit::ScriptSetNumber<&kSetZPosChangeSpeed>},
    {"GetZPosChangeSpeed", &CUnit::ScriptQueryValue<&kGetZPosChangeSpeed>},
    {"GetRadius", &CUnit::ScriptQueryValue<&kGetRadius>},
    {"SetRadius", &CUnit::ScriptSetNumber<&kSetRadius>},
    {"SetGetPositionFromSurface", &CUnit::ScriptSetBoolean<&kSetGetPositionFromSurface>},
    {"SetAllowPriorityWhileResolving", &CUnit::ScriptSetBoolean<&kSetAllowPriorityWhileResolving>},
    {"SetAnimationSpeed", &CUnit::ScriptSetAnimationSpeed},
    {"OutputDebugInfo", &CUnit::ScriptSetBoolean<&kOutputDebugInfo>},
    {"AddDebugString", &CUnit::ScriptSetString<&kAddDebugString>},
    {"AllowAvoidingCollisions", &CUnit::ScriptSetBoolean<&kAllowAvoidingCollisions>},
    {"SetVisible", &CUnit::ScriptSetBoolean<&kSetVisible>},
    {"SetMaxSpeed", &CUnit::ScriptSetNumber<&kSetMaxSpeed>},
    {"SetMinSpeed", &CUnit::ScriptSetNumber<&kSetMinSpeed>},
    {"SetAccelerationDist", &CUnit::ScriptSetNumber<&kSetAccelerationDist>},
    {"SetDecelerationDist", &CUnit::ScriptSetNumber<&kSetDecelerationDist>},
    {"SetUseAcceleration", &CUnit::ScriptSetBoolean<&kSetUseAcceleration>},
    {"SetAccelerationType", &CUnit::ScriptSetString<&kSetAccelerationType>},
    {"SetDestSpeed", &CUnit::ScriptSetNumber<&kSetDestSpeed>},
    {"SetMaxRotSpeed", &CUnit::ScriptSetNumber<&kSetMaxRotSpeed>},
    {"SetMinRotSpeed", &CUnit::ScriptSetNumber<&kSetMinRotSpeed>},
    {"SetRotAccelerationDist", &CUnit::ScriptSetNumber<&kSetRotAccelerationDist>},
    {"SetRotDecelerationDist", &CUnit::ScriptSetNumber<&kSetRotDecelerationDist>},
    {"SetUseRotAcceleration", &CUnit::ScriptSetBoolean<&kSetUseRotAcceleration>},
    {"IsValidSurfacePosition", &CUnit::ScriptIsValidSurfacePosition},
    {"PushLowerPriorityFromPath", &CUnit::ScriptSetBoolean<&kPushLowerPriorityFromPath>},
    {"SetUsageFrustumCulling", &CUnit::ScriptSetBoolean<&kSetUsageFrustumCulling>},
    {"LyingInFrustum", &CUnit::ScriptQueryValue<&kLyingInFrustum>},
    {"SetBoundingBoxScale", &CUnit::ScriptSetNumber<&kSetBoundingBoxScale>},
    {"GetRandomSurfacePosition", &CUnit::ScriptGetRandomSurfacePosition},
    {"GetRandomSurfacePositionEx", &CUnit::ScriptGetRandomSurfacePositionEx},
    {"GetPathLength", &CUnit::ScriptQueryValue<&kGetPathLength>},
    {"GetPositionOnPath", &CUnit::ScriptQueryValue<&kGetPositionOnPath>},
    {"SetPositionOnPath", &CUnit::ScriptSetPositionOnPath},
    {"SetCustomPath", &CUnit::ScriptSetString<&kSetCustomPath>},
    {"SetPathLoop", &CUnit::ScriptSetBoolean<&kSetPathLoop>},
    {"BuildIntermediatePath", &CUnit::ScriptBuildIntermediatePath},
    {"AddSpeedDependentAnimation", &CUnit::ScriptAddSpeedDependentAnimation},
    {"GetNearestUnit", &CUnit::ScriptGetNearestUnit},
    {"IsInFOV", &CUnit::ScriptIsInFOV},
    {"SetFOV", &CUnit::ScriptSetNumber<&kSetFOV>},
    {"GetGeomObjectName", &CUnit::ScriptQueryValue<&kGetGeomObjectName>},
    {"GetRootDummyName", &CUnit::ScriptQueryValue<&kGetRootDummyName>},
    {"SetVariable", &CUnit::ScriptSetVariable},
    {"GetVariable", &CUnit::ScriptGetVariable},
    {"SetCollisionExternalAnimation", &CUnit::ScriptSetCollisionExternalAnimation},
    {"EnableCollisionExtarnalAnimation", &CUnit::ScriptSetBoolean<&kEnableCollisionExtarnalAnimation>},
    {"GetRandomSurfacePositionCollection", &CUnit::ScriptGetRandomSurfacePositionCollection},
    {"SetUseSmoothPath", &CUnit::ScriptSetBoolean<&kSetUseSmoothPath>},
    {"SetScale", &CUnit::ScriptSetNumber<&kSetScale>},
    {"GetScale", &CUnit::ScriptQueryValue<&kGetScale>},
    {"SetUseAnimationSet", &CUnit::ScriptSetBoolean<&kSetUseAnimationSet>},
    {"AddAnimationToSet", &CUnit::ScriptSetString<&kAddAnimationToSet>},
    {"ClearAnimationSet", &CUnit::ScriptClearAnimationSet},
    {"AddSetAnimationParameters", &CUnit::ScriptAddSetAnimationParameters},
    {"GetAnimationSpeed", &CUnit::ScriptGetAnimationSpeed},
    {"SetAnimationSetLoop", &CUnit::ScriptSetBoolean<&kSetAnimationSetLoop>},
    {"GetNumAnimationsInSet", &CUnit::ScriptQueryValue<&kGetNumAnimationsInSet>},
    {"GetNumAnimationsInSetName", &CUnit::ScriptGetNumAnimationsInSetName},
    {"GetCurrentSetAnimation", &CUnit::ScriptQueryValue<&kGetCurrentSetAnimation>},
    {"AddCoroutine", &CUnit::ScriptSetString<&kAddCoroutine>},
    {"GetUnitState", &CUnit::ScriptQueryValue<&kGetUnitState>},
    {"WasCollisionDetected", &CUnit::ScriptQueryValue<&kWasCollisionDetected>},
    {"SetUserAngles", &CUnit::ScriptSetUserAngles},
    {"SetUserAngleX", &CUnit::ScriptSetNumber<&kSetUserAngleX>},
    {"SetUserAngleY", &CUnit::ScriptSetNumber<&kSetUserAngleY>},
    {"SetUserAngleZ", &CUnit::ScriptSetNumber<&kSetUserAngleZ>},
    {"GetCurrentMoveSpeed", &CUnit::ScriptQueryValue<&kGetCurrentMoveSpeed>},
    {"TurnByAngle", &CUnit::ScriptSetNumber<&kTurnByAngle>},
    {"SetPositionFromObject", &CUnit::ScriptSetPositionFromObject},
    {nullptr, nullptr},
};
