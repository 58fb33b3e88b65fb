// The frame through which a program class T is seen by scripts: a userdata per object
// with the class's methods, a table of fields of its own, printing and collection.
//
// T provides `static const char className[]` (the registry metatable, the global of the
// method table and the type luaL_checkudata checks) and `static const
// LuaBinding<T>::MethodEntry methods[]`, closed by a row whose name is null. A method
// sees only its own arguments on the stack, argument 1 at index 1.
//
// Every object has one owner, recorded in its userdata. Objects a script makes belong
// to the script: the collector deletes them. An object the program owns is pushed with
// Push, or taken over from the script with Adopt; the owner keeps the registry
// reference these answer while it lists the object, and before deleting the object
// calls Detach, so that the userdata no longer reaches it.
#pragma once

#include "Engine/Utils/Log/LogPrintf.h"

#include <lua.hpp>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>

enum class ELuaObjectOwner : int {
    Script,
    Program,
};

template <typename T> class LuaBinding {
public:
    using Method = int (T::*)(lua_State*);
    struct MethodEntry {
        const char* name;
        Method method;
    };

    // What the userdata of an object holds.
    struct Record {
        T* object;
        int instanceTable;
        ELuaObjectOwner owner;
    };

    // Makes the method table (the class's global, also what getmetatable answers for an
    // object) and the registry metatable; calling the class or its "new" constructs.
    static void Register(lua_State* state)
    {
        lua_newtable(state);
        s_MethodsReference = luaL_ref(state, LUA_REGISTRYINDEX);
        lua_rawgeti(state, LUA_REGISTRYINDEX, s_MethodsReference);
        const int methods = lua_gettop(state);
        luaL_newmetatable(state, T::className);
        const int metatable = lua_gettop(state);
        lua_pushvalue(state, methods);
        lua_setfield(state, LUA_GLOBALSINDEX, T::className);
        lua_pushvalue(state, methods);
        lua_setfield(state, metatable, "__metatable");
        SetFunction(state, metatable, "__index", Index);
        SetFunction(state, metatable, "__newindex", NewIndex);
        SetFunction(state, metatable, "__tostring", ToString);
        SetFunction(state, metatable, "__gc", Gc);
        lua_newtable(state);
        SetFunction(state, methods, "new", New);
        SetFunction(state, lua_gettop(state), "__call", New);
        lua_setmetatable(state, methods);
        for (const MethodEntry* row = T::methods; row->name != nullptr; ++row) {
            lua_pushlightuserdata(state, const_cast<MethodEntry*>(row));
            lua_pushcclosure(state, Thunk, 1);
            lua_setfield(state, methods, row->name);
        }
        lua_pop(state, 2);
    }

    // The object of the userdata at index; a Lua argument error for anything else.
    static T* Check(lua_State* state, int index)
    {
        return static_cast<Record*>(luaL_checkudata(state, index, T::className))->object;
    }

    // The record of the userdata at index when it is an object of T, else null; never
    // raises.
    static Record* ToRecord(lua_State* state, int index)
    {
        const int at = AbsoluteIndex(state, index);
        if (lua_type(state, at) != LUA_TUSERDATA || lua_getmetatable(state, at) == 0)
            return nullptr;
        lua_getfield(state, LUA_REGISTRYINDEX, T::className);
        const bool same = lua_rawequal(state, -1, -2) != 0;
        lua_pop(state, 2);
        return same ? static_cast<Record*>(lua_touserdata(state, at)) : nullptr;
    }

    // The script constructor. The method table at index 1 (there because the call came
    // through "__call" or the colon form) is dropped; a dot call loses its first
    // argument to this.
    static int New(lua_State* state)
    {
        if (lua_gettop(state) > 0)
            lua_remove(state, 1);
        std::unique_ptr<T> object;
        bool failed = false;
        try {
            object.reset(Construct(state));
        } catch (const std::exception& error) {
            lua_pushstring(state, error.what());
            failed = true;
        }
        if (failed)
            return lua_error(state);
        // A Lua memory error while the userdata is made unwinds through here and the
        // handle deletes the object.
        Record* record = PushRecord(state, ELuaObjectOwner::Script);
        record->object = object.release();
        return 1;
    }

    // Creates an object as a script's call of the class does, inside a protected call.
    // On success the new userdata is on top of the stack and its object is answered;
    // otherwise the reason is logged, the stack is as before and null is answered.
    static T* Create(lua_State* state)
    {
        const int top = lua_gettop(state);
        lua_pushstring(state, T::className);
        lua_rawget(state, LUA_GLOBALSINDEX);
        const char* reason = nullptr;
        if (lua_pcall(state, 0, 1, 0) != 0) {
            reason = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(error object is not a string)";
        } else if (Record* record = ToRecord(state, -1)) {
            return record->object;
        } else {
            reason = lua_pushfstring(state, "%s expected, got %s", T::className, luaL_typename(state, -1));
        }
        LogPrintf("Error: can't create script object of class \"%s\": %s\n", T::className, reason);
        lua_settop(state, top);
        return nullptr;
    }

    // Pushes a userdata for an object the program owns and answers the registry
    // reference that keeps it while the owner lists the object.
    static int Push(lua_State* state, T* object)
    {
        Record* record = PushRecord(state, ELuaObjectOwner::Program);
        record->object = object;
        lua_pushvalue(state, -1);
        return luaL_ref(state, LUA_REGISTRYINDEX);
    }

    // Hands the script-made object at index to an owner in the program; answers the
    // owner's reference, or LUA_NOREF when the value is not an object of T.
    static int Adopt(lua_State* state, int index)
    {
        Record* record = ToRecord(state, index);
        if (record == nullptr)
            return LUA_NOREF;
        record->owner = ELuaObjectOwner::Program;
        lua_pushvalue(state, index);
        return luaL_ref(state, LUA_REGISTRYINDEX);
    }

    // The owner's last word before it deletes the object: the userdata forgets the
    // object, loses its metatable (scripts can no longer call or collect through it)
    // and its fields, and the owner's reference is dropped.
    static void Detach(lua_State* state, int reference)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, reference);
        if (Record* record = ToRecord(state, -1)) {
            record->object = nullptr;
            luaL_unref(state, LUA_REGISTRYINDEX, record->instanceTable);
            record->instanceTable = LUA_NOREF;
            lua_pushnil(state);
            lua_setmetatable(state, -2);
        }
        lua_pop(state, 1);
        luaL_unref(state, LUA_REGISTRYINDEX, reference);
    }

    // The dispatch of every method: checks and removes the receiver, then calls the row
    // of the first upvalue. No C++ exception crosses into Lua; Lua errors raised by the
    // method (luaL_checkudata) pass through, destroying its locals. Only std::exception
    // is caught: a catch-all would also stop Lua's own errors, which unwind as foreign
    // exceptions.
    static int Thunk(lua_State* state)
    {
        T* object = Check(state, 1);
        lua_remove(state, 1);
        const auto* row = static_cast<const MethodEntry*>(lua_touserdata(state, lua_upvalueindex(1)));
        int results = 0;
        bool failed = false;
        try {
            results = (object->*(row->method))(state);
        } catch (const std::exception& error) {
            lua_pushstring(state, error.what());
            failed = true;
        }
        if (failed)
            return lua_error(state);
        return results;
    }

    // "__index": methods first, then the object's own fields.
    static int Index(lua_State* state)
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, s_MethodsReference);
        lua_pushvalue(state, 2);
        lua_gettable(state, -2);
        if (!lua_isnil(state, -1))
            return 1;
        lua_pop(state, 2);
        const auto* record = static_cast<const Record*>(lua_touserdata(state, 1));
        lua_rawgeti(state, LUA_REGISTRYINDEX, record->instanceTable);
        lua_pushvalue(state, 2);
        lua_gettable(state, -2);
        return 1;
    }

    // "__newindex": always into the object's own fields, never the method table.
    static int NewIndex(lua_State* state)
    {
        const auto* record = static_cast<const Record*>(lua_touserdata(state, 1));
        lua_rawgeti(state, LUA_REGISTRYINDEX, record->instanceTable);
        lua_pushvalue(state, 2);
        lua_pushvalue(state, 3);
        lua_settable(state, -3);
        lua_settop(state, 0);
        return 0;
    }

    static int ToString(lua_State* state)
    {
        constexpr size_t kPointerTextSize = 32;
        const auto* record = static_cast<const Record*>(lua_touserdata(state, 1));
        char pointer[kPointerTextSize];
        std::snprintf(pointer, sizeof pointer, "%p", static_cast<const void*>(record->object));
        lua_pushfstring(state, "%s (%s)", T::className, pointer);
        return 1;
    }

    // "__gc": releases the fields; deletes the object only when the script owns it.
    static int Gc(lua_State* state)
    {
        auto* record = static_cast<Record*>(lua_touserdata(state, 1));
        luaL_unref(state, LUA_REGISTRYINDEX, record->instanceTable);
        record->instanceTable = LUA_NOREF;
        if (record->owner == ELuaObjectOwner::Script)
            delete record->object;
        record->object = nullptr;
        return 0;
    }

private:
    static void SetFunction(lua_State* state, int table, const char* name, lua_CFunction function)
    {
        lua_pushcclosure(state, function, 0);
        lua_setfield(state, table, name);
    }

    static int AbsoluteIndex(lua_State* state, int index)
    {
        return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
    }

    // A userdata without object yet, with the class metatable and an empty field table.
    static Record* PushRecord(lua_State* state, ELuaObjectOwner owner)
    {
        auto* record = new (lua_newuserdata(state, sizeof(Record))) Record{nullptr, LUA_NOREF, owner};
        lua_getfield(state, LUA_REGISTRYINDEX, T::className);
        lua_setmetatable(state, -2);
        lua_newtable(state);
        record->instanceTable = luaL_ref(state, LUA_REGISTRYINDEX);
        return record;
    }

    static T* Construct(lua_State* state)
    {
        if constexpr (std::is_constructible_v<T, lua_State*>)
            return new T(state);
        else
            return new T();
    }

    static inline int s_MethodsReference = LUA_NOREF;
};
