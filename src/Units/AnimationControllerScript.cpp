// The controller's script entry points: arguments read from the top of the stack, last
// first; a bad argument is a log line, never a script error.
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/AnimationController.h"
#include "Units/LuaStack.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A number (or numeric string) at the top truncated toward zero; one that is not finite
// or leaves the 32-bit range is refused, as every unusable argument is. Removes it.
bool PopInteger(lua_State* state, int32_t& out)
{
    if (lua_gettop(state) == 0 || !lua_isnumber(state, -1))
        return false;
    const double value = std::trunc(static_cast<double>(lua_tonumber(state, -1)));
    if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    lua_pop(state, 1);
    return true;
}

} // namespace

int AnimationController::AddAnimation(lua_State* state, Object* object)
{
    const int expected = lua_gettop(state) - 3;
    int32_t endFrame = 0;
    int32_t startFrame = 0;
    std::string name;
    if (PopInteger(state, endFrame) && PopInteger(state, startFrame) && PopString(state, -1, name))
        AddMatrixAnimation(name, object, startFrame, endFrame);
    else
        LogPrintf("Units Error: bad parameters at function AnimationController::AddAnimation\n");
    CheckStackSizeBeforeAfter(state, "ERROR: Function AnimationController:AddAnimation stack size error. \n",
                              expected);
    return 0;
}

int AnimationController::Start(lua_State* state)
{
    const int expected = lua_gettop(state) - 4;
    bool resetOnEnd = false;
    bool startChildAnimation = false;
    int32_t cycles = 0;
    std::string name;
    if (PopBoolean(state, resetOnEnd) && PopBoolean(state, startChildAnimation) &&
        PopInteger(state, cycles) && PopString(state, -1, name))
        Start(0.0f, name, cycles, startChildAnimation, resetOnEnd);
    else
        LogPrintf("Units Error: bad parameters at function AnimationController::Start\n");
    CheckStackSizeBeforeAfter(state, "ERROR: Function AnimationController:Start stack size error. \n",
                              expected);
    return 0;
}

int AnimationController::Stop(lua_State* state)
{
    const int expected = lua_gettop(state) - 2;
    bool stopChildren = false;
    std::string name;
    if (PopBoolean(state, stopChildren) && PopString(state, -1, name))
        Stop(name, stopChildren);
    else
        LogPrintf("Units Error: bad parameters at function AnimationController::Stop\n");
    CheckStackSizeBeforeAfter(state, "ERROR: Function AnimationController:Stop stack size error. \n",
                              expected);
    return 0;
}

int AnimationController::GetAnimationLength(lua_State* state)
{
    std::string name;
    float length = 0.0f;
    if (PopString(state, -1, name))
        length = GetAnimationLength(name);
    else
        LogPrintf("Units Error: bad parameters at function AnimationController::GetAnimationLength\n");
    lua_pushnumber(state, length);
    return 1;
}
