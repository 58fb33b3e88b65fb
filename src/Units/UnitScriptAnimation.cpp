// The "Unit" methods that add, start, stop and query the unit's animations and its
// animation set.
#include "Units/Unit.h"

#include "Units/LuaStack.h"
#include "Units/UnitScriptArguments.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <cstdio>

using namespace UnitScript;

namespace {

// A start request from the script: name, cycles, [blend time,] the two flags.
struct ScriptStart {
    std::string name;
    int32_t cycles = 0;
    // Stays 0 for a start without blending, which neither reads nor passes it on.
    float blendTime = 0.0f;
    bool startChildAnimation = false;
    bool resetOnEnd = false;
};

// The five arguments of a blended start, read from the last, each with the line
// "<format>" naming its position.
bool TakeBlendedStart(lua_State* state, ScriptStart& start, const char* format, const CUnit* unit)
{
    constexpr size_t kLineSize = 128;
    char error[kLineSize];
    // All five messages share one buffer, so each call overwrites the last. That works because &&
    // finishes one Take call before the next line is formatted. Longer text is cut off at the
    // buffer size.
    const auto line = [&](int position) {
        std::snprintf(error, sizeof error, format, position);
        return error;
    };
    // The last argument lies on top of the Lua stack, so reading goes from position 5 down to 1.
    // The first failure stops the chain, leaving the earlier arguments unread.
    return TakeBoolean(state, start.resetOnEnd, line(5), unit) &&
           TakeBoolean(state, start.startChildAnimation, line(4), unit) &&
           TakeNumber(state, start.blendTime, line(3), unit) &&
           TakeWholeNumber(state, start.cycles, line(2), unit) &&
           TakeString(state, start.name, line(1), unit);
}

// name, start frame, end frame with one line for any of them.
bool TakeFrames(lua_State* state, std::string& name, int32_t& startFrame, int32_t& endFrame,
                const char* error, const CUnit* unit)
{
    // Read from the top of the stack: end frame, start frame, then the name.
    return TakeWholeNumber(state, endFrame, error, unit) && TakeWholeNumber(state, startFrame, error, unit) &&
           TakeString(state, name, error, unit);
}

} // namespace

int CUnit::ScriptAddSkeletalAnimation(lua_State* state)
{
    // Returning 0 tells Lua that there are no results. The arguments need no clearing, since Lua
    // drops whatever a C function leaves below its results.
    if (!IsScriptManaged("AddSkeletalAnimation"))
        return 0;
    // The depth that should remain once the five arguments are taken, so it must be measured
    // before the first Take. A depth of 6 on entry gives 1.
    const int expected = lua_gettop(state) - 5;
    const char* error = "Units Error: bad parameters at function Unit::AddSkeletalAnimation\n";
    std::string name;
    std::string rootObjectName;
    std::string geometryObjectName;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    // The script passes name, root object, geometry object, start frame and end frame; they come
    // off in reverse. One message serves for any of them.
    if (!TakeWholeNumber(state, endFrame, error, this) || !TakeWholeNumber(state, startFrame, error, this) ||
        !TakeString(state, geometryObjectName, error, this) ||
        !TakeString(state, rootObjectName, error, this) || !TakeString(state, name, error, this))
        return 0;
    // Reached only when all five values have been read, so a bad argument adds nothing.
    AddSkeletalAnimation(name, rootObjectName, geometryObjectName, startFrame, endFrame);
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:InitAnimation stack size error. \n", expected);
    return 0;
}

int CUnit::ScriptAddMeshAnimation(lua_State* state)
{
    if (!IsScriptManaged("AddMeshAnimation"))
        return 0;
    // Three arguments come off the stack: the name and the two frames.
    const int expected = lua_gettop(state) - 3;
    std::string name;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    // TakeFrames fills the locals in the order of the script's call although it reads them
    // backwards, so they can be passed straight on.
    if (!TakeFrames(state, name, startFrame, endFrame,
                    "Units Error: bad parameters at function Unit::AddMeshAnimation\n", this))
        return 0;
    AddMeshAnimation(name, startFrame, endFrame);
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:AddMeshAnimation stack size error. \n", expected);
    return 0;
}

int CUnit::ScriptAddMatrixAnimation(lua_State* state)
{
    if (!IsScriptManaged("AddMatrixAnimation"))
        return 0;
    // Computed on entry like the other expected depths; after TakeFrames the arguments would be
    // counted as gone twice.
    const int expected = lua_gettop(state) - 3;
    std::string name;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    if (!TakeFrames(state, name, startFrame, endFrame,
                    "Units Error: bad parameters at function Unit::AddMatrixAnimation\n", this))
        return 0;
    AddMatrixAnimation(name, startFrame, endFrame);
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:AddMatrixAnimation stack size error. \n",
                              expected);
    return 0;
}

// Takes four arguments and no blend time, so it reads them itself instead of using
// TakeBlendedStart, whose positions would not fit. Each has its own message giving position and
// name.
int CUnit::ScriptStartUnblockedAnimation(lua_State* state)
{
    if (!IsScriptManaged("StartUnblockedAnimation"))
        return 0;
    const int expected = lua_gettop(state) - 4;
    ScriptStart start;
    if (!TakeBoolean(
            state, start.resetOnEnd,
            "Units Error: bad parameters (4: bResetOnEnd) at function Unit::StartUnblockedAnimation\n",
            this) ||
        !TakeBoolean(state, start.startChildAnimation,
                     "Units Error: bad parameters (3: bStartChildAnimation) at function "
                     "Unit::StartUnblockedAnimation\n",
                     this) ||
        !TakeWholeNumber(
            state, start.cycles,
            "Units Error: bad parameters (2: fNumberOfCycles) at function Unit::StartUnblockedAnimation\n",
            this) ||
        !TakeString(
            state, start.name,
            "Units Error: bad parameters (1: sAnimationName) at function Unit::StartUnblockedAnimation\n",
            this))
        return 0;
    // The values go on in the script's order: name, cycles, child flag, reset flag.
    StartUnblockedAnimation(start.name, start.cycles, start.startChildAnimation, start.resetOnEnd);
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:StartUnblockedAnimation stack size error. \n",
                              expected);
    return 0;
}

int CUnit::ScriptStartUnblockedAnimationBlending(lua_State* state)
{
    if (!IsScriptManaged("StartUnblockedAnimationBlending"))
        return 0;
    const int expected = lua_gettop(state) - 5;
    ScriptStart start;
    // The format must hold exactly one %d, which TakeBlendedStart fills with the position of the
    // argument it is reading.
    if (!TakeBlendedStart(state, start,
                          "Units Error: bad parameter %d at function Unit::StartUnblockedAnimationBlending\n",
                          this))
        return 0;
    // The depth is already final once the arguments are taken, so it can be checked before the
    // animation starts; no result is pushed.
    CheckStackSize(state, "CUnit::StartUnblockedAnimationBlending", expected);
    StartUnblockedAnimationBlending(start.name, start.cycles, start.blendTime, start.startChildAnimation,
                                    start.resetOnEnd);
    return 0;
}

int CUnit::ScriptSetCollisionExternalAnimation(lua_State* state)
{
    if (!IsScriptManaged("SetCollisionExternalAnimation"))
        return 0;
    // The same five arguments as a blended start, read by the same helper; only the method they
    // are handed to differs.
    const int expected = lua_gettop(state) - 5;
    ScriptStart start;
    if (!TakeBlendedStart(state, start,
                          "Units Error: bad parameter %d at function Unit::SetCollisionExternalAnimation\n",
                          this))
        return 0;
    SetCollisionExternalAnimation(start.name, start.cycles, start.blendTime, start.startChildAnimation,
                                  start.resetOnEnd);
    CheckStackSize(state, "CUnit::SetCollisionExternalAnimation", expected);
    return 0;
}

// Each way out pushes one number, so a script can calculate with the result at once. A unit that
// is not script managed and a bad name both give 0.
int CUnit::ScriptGetAnimationLength(lua_State* state)
{
    if (!IsScriptManaged("GetAnimationLength")) {
        lua_pushnumber(state, 0);
        return 1;
    }
    std::string name;
    if (!TakeString(state, name,
                    "Units Error: bad parameters at function AnimationController::GetAnimationLength\n",
                    nullptr)) {
        lua_pushnumber(state, 0);
        return 1;
    }
    lua_pushnumber(state, GetAnimationLength(name));
    return 1;
}

int CUnit::ScriptStopAnimation(lua_State* state)
{
    if (!IsScriptManaged("StopAnimation"))
        return 0;
    const int expected = lua_gettop(state) - 2;
    const char* error = "Units Error: bad parameters at function Unit::StopAnimation\n";
    // The script has to pass a boolean after the name. It must be taken off first to reach the
    // name, but its value has no effect.
    bool unused = false;
    std::string name;
    if (!TakeBoolean(state, unused, error, this) || !TakeString(state, name, error, this))
        return 0;
    StopAnimation(name);
    CheckStackSizeBeforeAfter(state, "ERROR: Function Unit:StopAnimation stack size error. \n", expected);
    return 0;
}

// The name is optional. With a string on top of the stack the question is about that animation,
// otherwise about any animation, and a missing name is not reported as an error.
int CUnit::ScriptIsAnimationStarted(lua_State* state)
{
    if (!IsScriptManaged("IsAnimationStarted"))
        return 0;
    std::string name;
    const bool started = PopString(state, -1, name) ? IsAnimationStarted(name) : IsAnyAnimationStarted();
    lua_pushboolean(state, started);
    return 1;
}

int CUnit::ScriptSetAnimationSpeed(lua_State* state)
{
    if (!IsScriptManaged("SetAnimationSpeed"))
        return 0;
    float speed = 0.0f;
    std::string name;
    // The speed is the second argument and so lies on top. If either value is bad, no speed is
    // changed.
    if (!TakeNumber(state, speed,
                    "Units Error: bad parameter(2) at function Unit::SetAnimationSpeeed. expected number\n",
                    this) ||
        !TakeString(state, name,
                    "Units Error: bad parameter(1) at function Unit::SetAnimationSpeeed. expected string\n",
                    this))
        return 0;
    SetAnimationSpeed(name, speed);
    return 0;
}

int CUnit::ScriptAddSpeedDependentAnimation(lua_State* state)
{
    if (!IsScriptManaged("AddSpeedDependentAnimation"))
        return 0;
    const int expected = lua_gettop(state) - 2;
    float referenceSpeed = 0.0f;
    std::string name;
    // The script passes the name first and the speed second, so the speed is taken first. The
    // method called below expects them the other way round from the script, speed before name.
    if (!TakeNumber(state, referenceSpeed,
                    "Error at function CUnit::AddSpeedDependentAnimation bad parameter 1, expected number.\n",
                    this) ||
        !TakeString(state, name,
                    "Error at function CUnit::AddSpeedDependentAnimation bad parameter 2, expected string.\n",
                    this))
        return 0;
    AddSpeedDependentAnimation(referenceSpeed, name);
    CheckStackSize(state, "CUnit::AddSpeedDependentAnimation", expected);
    return 0;
}

// Takes no arguments, so there is no depth to check; for a unit that is not script managed the
// call does nothing.
int CUnit::ScriptClearAnimationSet(lua_State*)
{
    if (IsScriptManaged("ClearAnimationSet"))
        ClearAnimationSet();
    return 0;
}

int CUnit::ScriptAddSetAnimationParameters(lua_State* state)
{
    if (!IsScriptManaged("AddSetAnimationParameters"))
        return 0;
    // Name, start speed and end speed come off the stack, and nothing is pushed in return.
    const int expected = lua_gettop(state) - 3;
    float startSpeed = 0.0f;
    float endSpeed = 0.0f;
    std::string name;
    // Each argument has its own message with the position the script gave it; the end speed, as
    // the third, is read first.
    if (!TakeNumber(state, endSpeed,
                    "Error at function CUnit::AddSetAnimationParameters bad parameter 3, expected number.\n",
                    this) ||
        !TakeNumber(state, startSpeed,
                    "Error at function CUnit::AddSetAnimationParameters bad parameter 2, expected number.\n",
                    this) ||
        !TakeString(state, name,
                    "Error at function CUnit::AddSetAnimationParameters bad parameter 1, expected string.\n",
                    this))
        return 0;
    AddSetAnimationParameters(name, startSpeed, endSpeed);
    CheckStackSize(state, "CUnit::AddSetAnimationParameters", expected);
    return 0;
}

int CUnit::ScriptGetAnimationSpeed(lua_State* state)
{
    if (!IsScriptManaged("GetAnimationSpeed"))
        return 0;
    // Nothing is subtracted, because the name taken and the result pushed cancel out. From a depth
    // of 2 the stack goes to 1 and back to 2.
    const int expected = lua_gettop(state);
    std::string name;
    if (!TakeString(state, name,
                    "Error at function CUnit::GetAnimationSpeed bad parameter 1, expected string.\n", this))
        return 0;
    lua_pushnumber(state, GetAnimationSpeed(name));
    // Must come after the push; before it the stack would be one short of the expected depth.
    CheckStackSize(state, "CUnit::GetAnimationSpeed", expected);
    return 1;
}

int CUnit::ScriptGetNumAnimationsInSetName(lua_State* state)
{
    if (!IsScriptManaged("GetNumAnimationsInSetName"))
        return 0;
    // As in ScriptGetAnimationSpeed, one argument is exchanged for one result, so the depth on
    // entry is also the depth expected at the end.
    const int expected = lua_gettop(state);
    std::string name;
    if (!TakeString(state, name,
                    "Error at function CUnit::GetNumAnimationsInSetName bad parameter 1, expected string.\n",
                    this))
        return 0;
    // Lua receives the count as its own number type, hence the cast.
    lua_pushnumber(state, static_cast<lua_Number>(GetNumAnimationsInSetName(name)));
    CheckStackSize(state, "CUnit::GetNumAnimationsInSetName", expected);
    return 1;
}
