/*
 * Follows a light from its pack record to the device. A record fills the D3DLIGHT9 according to
 * the light's type, hierarchy updates copy the node's position and direction into it while the
 * light is enabled, and LightManager::Update numbers the enabled lights in list order and sends
 * the first eight to the device. A test must therefore update the hierarchy before the manager, or
 * the device gets an old position. The call log and the device hooks show which calls are made and
 * what happens when one fails.
 */
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "SceneTestSupport.h"
#include "support/GraphicsTestDevice.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Platform::D3D9Call;

// Deletes through the base class pointer, which relies on Object having a virtual destructor.
struct Deleter {
    void operator()(Object* object) const { delete object; }
};
using LightPtr = std::unique_ptr<Light, Deleter>;

void SetColour(ScenePack::Color* colour, float r, float g, float b, float a)
{
    colour->set_r(r);
    colour->set_g(g);
    colour->set_b(b);
    colour->set_a(a);
}

// Range, attenuation and cone values are filled in whatever the type, so the tests can see which
// of them a type ignores.
ScenePack::Light LightRecord(const std::string& name, ScenePack::Light::Type type)
{
    ScenePack::Light record;
    record.mutable_object()->set_name(name);
    record.set_type(type);
    SetColour(record.mutable_diffuse(), 1, 0.5f, 0.25f, 1);
    SetColour(record.mutable_specular(), 0.1f, 0.2f, 0.3f, 0.4f);
    SetColour(record.mutable_ambient(), 0, 0, 0, 1);
    record.set_range(500);
    record.set_attenconst(1);
    record.set_attenlinear(0.01f);
    record.set_attenquad(0);
    record.set_falloff(2);
    record.set_theta(0.5f);
    record.set_phi(0.7f);
    record.add_excludedobject("Water");
    record.add_excludedobject("Sky");
    return record;
}

class LightTest : public GraphicsTest::DeviceLayerTest {
protected:
    // Enabled lights named L0, L1 ... appended to the manager.
    void AddLights(int count)
    {
        // Numbering starts at L0 on each call, so calling this twice gives duplicate names. The
        // manager gets plain pointers; the fixture's list keeps the ownership.
        for (int i = 0; i < count; ++i) {
            lights.emplace_back(new Light("L" + std::to_string(i)));
            lights.back()->Enable();
            lightManager->AddLight(lights.back().get(), true);
        }
    }

    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        lightManager = std::make_unique<LightManager>();
    }
    void TearDown() override
    {
        // The lights go first, while the manager holding pointers to them still exists, then the
        // manager, and the device layer last.
        lights.clear();
        lightManager.reset();
        DeviceLayerTest::TearDown();
    }

    std::unique_ptr<LightManager> lightManager;
    std::vector<LightPtr> lights;
};

TEST_F(LightTest, PointRecord)
{
    LightPtr light(new Light(LightRecord("Lamp", ScenePack::Light::POINT)));
    const D3DLIGHT9& d3d = light->GetD3DLight();
    EXPECT_EQ(light->GetType(), Object::kTypeLight);
    EXPECT_EQ(d3d.Type, D3DLIGHT_POINT);
    EXPECT_EQ(d3d.Diffuse.g, 0.5f);
    EXPECT_EQ(d3d.Specular.a, 0.4f);
    EXPECT_EQ(d3d.Range, 500.0f);
    EXPECT_EQ(d3d.Attenuation0, 1.0f);
    EXPECT_EQ(d3d.Attenuation1, 0.01f);
    EXPECT_EQ(d3d.Attenuation2, 0.0f);
    // The record sets theta to 0.5, so a zero here means it was deliberately not copied for a
    // point light.
    EXPECT_EQ(d3d.Theta, 0.0f) << "cone values belong to spot lights";
    EXPECT_EQ(light->GetShaderRange(), 500.0f);
    EXPECT_EQ(light->GetShaderAttenuationSmooth(), 0.0f);
    // A light built from a record starts disabled and has no effect until Enable is called.
    EXPECT_FALSE(light->IsEnabled());
    EXPECT_TRUE(light->IsExcluded("Sky"));
    // Excluded names are compared with case.
    EXPECT_FALSE(light->IsExcluded("sky"));
}

TEST_F(LightTest, SpotAndDirectionalRecords)
{
    LightPtr spot(new Light(LightRecord("Spot", ScenePack::Light::SPOT)));
    EXPECT_EQ(spot->GetD3DLight().Type, D3DLIGHT_SPOT);
    EXPECT_EQ(spot->GetD3DLight().Falloff, 2.0f);
    EXPECT_EQ(spot->GetD3DLight().Phi, 0.7f);
    EXPECT_EQ(spot->GetD3DLight().Range, 500.0f);

    // A directional light keeps the colours but none of the range, attenuation or cone values,
    // though the record has them all. Its shader range is 0 too, so 0 here does not mean a light
    // that reaches nowhere.
    LightPtr sun(new Light(LightRecord("Sun", ScenePack::Light::DIRECTIONAL)));
    const D3DLIGHT9& d3d = sun->GetD3DLight();
    EXPECT_EQ(d3d.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(d3d.Diffuse.r, 1.0f);
    EXPECT_EQ(d3d.Range, 0.0f);
    EXPECT_EQ(d3d.Attenuation0, 0.0f);
    EXPECT_EQ(d3d.Falloff, 0.0f);
    EXPECT_EQ(sun->GetShaderRange(), 0.0f);
}

TEST_F(LightTest, EnabledLightsFollowTheirNode)
{
    LightPtr light(new Light("Lamp"));
    Object parent("parent");
    parent.AddChild(light.get());
    light->Enable();
    parent.UpdateHierarchy();
    SceneTest::ExpectVectorNear(&light->GetD3DLight().Position.x, {0, 0, 0});
    // An unrotated light shines along its local -z axis.
    SceneTest::ExpectVectorNear(&light->GetD3DLight().Direction.x, {0, 0, -1});

    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, 3.14159265f / 2);
    // Rotation first, then translation, so the position stays (1, 2, 3). A quarter turn about x
    // takes the direction (0, 0, -1) to (0, 1, 0), as checked at the end.
    light->SetLocalMatrix(turn * SceneTest::Translation(1, 2, 3));
    light->Disable();
    parent.UpdateHierarchy();
    // A disabled light stays put.
    SceneTest::ExpectVectorNear(&light->GetD3DLight().Position.x, {0, 0, 0});
    light->Enable();
    parent.UpdateHierarchy();
    SceneTest::ExpectVectorNear(&light->GetD3DLight().Position.x, {1, 2, 3});
    SceneTest::ExpectVectorNear(&light->GetD3DLight().Direction.x, {0, 1, 0});
    // The parent is the later local and is destroyed first, so the light is detached before that
    // happens.
    parent.RemoveChild(light.get());
}

TEST_F(LightTest, ThreeLightsTakeSlotsInListOrderAndOldSlotsGoDark)
{
    // The previous frame left slots 0..4 on.
    for (DWORD slot = 0; slot < 5; ++slot)
        manager->LightEnable(slot, TRUE);
    AddLights(3);
    // Logging starts after the setup, so the enable calls that prepared the slots are not counted.
    StartCallLog();
    lightManager->Update();

    EXPECT_EQ(manager->GetLightManager(), lightManager.get());
    ASSERT_EQ(lightManager->GetActiveLightCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lights[i]->GetSlot(), i);
        EXPECT_EQ(lightManager->GetActiveLight(i), lights[i].get());
    }
    // All slots that were on are switched off first, then the new lights are switched on. Slots 0
    // to 2 thus get two calls each, while 3 and 4 stay dark; without the first pass they would
    // keep shining with last frame's lights.
    EXPECT_EQ(CallTexts(D3D9Call::LightEnable),
              (std::vector<std::string>{"LightEnable(0, 0)", "LightEnable(1, 0)", "LightEnable(2, 0)",
                                        "LightEnable(3, 0)", "LightEnable(4, 0)", "LightEnable(0, 1)",
                                        "LightEnable(1, 1)", "LightEnable(2, 1)"}));
    EXPECT_EQ(Calls(D3D9Call::SetLight), 3u);
    EXPECT_EQ(manager->GetEnabledLightCount(), 3u);
    BOOL on = FALSE;
    device->GetLightEnable(3, &on);
    EXPECT_FALSE(on);
}

TEST_F(LightTest, TheDeviceGetsTheLightsWorldPosition)
{
    AddLights(1);
    Object parent("parent");
    parent.AddChild(lights[0].get());
    lights[0]->SetLocalMatrix(SceneTest::Translation(7, 8, 9));
    // This step writes the world position into the light's structure. Update only passes that
    // structure on.
    parent.UpdateHierarchy();
    lightManager->Update();
    D3DLIGHT9 set{};
    device->GetLight(0, &set);
    EXPECT_EQ(set.Position.x, 7.0f);
    EXPECT_EQ(set.Position.z, 9.0f);
    parent.RemoveChild(lights[0].get());
}

TEST_F(LightTest, OnlyEightLightsReachTheDevice)
{
    AddLights(10);
    lightManager->Update();
    // Slot numbers run on past the device's eight, so lights 8 and 9 have a number but are not
    // active. A slot number alone does not prove that a light is lit.
    EXPECT_EQ(lightManager->GetActiveLightCount(), 8);
    EXPECT_EQ(lights[7]->GetSlot(), 7);
    EXPECT_EQ(lights[8]->GetSlot(), 8);
    EXPECT_EQ(lights[9]->GetSlot(), 9);

    StartCallLog();
    lights[9]->SetDeviceLightEnabled(false);
    EXPECT_EQ(Calls(D3D9Call::LightEnable), 0u) << "slot 9 is no device slot";
    lights[2]->SetDeviceLightEnabled(false);
    EXPECT_EQ(CallTexts(D3D9Call::LightEnable), (std::vector<std::string>{"LightEnable(2, 0)"}));
}

TEST_F(LightTest, ADisabledLightUsesNoSlotNumber)
{
    AddLights(3);
    lights[1]->Disable();
    lightManager->RenumberSlots();
    EXPECT_EQ(lights[0]->GetSlot(), 0);
    // A disabled light gets -1 and the next enabled one takes the number it would have had, which
    // keeps the device slots free of gaps.
    EXPECT_EQ(lights[1]->GetSlot(), -1);
    EXPECT_EQ(lights[2]->GetSlot(), 1);
    lightManager->Update();
    EXPECT_EQ(lightManager->GetActiveLightCount(), 2);
    EXPECT_EQ(lightManager->GetActiveLight(1), lights[2].get());
    // An index past the end gives null. The light count includes the disabled light, unlike the
    // active count.
    EXPECT_EQ(lightManager->GetLight(3), nullptr);
    EXPECT_EQ(lightManager->GetLightCount(), 3);
}

TEST_F(LightTest, AFailedDeviceCallLeavesTheCacheButKeepsTheSlot)
{
    AddLights(2);
    // Only the next SetLight fails, the one for slot 0. The unusual range of 123 marks that light,
    // so finding it in the cache would mean the cache claims something the device never accepted.
    // The second light must still be handled normally.
    Hooks().FailNext(D3D9Call::SetLight, D3DERR_INVALIDCALL);
    lights[0]->GetD3DLight().Range = 123;
    lightManager->Update();
    D3DLIGHT9 cached{};
    manager->GetLight(0, &cached);
    EXPECT_NE(cached.Range, 123.0f);
    EXPECT_EQ(lights[1]->GetSlot(), 1);
    EXPECT_EQ(lightManager->GetActiveLightCount(), 2);
}

} // namespace
