// The built-in scene with the built-in tuning values, handed to a scene application as
// its main scene, for the butterflies and the glowing bugs.
#pragma once

#include "App/GlimmWyldraApp.h"
#include "BuiltInSceneFixture.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <gtest/gtest.h>

#include <memory>

namespace AppTest {

class FlyersFixture : public BuiltInSceneFixture {
protected:
    void SetUp() override
    {
        BuiltInSceneFixture::SetUp();
        // The flyers' clocks run on the test's clock: time spent in an update must not
        // count as flight time.
        SetDebugTimerMode();
        app = std::make_unique<CGlimmWyldraApp>("");
        ASSERT_TRUE(app->m_Tuning.LoadDefaults());
        scene->GetRoot()->UpdateHierarchy();
        app->m_pMainScene = scene.get();
    }

    void TearDown() override
    {
        app->CleanupScene();
        app->m_pMainScene = nullptr;
        app.reset();
        ResetTimerModeForTests();
        BuiltInSceneFixture::TearDown();
    }

    // The butterflies' clock moved on by whole seconds, an update each.
    void FlyButterflies(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            app->m_ButterflyTimer.SetTime(static_cast<float>(app->m_ButterflyTimer.GetTime()) + 1.0f);
            app->UpdateButterflies();
        }
    }

    void SetTuning(const std::string& name, float value) { *app->m_Tuning.GetValuePtr(name) = value; }

    std::unique_ptr<CGlimmWyldraApp> app;
};

} // namespace AppTest
