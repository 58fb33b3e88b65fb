/*
 * Answers a script's requests about one scene by popping a name from the Lua stack, looking among
 * the handles already made, then in the scene, and pushing a handle or nil. Each entry of
 * m_Handles pairs a handle with the registry reference of its userdata, so a repeated request gets
 * the same userdata back. MakeHandle creates and lists new handles, and DeleteLuaObject is where a
 * listed one is detached, unlisted and deleted. SetScene has to come before the lookups are of
 * use, since without a scene no new handle is made and no name is counted. The two fill methods
 * share one routine that writes into the caller's table.
 */
#include "Units/lua_Scene.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Units/LuaStack.h"
#include "Units/lua_GeomObject.h"
#include "Units/lua_Object.h"

#include <algorithm>
#include <regex>

const char lua_Scene::className[] = "lua_Scene";

// The order is the script interface.
const LuaBinding<lua_Scene>::MethodEntry lua_Scene::methods[] = {
    {"GetObject", &lua_Scene::GetObject},
    {"GetGeomObject", &lua_Scene::GetGeomObject},
    {"FillTableWithObjectNames", &lua_Scene::FillTableWithObjectNames},
    {"FillTableWithGeomObjectNames", &lua_Scene::FillTableWithGeomObjectNames},
    {"CloneUnitObject", &lua_Scene::CloneUnitObject},
    {"HasObject", &lua_Scene::HasObject},
    {nullptr, nullptr},
};

lua_Scene::lua_Scene(lua_State* state) : m_pState(state) {}

// The handles are detached through the state given to the constructor, so that state must still be
// open when the view is deleted.
lua_Scene::~lua_Scene()
{
    DeleteLuaObjects(m_pState);
}

bool lua_Scene::AddLuaObject(lua_Object* handle, int reference)
{
    if (HasLuaObject(handle))
        return false;
    m_Handles.push_back({handle, reference});
    return true;
}

bool lua_Scene::HasLuaObject(const lua_Object* handle) const
{
    return std::any_of(m_Handles.begin(), m_Handles.end(),
                       [&](const Handle& entry) { return entry.handle == handle; });
}

// Compares the name the object has now, not the one its global was stored under, so a renamed
// object is found by its new name. The listed objects must still exist, as each comparison reads
// through them.
bool lua_Scene::HasLuaObjectNamed(const std::string& name) const
{
    return std::any_of(m_Handles.begin(), m_Handles.end(),
                       [&](const Handle& entry) { return entry.handle->GetObject()->GetName() == name; });
}

// Compares object pointers, so two objects of the same name are told apart.
bool lua_Scene::HasLuaObjectFor(const Object* object) const
{
    return std::any_of(m_Handles.begin(), m_Handles.end(),
                       [&](const Handle& entry) { return entry.handle->GetObject() == object; });
}

void lua_Scene::DrawDebugInfo()
{
    for (const Handle& entry : m_Handles)
        entry.handle->DrawDebugInfo();
}

// Ends because each call removes the entry it was given. Working from the back means that erasing
// moves no other entries.
void lua_Scene::DeleteLuaObjects(lua_State* state)
{
    while (!m_Handles.empty())
        DeleteLuaObject(state, m_Handles.back().handle);
}

void lua_Scene::DeleteLuaObject(lua_State* state, lua_Object* handle)
{
    const auto found = std::find_if(m_Handles.begin(), m_Handles.end(),
                                    [&](const Handle& entry) { return entry.handle == handle; });
    // A handle that is not listed is not the view's to delete, so it is left alone and the list is
    // unchanged.
    if (found == m_Handles.end())
        return;
    const int entry = lua_gettop(state);
    // Through the reference, not the global of the name: a script may have given that
    // global another value, or another handle of the same name may hold it.
    if (handle->GetKind() == lua_Object::kKindGeomObject)
        LuaBinding<lua_GeomObject>::Detach(state, found->reference);
    else
        LuaBinding<lua_Object>::Detach(state, found->reference);
    // Detach needs the reference in the entry, so erasing comes after it; the iterator must not be
    // used from here on. The handle is deleted last, after its userdata has let go of it.
    m_Handles.erase(found);
    delete handle;
    CheckStackSize(state, "lua_Scene::DeleteLuaObject", entry);
}

// Reads the registry slot directly, so the script gets the original userdata even after its global
// has been overwritten.
void lua_Scene::PushHandle(lua_State* state, const Handle& entry) const
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, entry.reference);
}

// Leaves one value on the stack on each path, which lets the callers return 1 without checking.
// The order matters: the handle is adopted while its userdata is on top, then given its object and
// scene, and only then published as a global and listed.
template <typename H> void lua_Scene::MakeHandle(lua_State* state, Object* object, const std::string& name)
{
    H* handle = LuaBinding<H>::Create(state);
    if (handle == nullptr) {
        lua_pushnil(state);
        return;
    }
    // The class global is the script's to replace: what it answers must be a new object.
    if (LuaBinding<H>::ToRecord(state, -1)->owner != ELuaObjectOwner::Script || HasLuaObject(handle)) {
        // Listing a handle a second time would make the view delete it twice. The refused userdata
        // is popped and nil takes its place, so the list and the global of the name stay as they
        // were.
        LogPrintf("Error: script object of class \"%s\" has an owner already\n", H::className);
        lua_pop(state, 1);
        lua_pushnil(state);
        return;
    }
    const int reference = LuaBinding<H>::Adopt(state, -1);
    handle->SetObject(object);
    handle->SetScene(m_pScene);
    // This pops the userdata, so Adopt has to come earlier, and PushHandle fetches it again below
    // as the result.
    lua_setfield(state, LUA_GLOBALSINDEX, name.c_str());
    m_Handles.push_back({handle, reference});
    PushHandle(state, m_Handles.back());
}

// Handles already made are preferred to the scene, so asking twice for a name does not create a
// second handle.
int lua_Scene::GetObject(lua_State* state)
{
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error in function Scene:GetObject bad parameters\n");
        lua_pushnil(state);
        return 1;
    }
    // The last handle of the name is the one its global was given.
    const auto found = std::find_if(m_Handles.rbegin(), m_Handles.rend(), [&](const Handle& entry) {
        // The kind is not compared, so a geometry handle made earlier under this name is answered
        // here as well.
        return entry.handle->GetObject()->GetName() == name;
    });
    if (found != m_Handles.rend()) {
        PushHandle(state, *found);
        return 1;
    }
    // A view without a scene takes the same path as an unknown name: an error is logged and the
    // script gets nil.
    Object* object = m_pScene != nullptr ? m_pScene->GetObject(name, Object::kTypeObject) : nullptr;
    if (object == nullptr) {
        LogPrintf("Error in function Scene:GetObject() no object with name \"%s\"\n", name.c_str());
        lua_pushnil(state);
        return 1;
    }
    MakeHandle<lua_Object>(state, object, name);
    return 1;
}

// Only a geometry handle satisfies this lookup. A plain handle of the same name causes a warning
// and the search goes on, then falls back to the scene. If the scene then supplies one, the name
// has two listed handles and its global holds the geometry one, which GetObject also finds from
// then on because it searches from the back.
int lua_Scene::GetGeomObject(lua_State* state)
{
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error in function Scene:GetObject bad parameters\n");
        lua_pushnil(state);
        return 1;
    }
    for (const Handle& entry : m_Handles) {
        if (entry.handle->GetObject()->GetName() != name)
            continue;
        if (entry.handle->GetKind() == lua_Object::kKindGeomObject) {
            PushHandle(state, entry);
            return 1;
        }
        LogPrintf("Warning. There is object and GeomObject in scene with name \"%s\"\n", name.c_str());
    }
    GeomObject* object = m_pScene != nullptr ? m_pScene->GetGeomObject(name) : nullptr;
    if (object == nullptr) {
        LogPrintf("Error in function Scene:GetGeomObject() no object with name \"%s\"\n", name.c_str());
        lua_pushnil(state);
        return 1;
    }
    MakeHandle<lua_GeomObject>(state, object, name);
    return 1;
}

int lua_Scene::FillTableWithObjectNames(lua_State* state)
{
    static constexpr FillTexts kTexts{
        "Error at function CUnit::FillTableWithObjects bad parameter 1, expected string.\n",
        "Error at function CUnit::FillTableWithObjects invalid parameter count.\n",
        "Scene::FillTableWithObjects"};
    // With false, objects of every type are listed, geometry included.
    return FillTableWithNames(state, kTexts, false);
}

int lua_Scene::FillTableWithGeomObjectNames(lua_State* state)
{
    static constexpr FillTexts kTexts{
        "Error at function Scene::FillTableWithGeomObjectNames bad parameter 1, expected string.\n",
        "Error at function Scene::FillTableWithGeomObjectNames invalid parameter count.\n",
        "Scene::FillTableWithGeomObjectNames"};
    return FillTableWithNames(state, kTexts, true);
}

// The script passes a table and a pattern and gets the number of names back; the names go into its
// own table. With two arguments the stack goes 2, 1 after the pattern, 0 after the table and 1
// with the count, which is entry - 1.
int lua_Scene::FillTableWithNames(lua_State* state, const FillTexts& texts, bool geometryOnly)
{
    const int entry = lua_gettop(state);
    std::string pattern;
    if (!PopString(state, -1, pattern)) {
        LogPrintf("%s", texts.badParameter);
        return 0;
    }
    // The table, and nothing else, must be left.
    if (lua_gettop(state) != 1 || !lua_istable(state, 1)) {
        lua_settop(state, 0);
        LogPrintf("%s", texts.parameterCount);
        return 0;
    }
    // The table has to stay at index 1 until the names are written, so it is popped only
    // afterwards.
    const int count = CountMatchingNames(state, pattern, geometryOnly);
    lua_pop(state, 1);
    lua_pushinteger(state, count);
    CheckStackSize(state, texts.checkName, entry - 1);
    return 1;
}

// Writes table[1..n] (the table at index 1) with the matching names in name order.
int lua_Scene::CountMatchingNames(lua_State* state, const std::string& pattern, bool geometryOnly) const
{
    if (m_pScene == nullptr)
        return 0;
    // Serves as both the result and the last index written; raising it before the store makes the
    // first name land at index 1, as Lua arrays expect.
    int count = 0;
    try {
        m_pScene->ForEachObject(pattern, [&](Object* object) {
            if (geometryOnly && object->GetType() != Object::kTypeGeomObject)
                return;
            lua_pushstring(state, object->GetName().c_str());
            // Pops the string just pushed, so the stack does not grow with the number of matches.
            // Entries beyond the count are not cleared: a table filled with 5 names and then with
            // 3 still holds the old 4 and 5, so scripts should go by the returned count.
            lua_rawseti(state, 1, ++count);
        });
    } catch (const std::regex_error& error) {
        // A pattern that compiles may still be too complex to match.
        LogPrintf("ERROR: invalid name pattern \"%s\": %s\n", pattern.c_str(), error.what());
        // Names written before the error stay in the table, but the script is told 0.
        return 0;
    }
    return count;
}

// Asks the scene directly and makes no handle, so testing a name leaves the globals and the list
// alone. A bad parameter or an absent scene gives false, not nil.
int lua_Scene::HasObject(lua_State* state)
{
    std::string name;
    if (!PopString(state, -1, name)) {
        LogPrintf("Error in function Scene:GetObject bad parameters\n");
        lua_pushboolean(state, false);
        return 1;
    }
    lua_pushboolean(state, m_pScene != nullptr && m_pScene->GetObject(name, Object::kTypeObject) != nullptr);
    return 1;
}
