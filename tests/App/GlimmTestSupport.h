// The winged characters' tests: the built-in scene on the debug frame timer, characters
// made from its roots, and the view planes set by hand.
#pragma once

#include "App/Glimm.h"
#include "App/GlimmPlace.h"
#include "BuiltInSceneFixture.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/System/FormatString.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Win32/Random.h"

#include <memory>
#include <string>
#include <vector>

namespace GlimmTest {

constexpr float kFrame = 1.0f / 30.0f;

// Every point lies outside (far outside) or inside (far inside) all six planes.
inline void SetViewPlanes(float d)
{
    auto& planes = const_cast<FrustumPlaneSet&>(Camera::GetAppliedFrustumPlanes());
    planes.fill(FrustumPlane{0.0f, 0.0f, 0.0f, d});
}
inline void NothingInView()
{
    SetViewPlanes(-1000.0f);
}
inline void EverythingInView()
{
    SetViewPlanes(1000.0f);
}

class GlimmFixture : public AppTest::BuiltInSceneFixture {
protected:
    void SetUp() override
    {
        // Before the scene loads: its objects' clocks follow the frame timer of this mode.
        SetDebugTimerMode();
        GetGlobalTimer()->SetTime(0.0f);
        RebindGlimmFlightTimerForTests();
        AppTest::BuiltInSceneFixture::SetUp();
        scene->GetRoot()->UpdateHierarchy();
        crt::srand(5);
        savedWait = WaitTimeBetweenFlyingGlimms;
        NothingInView();
    }

    void TearDown() override
    {
        glimms.clear();
        WaitTimeBetweenFlyingGlimms = savedWait;
        SetViewPlanes(0.0f);
        AppTest::BuiltInSceneFixture::TearDown();
        ResetTimerModeForTests();
        RebindGlimmFlightTimerForTests();
    }

    GeomObject* Geom(const std::string& name)
    {
        GeomObject* object = scene->GetGeomObject(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    GeomObject* Root(int index) { return Geom(FormatString("Glimm_root%02d", index)); }

    Glimm& MakeGlimm(int index)
    {
        glimms.push_back(std::make_unique<Glimm>(Root(index)));
        return *glimms.back();
    }

    // The frame timer moves on and the scene takes its step, frame by frame.
    void Run(float seconds)
    {
        const float end = clock + seconds;
        while (clock + kFrame < end) {
            clock += kFrame;
            Step();
        }
        clock = end;
        Step();
    }

    void Step()
    {
        GetGlobalTimer()->SetTime(clock);
        scene->GetRoot()->UpdateHierarchy();
    }

    // The texture factor the object's state overrides set on the device.
    DWORD TextureFactor(GeomObject* object)
    {
        object->ApplyStateMap(*CDeviceManager::GetInstance());
        DWORD value = 0;
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
        return value;
    }

    float clock = 0.0f;
    float savedWait = 0.0f;
    TuningControl tuning;
    std::vector<std::unique_ptr<Glimm>> glimms;
};

} // namespace GlimmTest
