// The water renderer's tests: the fixture pond scene with a ShallowWater on "Water01"
// (its own simple object too), the wavy bumps and the sky, "water.fx", and a tuning tree
// the test fills before Init. Targets are 128 pixels square unless a test says otherwise.
#pragma once

#include "Nature/ShallowWater.h"
#include "WaterfallPondFixture.h"

#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Graphics/TextureMixer.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include <string>
#include <vector>

namespace WaterTest {

inline constexpr float kTargetSize = 128.0f;

// The name of a logged D3DPERF_BeginEvent: its second argument points at the wide text.
inline std::string EventName(const Platform::D3D9CallRecord& record)
{
    const auto* name = reinterpret_cast<const wchar_t*>(record.args[1]);
    std::string text;
    for (; name != nullptr && *name != 0; ++name)
        text += static_cast<char>(*name);
    return text;
}

class ShallowWaterFixture : public PondFixture {
protected:
    void SetUp() override
    {
        PondFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        lamp = scene->GetGeomObject("Lamp01");
        roof = scene->GetGeomObject("Roof01");
        ASSERT_TRUE(lamp && roof);
        shallow = std::make_unique<ShallowWater>();
        shallow->GetTimer() = CLocalTimer(1.0f, 0.0, &debugTimer);
        shallow->SetEffectFileName("water.fx");
        shallow->SetWaterObjects(water, water);
        shallow->SetEnvironmentTexture(skyCube);
        for (int layer = 0; layer < 3; ++layer)
            shallow->SetBumpTexture(waves, layer);
    }

    void TearDown() override
    {
        Platform::GetD3D9TestHooks().Reset();
        shallow.reset();
        PondFixture::TearDown();
    }

    // Every target size key of both qualities.
    void SetTargetSizes(float size)
    {
        for (const char* texture : {"Refraction", "Reflection", "Depth", "Specular"})
            for (const char* quality : {"Hi", "Low"})
                for (const char* side : {"Width", "Height"})
                    *tuning.GetValue(std::string("Water.") + texture + "Texture." + quality + "." + side,
                                     0.0f) = size;
    }

    void InitAt(int quality, float targetSize = kTargetSize)
    {
        SetTargetSizes(targetSize);
        shallow->SetQuality(quality);
        shallow->Init(&tuning, "ignored", false);
    }

    // One frame as the scene application draws it.
    void RenderFrame()
    {
        debugTimer.Update();
        shallow->RenderTextures(camera);
        shallow->SetFogColor(0.6f, 0.7f, 0.8f);
        scene->UpdateAndRender();
        shallow->Render();
    }

    uint64_t Draws() { return Platform::GetDeviceStats(device).drawCalls; }

    GeomObject* lamp = nullptr;
    GeomObject* roof = nullptr;
    std::unique_ptr<ShallowWater> shallow;
};

} // namespace WaterTest
