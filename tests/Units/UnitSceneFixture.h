// The units suite's unit scene (tests/data/units/units.json) on the reference device,
// a flat built net of 30 x 30 nodes one unit apart, a Lua state and a unit manager on
// all three. The frame timer runs in debug mode: a test sets the time and the frame
// time itself.
#pragma once

#include "Units/LuaTestState.h"
#include "Units/NetTestSupport.h"
#include "Units/UnitsTestSupport.h"

#include "Units/Unit.h"
#include "Units/UnitManager.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Nature/SurfaceNet.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UnitsTest {

inline constexpr int kNetSize = 30;

inline Picture FullPicture(int columns, int rows)
{
    return Picture(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '#'));
}

// A built net of full rows with its own cell sizes.
inline std::unique_ptr<SurfaceNet> SpacedSurfaceNet(int columns, int rows, float cellWidth, float cellHeight)
{
    RegularNet drawn;
    drawn.Init(0.0f, 0.0f, cellWidth * static_cast<float>(columns - 1),
               cellHeight * static_cast<float>(rows - 1), columns, rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            drawn.AddNode(row, column, 0.0f);
    drawn.BuildLinks();
    const TestSupport::TempDir folder;
    const std::string path = (folder.Path() / "Spaced.bin").string();
    EXPECT_TRUE(drawn.Save(path.c_str(), SurfaceHash()));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().string().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, true);
    auto net = std::make_unique<SurfaceNet>();
    EXPECT_TRUE(net->Load("Spaced.bin", nullptr, 0, 0));
    Storage::GetMainStorage()->RemoveStorage(&disk);
    return net;
}

class UnitSceneFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        SetDebugTimerMode();
        SetClock(0.0f);
        SetFrameTime(0.1f);
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((TestSupport::BuildFolder() / "units_packs" / "units.sss").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Body0"), nullptr) << "the unit pack did not load";
        scene->GetRoot()->UpdateHierarchy();
        net = BuiltSurfaceNet(FullPicture(kNetSize, kNetSize));
        manager = std::make_unique<UnitManager>(lua.Get());
        manager->SetScene(scene.get());
        manager->SetSurfaceNet(net.get());
    }

    void TearDown() override
    {
        SetUnitCollisionsEnabled(false);
        manager.reset();
        scene.reset();
        net.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        ResetTimerModeForTests();
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    static void SetClock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
    static void SetFrameTime(float seconds) { GetGlobalTimer()->SetSpeed(seconds); }
    // One frame of the debug timer: the time moves on by the frame time.
    static void NextFrame() { GetGlobalTimer()->Update(); }

    // The unit on DummyN and BodyN, named UN, placed at (x, y) on the net.
    CUnit* MakeUnit(int index, float x, float y)
    {
        const std::string number = std::to_string(index);
        CUnit* unit = manager->CreateUnit("Dummy" + number, "Body" + number, "U" + number);
        EXPECT_NE(unit, nullptr);
        if (unit != nullptr)
            unit->ForceSetPosition(At(x, y));
        return unit;
    }

    Storage::CDiskStorage disk;
    LuaTestState lua;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SurfaceNet> net;
    std::unique_ptr<UnitManager> manager;
};

} // namespace UnitsTest
