// One frame of a scene script: lua_Proxy::Render of a Render function that moves 100
// geometry objects through their "lua_GeomObject" handles (SetPosition, GetPosition) and
// turns them through their "lua_Object" handles (the geometry class has no RotateX). "allocs" counts the
// program's own allocations (Lua's come from its own allocator).
#include "Engine/Effects/LuaState.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Units/SceneScriptState.h"
#include "Units/lua_Proxy.h"

#include "support/BenchDevice.h"
#include "support/ReportAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kObjectCount = 100;

constexpr const char* kScript = R"(
function Proxy:Init()
    local scene = self:GetScene()
    Turned, Handles = {}, {}
    for i = 1, 100 do
        Turned[i] = scene:GetObject("Moved" .. i)
        Handles[i] = scene:GetGeomObject("Moved" .. i)
    end
    Frame = 0
end

function Proxy:Render()
    Frame = Frame + 1
    local sum = 0
    for i, handle in ipairs(Handles) do
        handle:SetPosition(i, Frame % 10, 0)
        Turned[i]:RotateX(5)
        local position = handle:GetPosition()
        sum = sum + position[1] + position[2]
    end
    Sum = sum
end
)";

void SceneScriptFrame(benchmark::State& state)
{
    BenchSupport::ManagedDevice device;
    {
        Scene scene(device.Device());
        for (int i = 1; i <= kObjectCount; ++i)
            scene.AddObject(new GeomObject("Moved" + std::to_string(i)));
        lua_State* lua = InitLuaState();
        lua_Proxy* proxy = RegisterLuaSceneClasses(lua);
        proxy->SetMainScene(&scene);
        if (LoadLuaText(lua, kScript) != 0 || lua_pcall(lua, 0, 0, 0) != 0 || !Init(lua))
            std::abort();
        proxy->Render(lua);
        const uint64_t before = BenchSupport::AllocationCount();
        for (auto _ : state)
            proxy->Render(lua);
        BenchSupport::ReportAllocations(state, before);
        state.counters["objects"] = kObjectCount;
        // The positions read back in the last frame: 0 would mean the script did not run.
        lua_getglobal(lua, "Sum");
        if (lua_tonumber(lua, -1) == 0)
            state.SkipWithError("the script's Render did not run");
        lua_pop(lua, 1);
        lua_close(lua);
    }
}
BENCHMARK(SceneScriptFrame)->Unit(benchmark::kMicrosecond);

} // namespace
