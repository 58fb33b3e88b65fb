// The units suite's skinning scene (tests/data/units/skinning.json) loaded on the
// reference device, with the frame timer in debug mode at 0 so that a test moves time
// itself.
#pragma once

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "support/GraphicsTestDevice.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UnitsTest {

// SetUp builds in layers: device, debug clock, disk storage, then the scene that is loaded through
// them. TearDown takes them down in reverse, so the scene is released while its storage and device
// still exist.
class SkinningSceneFixture : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        GraphicsTest::DeviceLayerTest::SetUp();
        SetDebugTimerMode();
        SetClock(0.0f);
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene = std::make_unique<Scene>(device);
        scene->Load((TestSupport::BuildFolder() / "units_packs" / "skinning.sss").string(), nullptr);
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with a scene that loaded nothing.
        ASSERT_NE(scene->GetGeomObject("Skin1"), nullptr) << "the skinning pack did not load";
        scene->GetRoot()->UpdateHierarchy();
    }

    void TearDown() override
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
        ResetTimerModeForTests();
        GraphicsTest::DeviceLayerTest::TearDown();
    }

    static void SetClock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
    static void AdvanceClock(float seconds)
    {
        // Each call builds on the timer's current time, so repeated advances add up.
        SetClock(static_cast<float>(GetGlobalTimer()->GetTime()) + seconds);
    }

    Object* Find(const std::string& name) const { return scene->GetObject(name, Object::kTypeObject); }
    GeomObject* Geometry(const std::string& name) const { return scene->GetGeomObject(name); }

    // The main storage is given this member's address, so it must be unregistered in TearDown,
    // before the fixture is destroyed.
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
};

} // namespace UnitsTest
