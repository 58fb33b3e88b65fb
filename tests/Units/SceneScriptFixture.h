// The scene-scripting fixture (tests/data/units/scripting.json) loaded on the reference
// device, with a scene-script state in which the scene classes are registered and the
// proxy sees the scene as its main scene. The state is closed before the scene goes,
// as a host does.
#pragma once

#include "Engine/Effects/LuaState.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Units/SceneScriptState.h"
#include "Units/lua_Proxy.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UnitsTest {

class SceneScriptFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((TestSupport::BuildFolder() / "units_packs" / "scripting.sss").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Twin"), nullptr) << "the scripting pack did not load";
        scene->GetRoot()->UpdateHierarchy();
        state = InitLuaState();
        ASSERT_NE(state, nullptr);
        proxy = RegisterLuaSceneClasses(state);
        ASSERT_NE(proxy, nullptr);
        proxy->SetMainScene(scene.get());
    }

    void TearDown() override
    {
        CloseState();
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        ResetTimerModeForTests();
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    void CloseState()
    {
        if (state != nullptr)
            lua_close(state);
        state = nullptr;
        proxy = nullptr;
    }

    // Runs the chunk (loaded as a host loads scripts); the error text, or empty.
    std::string Run(const std::string& code)
    {
        const int top = lua_gettop(state);
        std::string error;
        if (LoadLuaText(state, code) != 0 || lua_pcall(state, 0, 0, 0) != 0)
            error = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no text)";
        lua_settop(state, top);
        return error;
    }
    // The number a Lua expression gives.
    double Number(const std::string& expression)
    {
        const int top = lua_gettop(state);
        EXPECT_EQ(LoadLuaText(state, "return " + expression), 0) << expression;
        EXPECT_EQ(lua_pcall(state, 0, 1, 0), 0) << lua_tostring(state, -1);
        const double value = lua_tonumber(state, -1);
        lua_settop(state, top);
        return value;
    }
    std::string Text(const std::string& expression)
    {
        const int top = lua_gettop(state);
        EXPECT_EQ(LoadLuaText(state, "return " + expression), 0) << expression;
        EXPECT_EQ(lua_pcall(state, 0, 1, 0), 0) << lua_tostring(state, -1);
        const char* text = lua_tostring(state, -1);
        const std::string value = text != nullptr ? text : "(not a string)";
        lua_settop(state, top);
        return value;
    }

    Object* Find(const std::string& name) const { return scene->GetObject(name, Object::kTypeObject); }

    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
    lua_State* state = nullptr;
    lua_Proxy* proxy = nullptr;
};

} // namespace UnitsTest
