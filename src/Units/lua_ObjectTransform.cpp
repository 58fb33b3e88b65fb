// The placement methods of a scene-object handle: position, turns, scale, matrices
// taken from other handles and the angles read back.
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/UnitMath.h"
#include "Units/lua_Object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// An object without a parent gets the identity, so its world matrix equals its local one. The
// result is returned by value because the identity is a local variable.
D3DXMATRIX ParentWorld(const Object& object)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return object.GetParent() != nullptr ? object.GetParent()->GetWorldMatrix() : identity;
}

} // namespace

int lua_Object::GetPosition(lua_State* state)
{
    if (!HasSceneObject("GetPosition")) {
        // Nil rather than a zero vector lets a script tell a missing object from one at the
        // origin.
        lua_pushnil(state);
        return 1;
    }
    const float* position = m_pObject->GetPosition();
    PushVectorTable(state, position[0], position[1], position[2]);
    return 1;
}

int lua_Object::SetPosition(lua_State* state)
{
    if (!HasSceneObject("SetPosition"))
        return 0;
    float z = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
    // Popped in reverse of the script's x, y, z. The chain stops at the first bad value, before
    // the object is changed.
    if (!PopNumber(state, z) || !PopNumber(state, y) || !PopNumber(state, x)) {
        LogPrintf("Object Error: bad parameters at function Object::SetPosition\n");
        LogObjectName();
        return 0;
    }
    // The matrix holds nothing but the translation, so replacing the local matrix drops any
    // earlier turn or scale. Scripts should therefore set the position before turning or scaling.
    // The coordinates are relative to the parent.
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, x, y, z);
    // Through the setter: a static object is made dynamic, or its world matrix would
    // never follow.
    m_pObject->SetLocalMatrix(translation);
    // Recomputes the world placement at once from the parent's current world matrix. The turn,
    // scale and matrix-copy methods only set the local matrix.
    m_pObject->UpdateTransform(ParentWorld(*m_pObject));
    return 0;
}

// Shared body of the four rotate methods, which differ in the D3DX function that builds the
// matrix, the error text and the side of the product.
int lua_Object::Turn(lua_State* state, const char* method, const char* badArgument,
                     D3DXMATRIX* (*rotation)(D3DXMATRIX*, float), ETurnSide side)
{
    const int expected = lua_gettop(state) - 1;
    if (!HasSceneObject(method))
        return 0;
    float degrees = 0.0f;
    if (!PopNumber(state, degrees)) {
        LogPrintf("%s", badArgument);
        LogObjectName();
        return 0;
    }
    D3DXMATRIX turn;
    rotation(&turn, degrees * UnitMath::kRadiansPerDegree);
    const D3DXMATRIX& local = m_pObject->GetLocalMatrix();
    // With row vectors the left factor applies first. For an object at (10, 0, 0) turned 90
    // degrees about Z, turn * local leaves it in place and spins it, while local * turn swings it
    // round the parent's origin to (0, 10, 0). The product is a temporary, finished before the
    // setter replaces the matrix that local refers to.
    m_pObject->SetLocalMatrix(side == ETurnSide::Own ? turn * local : local * turn);
    // The longest name passed in, RotateParentZ, needs 26 bytes with the prefix and terminator;
    // snprintf would cut a longer one at 63 characters.
    char checkName[64];
    std::snprintf(checkName, sizeof checkName, "lua_Object::%s", method);
    CheckStackSize(state, checkName, expected);
    return 0;
}

int lua_Object::RotateX(lua_State* state)
{
    return Turn(state, "RotateX",
                "Object Error: bad parameter (1) at function lua_Object::RotateX expected number\n",
                D3DXMatrixRotationX, ETurnSide::Own);
}

int lua_Object::RotateY(lua_State* state)
{
    return Turn(state, "RotateY",
                "Object Error: bad parameter (1) at function lua_Object::RotateY expected number\n",
                D3DXMatrixRotationY, ETurnSide::Own);
}

int lua_Object::RotateZ(lua_State* state)
{
    return Turn(state, "RotateZ",
                "Object Error: bad parameter (1) at function lua_Object::RotateZ expected number\n",
                D3DXMatrixRotationZ, ETurnSide::Own);
}

int lua_Object::RotateParentZ(lua_State* state)
{
    return Turn(state, "RotateParentZ",
                "Object Error: bad parameter (1) at function lua_Object::RotateParentZ expected number\n",
                D3DXMatrixRotationZ, ETurnSide::Parent);
}

int lua_Object::SetScale(lua_State* state)
{
    const int expected = lua_gettop(state) - 1;
    if (!HasSceneObject("SetScale"))
        return 0;
    float factor = 0.0f;
    if (!PopNumber(state, factor)) {
        LogPrintf("Object Error: bad parameter (1) at function lua_Object::SetScale expected number\n");
        LogObjectName();
        return 0;
    }
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, factor, factor, factor);
    // Scales multiply up: factors 2 and then 3 leave the object 6 times its size. With the scaling
    // on the left, the translation row stays as it was. A factor of 0 can't be undone by a later
    // call, since the axes are already zero.
    m_pObject->SetLocalMatrix(scaling * m_pObject->GetLocalMatrix());
    CheckStackSize(state, "lua_Object::SetScale", expected);
    return 0;
}

int lua_Object::CopyMatrixFrom(lua_State* state, const char* method, bool world)
{
    const int expected = lua_gettop(state) - 1;
    // Check only reads the handle at the top; it is popped further down, once both objects are
    // known to exist.
    lua_Object* other = LuaBinding<lua_Object>::Check(state, -1);
    if (!HasSceneObject(method))
        return 0;
    if (other == nullptr || other->m_pObject == nullptr) {
        LogPrintf("%s::%s wrong argument passed\n", className, method);
        return 0;
    }
    lua_pop(state, 1);
    const Object& source = *other->m_pObject;
    // The source's world matrix is stored as a local one, so the two objects coincide only if this
    // object's parent world matrix is the identity. With a source at world x = 10 and an
    // unrotated, unscaled parent at x = 5, this object ends at x = 15.
    m_pObject->SetLocalMatrix(world ? source.GetWorldMatrix() : source.GetLocalMatrix());
    char checkName[64];
    std::snprintf(checkName, sizeof checkName, "lua_Object::%s", method);
    CheckStackSize(state, checkName, expected);
    return 0;
}

int lua_Object::SetMatrixFromObject(lua_State* state)
{
    return CopyMatrixFrom(state, "SetMatrixFromObject", false);
}

int lua_Object::SetMatrixFromObjectAbs(lua_State* state)
{
    return CopyMatrixFrom(state, "SetMatrixFromObjectAbs", true);
}

int lua_Object::GetEulerAngles(lua_State* state)
{
    // Nothing is popped and one table is pushed, hence one more than on entry.
    const int expected = lua_gettop(state) + 1;
    if (!HasSceneObject("GetEulerAngles")) {
        lua_pushnil(state);
        return 1;
    }
    // The angles come from the world matrix, so the turns of all parents are included and the
    // result can differ from what RotateX, RotateY and RotateZ were given.
    const D3DXMATRIX& world = m_pObject->GetWorldMatrix();
    const D3DXVECTOR3 angles = UnitMath::EulerAngles(world);
    PushVectorTable(state, angles.x, angles.y, angles.z);
    CheckStackSize(state, "lua_Object::GetEulerAngles", expected);
    return 1;
}
