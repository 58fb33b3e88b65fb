// A unit of the unit scene whose controller plays animations of the skinning scene's
// keyed objects: "walk" (0.5 s) on the bone root, "turn" (0.3 s) on Morph, "long" (2 s)
// on the bone root. A frame moves the clock on, steps the keyed objects and updates the
// unit.
#pragma once

#include "Units/AnimationController.h"
#include "Units/UnitSceneFixture.h"

#include <memory>
#include <string>

namespace UnitsTest {

class UnitAnimationFixture : public UnitSceneFixture {
protected:
    static constexpr float kWalkLength = 0.5f;
    static constexpr float kLongLength = 2.0f;

    void SetUp() override
    {
        UnitSceneFixture::SetUp();
        keyed = std::make_unique<Scene>(device);
        keyed->Load((TestSupport::BuildFolder() / "units_packs" / "skinning.sss").string(), nullptr);
        ASSERT_NE(Keyed("Bone01"), nullptr) << "the skinning pack did not load";
        keyed->GetRoot()->UpdateHierarchy();
        unit = MakeUnit(0, 5, 5);
        ASSERT_NE(unit, nullptr);
        AddAnimations(*unit);
    }

    void TearDown() override
    {
        manager.reset();
        keyed.reset();
        UnitSceneFixture::TearDown();
    }

    Object* Keyed(const std::string& name) const { return keyed->GetObject(name, Object::kTypeObject); }

    // Frames of 1/30 s: 15 frames are 0.5 s.
    void AddAnimations(CUnit& target) const
    {
        AnimationController& controller = target.GetAnimationController();
        controller.AddMatrixAnimation("walk", Keyed("Bone01"), 0, 15);
        controller.AddMatrixAnimation("turn", Keyed("Morph"), 0, 9);
        controller.AddMatrixAnimation("long", Keyed("Bone01"), 0, 60);
    }

    // The keyed objects step to the clock, then the unit updates.
    void Step(CUnit& target)
    {
        keyed->GetRoot()->UpdateHierarchy();
        target.Update(lua.Get());
    }
    // One frame: the unit's update, then the clock moves on by the frame time.
    void Frame()
    {
        Step(*unit);
        NextFrame();
    }

    std::unique_ptr<Scene> keyed;
    CUnit* unit = nullptr;
};

} // namespace UnitsTest
