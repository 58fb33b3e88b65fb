/*
 * Backs the script-callable side of a scene-object handle: the table from script names to methods,
 * and the methods for naming, animation, distances and debug drawing. A call typically passes
 * HasSceneObject, takes its arguments from the top of the Lua stack, then acts on m_pObject or
 * hands over to m_pAnimationController. The int a script method returns is the number of results
 * it left on the stack, so the getters push a value even when they fail. m_pObject and m_pScene
 * are borrowed pointers that nothing here deletes, while the animation controller is owned by the
 * handle.
 */
#include "Units/lua_Object.h"

#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/Unit.h"
#include "Units/UnitMath.h"
#include "Units/UnitScriptArguments.h"

#include <array>

const char lua_Object::className[] = "lua_Object";

// The order is the script interface.
const LuaBinding<lua_Object>::MethodEntry lua_Object::methods[] = {
    {"GetPosition", &lua_Object::GetPosition},
    {"SetPosition", &lua_Object::SetPosition},
    {"AddAnimation", &lua_Object::AddAnimation},
    {"StartAnimation", &lua_Object::StartAnimation},
    {"StopAnimation", &lua_Object::StopAnimation},
    {"Link", &lua_Object::Link},
    {"Unlink", &lua_Object::Unlink},
    {"Clone", &lua_Object::Clone},
    {"GetName", &lua_Object::GetName},
    {"IsAnimationStarted", &lua_Object::IsAnimationStarted},
    {"StartUnblockedAnimation", &lua_Object::StartAnimation},
    {"OutputDebugInfo", &lua_Object::OutputDebugInfo},
    {"SetBoundingBoxSize", &lua_Object::SetBoundingBoxSize},
    {"SetStartAnimationFromParent", &lua_Object::SetStartAnimationFromParent},
    {"GetDistanceToUnit", &lua_Object::GetDistanceToUnit},
    {"GetDistanceToCamera", &lua_Object::GetDistanceToCamera},
    {"SetAnimationSpeed", &lua_Object::SetAnimationSpeed},
    {"PrintHierarchyToLog", &lua_Object::PrintHierarchyToLog},
    {"SetMatrixFromObject", &lua_Object::SetMatrixFromObject},
    {"SetMatrixFromObjectAbs", &lua_Object::SetMatrixFromObjectAbs},
    {"RotateX", &lua_Object::RotateX},
    {"RotateY", &lua_Object::RotateY},
    {"RotateZ", &lua_Object::RotateZ},
    {"RotateParentZ", &lua_Object::RotateParentZ},
    {"SetScale", &lua_Object::SetScale},
    {"GetEulerAngles", &lua_Object::GetEulerAngles},
    {"GetParentName", &lua_Object::GetParentName},
    {nullptr, nullptr},
};

lua_Object::lua_Object() : lua_Object(kKindObject) {}

// The kind passed in later selects the class name in log lines and the indent of the deletion
// message. The controller is created for each handle, even one that never gets an object.
lua_Object::lua_Object(int32_t kind)
    : m_pAnimationController(std::make_unique<AnimationController>()), m_Kind(kind)
{
}

lua_Object::~lua_Object()
{
    // The message reads the name through m_pObject, so with debug output on the object must still
    // be alive when its handle is destroyed.
    if (m_bDebugOutput)
        LogPrintf(m_Kind == kKindObject ? "\tLuaObject \"%s\" deleted.\n" : "\t\tLuaObject \"%s\" deleted.\n",
                  GetObjectName().c_str());
}

const char* lua_Object::GetClassName() const
{
    // className here is lua_Object's own static member and does not resolve to a derived class's,
    // so the geometry kind has to be named explicitly.
    return m_Kind == kKindGeomObject ? "lua_GeomObject" : className;
}

// Guards the script methods: after false the caller must not dereference m_pObject. The method
// name serves only the log line.
bool lua_Object::HasSceneObject(const char* method) const
{
    if (m_pObject != nullptr)
        return true;
    LogPrintf("%s::%s wrong argument passed\n", GetClassName(), method);
    return false;
}

void lua_Object::LogObjectName() const
{
    LogPrintf("\tObject name: \"%s\"\n", GetObjectName().c_str());
}

const std::string& lua_Object::GetObjectName() const
{
    // The function returns a reference, so the case without an object needs a string that outlives
    // the call. This lets the log helpers run on a handle that has no object.
    static const std::string none;
    return m_pObject != nullptr ? m_pObject->GetName() : none;
}

void lua_Object::DrawDebugInfo()
{
    if (!m_bDebugOutput || m_pObject == nullptr)
        return;
    CDeviceManager* manager = CDeviceManager::GetInstance();
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    const float* world = m_pObject->GetPosition();
    const D3DXVECTOR3 position(world[0], world[1], world[2]);
    const D3DXMATRIX viewMatrix(*manager->GetTransform(D3DTS_VIEW));
    const D3DXMATRIX projection(*manager->GetTransform(D3DTS_PROJECTION));
    D3DXVECTOR3 view;
    D3DXVECTOR3 clip;
    // The view-space point is kept apart from the projected one because its z is needed below.
    // D3DXVec3TransformCoord divides by w, so after the second call the visible x and y lie
    // between -1 and 1.
    D3DXVec3TransformCoord(&view, &position, &viewMatrix);
    D3DXVec3TransformCoord(&clip, &view, &projection);
    D3DVIEWPORT9 viewport{};
    IDirect3DDevice9* device = manager->GetDevice();
    // A point behind the camera can land inside the -1 to 1 range after the division by w, so
    // view.z > 0 is tested as well. Failing any test drops only the name; the cube is still drawn.
    if (device != nullptr && device->GetViewport(&viewport) == D3D_OK && clip.x > -1.0f && clip.x < 1.0f &&
        clip.y > -1.0f && clip.y < 1.0f && view.z > 0.0f) {
        const float halfWidth = static_cast<float>(viewport.Width) * 0.5f + static_cast<float>(viewport.X);
        const float halfHeight = static_cast<float>(viewport.Height) * 0.5f + static_cast<float>(viewport.Y);
        // Maps -1..1 to pixels. For an 800 pixel wide viewport at X = 0, clip.x = 0.5 gives 400 *
        // 1.5 = 600.
        const auto x = static_cast<UINT>(static_cast<int>(halfWidth * (clip.x + 1.0f)));
        // Clip y grows upwards and pixel y downwards, hence the subtraction. For a height of 600
        // at Y = 0, clip.y = 0.5 gives 600 - 300 * 1.5 = 150.
        const auto y = static_cast<UINT>(
            static_cast<int>(static_cast<float>(viewport.Height) - halfHeight * (clip.y + 1.0f)));
        overlay->DrawText(x, y, m_pObject->GetName().c_str(), white);
    }
    // The cube's corners by the bits of their index (x, y, z); an edge joins two corners
    // one bit apart.
    constexpr int kCornerCount = 8;
    // The cube is centred on the position and keeps to the world axes, ignoring the object's
    // rotation. The default edge of 50 puts each face 25 units from the centre.
    const float half = m_fBoundingBoxSize * 0.5f;
    std::array<D3DXVECTOR3, kCornerCount> corners;
    for (int i = 0; i < kCornerCount; ++i)
        corners[i] =
            position + D3DXVECTOR3((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half);
    // Taking only corners whose bit is clear draws each edge once: corner 0 joins 1, 2 and 4,
    // while corner 7 starts none. Three bits with four such corners each make 12 lines.
    for (int i = 0; i < kCornerCount; ++i)
        for (int bit = 1; bit < kCornerCount; bit <<= 1)
            if ((i & bit) == 0)
                overlay->DrawLine(corners[i], corners[i | bit], white);
}

int lua_Object::AddAnimation(lua_State* state)
{
    if (!HasSceneObject("AddAnimation"))
        return 0;
    // The controller does not get the object at construction, so it is passed along with the
    // script's arguments here.
    return m_pAnimationController->AddAnimation(state, m_pObject);
}

// Two script names lead here, StartAnimation and StartUnblockedAnimation, so a missing object is
// logged as StartAnimation for both.
int lua_Object::StartAnimation(lua_State* state)
{
    if (!HasSceneObject("StartAnimation"))
        return 0;
    return m_pAnimationController->Start(state);
}

int lua_Object::StopAnimation(lua_State* state)
{
    if (!HasSceneObject("StopAnimation"))
        return 0;
    return m_pAnimationController->Stop(state);
}

int lua_Object::GetName(lua_State* state)
{
    // The result is ignored on purpose: the call is made for its log line, and the script still
    // receives a string, empty when there is no object.
    HasSceneObject("GetName");
    lua_pushstring(state, GetObjectName().c_str());
    return 1;
}

int lua_Object::IsAnimationStarted(lua_State* state)
{
    // Stays false for a missing object, a bad argument and an animation that is not started; only
    // the log tells them apart.
    bool started = false;
    if (HasSceneObject("IsAnimationStarted")) {
        std::string name;
        if (PopString(state, -1, name)) {
            started = m_pAnimationController->IsAnimationStarted(name);
        } else {
            LogPrintf("Object Error: bad parameter(1) at function lua_Object::IsAnimationStarted. expected "
                      "string\n");
            LogObjectName();
        }
    }
    lua_pushboolean(state, started);
    return 1;
}

int lua_Object::OutputDebugInfo(lua_State* state)
{
    // Measured before anything is popped: one argument is consumed and nothing pushed, so a height
    // of 2 on entry should end as 1. Early returns skip the check.
    const int expected = lua_gettop(state) - 1;
    if (!HasSceneObject("OutputDebugInfo"))
        return 0;
    bool flag = false;
    if (!PopBoolean(state, flag)) {
        LogPrintf("Object Error: bad parameters at function lua_Object::OutputDebugInfo\n");
        LogObjectName();
        return 0;
    }
    // Turns on both the overlay drawing in DrawDebugInfo and the log line in the destructor.
    m_bDebugOutput = flag;
    CheckStackSize(state, "lua_Object::OutputDebugInfo", expected);
    return 0;
}

int lua_Object::SetBoundingBoxSize(lua_State* state)
{
    const int expected = lua_gettop(state) - 1;
    if (!HasSceneObject("SetBoundingBoxSize"))
        return 0;
    float size = 0.0f;
    if (!PopNumber(state, size)) {
        LogPrintf("Object Error: bad parameters at function lua_Object::SetBoundingBoxSize\n");
        LogObjectName();
        return 0;
    }
    // The size is the full edge and has no range check. Zero collapses the cube to a point; a
    // negative value swaps opposite corners and draws the same cube as its absolute value.
    m_fBoundingBoxSize = size;
    CheckStackSize(state, "lua_Object::SetBoundingBoxSize", expected);
    return 0;
}

int lua_Object::SetStartAnimationFromParent(lua_State* state)
{
    const int expected = lua_gettop(state) - 2;
    if (!HasSceneObject("SetStartAnimationFromParent"))
        return 0;
    bool wholeSubtree = false;
    bool flag = false;
    // The second argument lies on top of the stack, so it is popped first. Both are read before
    // the object is touched, so a bad one leaves it unchanged.
    if (!PopBoolean(state, wholeSubtree)) {
        LogPrintf(
            "Error at function lua_Object::SetStartAnimationFromParent bad parameter 2 expected boolean.\n");
        LogObjectName();
        return 0;
    }
    if (!PopBoolean(state, flag)) {
        LogPrintf(
            "Error at function lua_Object::SetStartAnimationFromParent bad parameter 1 expected boolean.\n");
        LogObjectName();
        return 0;
    }
    m_pObject->SetStartAnimationFromParent(flag, wholeSubtree);
    CheckStackSize(state, "lua_Object::SetStartAnimationFromParent", expected);
    return 0;
}

int lua_Object::GetDistanceToUnit(lua_State* state)
{
    // One unit is popped and one number pushed, so the height should end where it began.
    const int expected = lua_gettop(state);
    CUnit* unit = nullptr;
    // The unit is popped before the object is checked, so with both wrong only the bad parameter
    // is logged.
    if (!PopUnit(state, unit)) {
        LogPrintf("Error at function lua_Object::GetDistanceToUnit bad parameter 1, expected unit.\n");
        lua_pushnumber(state, 0);
        return 1;
    }
    // Zero is also the answer when the object or the unit is missing, so a script can't tell that
    // from two things at the same point.
    float distance = 0.0f;
    if (HasSceneObject("GetDistanceToUnit") && unit != nullptr) {
        const float* own = m_pObject->GetPosition();
        distance = UnitMath::Distance(unit->GetPosition(), D3DXVECTOR3(own[0], own[1], own[2]));
    }
    lua_pushnumber(state, distance);
    CheckStackSize(state, "lua_Object::GetDistanceToUnit", expected);
    return 1;
}

int lua_Object::GetDistanceToCamera(lua_State* state)
{
    float distance = 0.0f;
    // The camera is looked up on every call, so the distance follows a change of the scene's
    // current camera. Without a scene or a camera the script gets 0, and no line is logged for
    // that.
    Camera* camera = m_pScene != nullptr ? m_pScene->GetCurrentCamera() : nullptr;
    if (HasSceneObject("GetDistanceToCamera") && camera != nullptr) {
        const float* own = m_pObject->GetPosition();
        const D3DXVECTOR3 position(own[0], own[1], own[2]);
        const float* eye = camera->GetPosition();
        const D3DXVECTOR3 offset = D3DXVECTOR3(eye[0], eye[1], eye[2]) - position;
        distance = D3DXVec3Length(&offset);
    }
    lua_pushnumber(state, distance);
    return 1;
}

int lua_Object::SetAnimationSpeed(lua_State* state)
{
    if (!HasSceneObject("SetAnimationSpeed"))
        return 0;
    float speed = 0.0f;
    std::string name;
    // The speed was pushed last and must come off first; only then is the animation name at index
    // -1 for PopString.
    if (!PopNumber(state, speed)) {
        LogPrintf("Error: bad parameter(2) at function lua_Object::SetAnimationSpeeed. expected number\n");
        LogObjectName();
        return 0;
    }
    if (!PopString(state, -1, name)) {
        LogPrintf("Error: bad parameter(1) at function lua_Object::SetAnimationSpeeed. expected string\n");
        LogObjectName();
        return 0;
    }
    m_pAnimationController->SetAnimationSpeed(name, speed);
    return 0;
}
