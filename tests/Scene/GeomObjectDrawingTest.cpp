// Drawing geometry objects: what an invisible or culled object draws, the render state
// overrides, lights switched off around a draw, and the render-queue parts' keys.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/GeomObjectPart.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Scene/Mesh.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace MeshTest;
using Platform::D3D9Call;

// The vertices are zero bytes, so all three lie at the origin and the world matrix alone places
// the object. A vertex takes 32 bytes in kFormat112 and 24 in 0x012, the other format used here,
// which has no texture coordinates.
ScenePack::GeomObject OneMesh(const std::string& name, uint32_t format = kFormat112)
{
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(name);
    const uint32_t size = format == kFormat112 ? 32 : 24;
    *record.add_meshframe()->add_mesh() = Record(format, std::string(3 * size, '\0'), 3, {0, 1, 2});
    return record;
}

class GeomObjectDrawingTest : public MeshFixture {
protected:
    using Ptr = std::unique_ptr<GeomObject, ObjectDeleter>;
    // Mesh culling is off and no material is set, so whether something is drawn depends on the
    // object state that a test changes.
    Ptr Make(const std::string& name, uint32_t format = kFormat112)
    {
        Ptr object(new GeomObject(OneMesh(name, format), scene.get()));
        for (int i = 0; i < object->GetMeshCount(); ++i) {
            object->GetMesh(i)->SetMaterial(nullptr);
            object->GetMesh(i)->SetCulling(false);
        }
        return object;
    }

    // The light calls and draws of the call log, in order.
    static std::vector<std::string> LightsAndDraws()
    {
        std::vector<std::string> calls;
        // Light calls keep their arguments while draws become a plain word, so a test can compare
        // the order without fixing the draw parameters.
        for (const auto& record : Hooks().CallLog())
            if (record.call == D3D9Call::LightEnable)
                calls.push_back(record.ToString());
            else if (record.call == D3D9Call::DrawIndexedPrimitive)
                calls.push_back("draw");
        return calls;
    }
};

TEST_F(GeomObjectDrawingTest, DrawingPublishesTheObjectAndItsWorldMatrix)
{
    Ptr tree = Make("Tree01");
    tree->GetWorldMatrix()._41 = 3.0f;
    StartCallLog();
    tree->DrawMesh(device, 0, 0);
    EXPECT_EQ(GeomObject::GetDrawnObject(), tree.get());
    EXPECT_EQ(manager->GetTransform(D3DTS_WORLD)->_41, 3.0f);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
    // The published pointer must not outlive the object, so destroying the object has to clear it.
    tree.reset();
    EXPECT_EQ(GeomObject::GetDrawnObject(), nullptr);

    Ptr empty(new GeomObject("Empty"));
    empty->DrawMesh(device, 0, 0);
    EXPECT_EQ(GeomObject::GetDrawnObject(), nullptr) << "an object without meshes publishes nothing";
}

TEST_F(GeomObjectDrawingTest, HiddenOrCulledObjectsDrawAtMostTheirDebugDrawing)
{
    Ptr rock = Make("Rock");
    rock->SetVisible(false, false);
    StartCallLog();
    rock->DrawMesh(device, 0, 0);
    EXPECT_EQ(AllCalls(), 0u);

    rock->SetDebugFlags();
    rock->DrawMesh(device, 0, 0);
    // State 8 is the fill mode and value 2 is wireframe. A hidden object with debug flags reaches
    // the device for this drawing, yet it is not published as the drawn object.
    EXPECT_EQ(CallTexts(D3D9Call::SetRenderState).front(), "SetRenderState(8, 2)") << "the wireframe";
    EXPECT_NE(GeomObject::GetDrawnObject(), rock.get());
    rock->ClearDebugFlags();

    // The object is made visible again so that the culled flag alone stops the draw.
    rock->SetVisible(true, false);
    rock->SetCulled(true);
    StartCallLog();
    rock->DrawMesh(device, 0, 0);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 0u);
    rock->SetOctreeCulling(false);
    rock->DrawMesh(device, 0, 0);
    EXPECT_EQ(Calls(D3D9Call::DrawIndexedPrimitive), 1u);
}

TEST_F(GeomObjectDrawingTest, OverridesHoldForTheDrawAndEqualValuesCostNothing)
{
    Ptr bug = Make("Bug");
    bug->SetSourceBlend(D3DBLEND_SRCALPHA);
    bug->SetDestinationBlend(D3DBLEND_ONE);
    bug->SetAlphaBlend(true);
    bug->SetZWrite(0);
    bug->SetDepthBias(0.5f);
    bug->SetTextureFactor(0x12345678);
    StartCallLog();
    bug->ApplyRenderStates(*manager);
    // States 14, 19, 20, 195, 27 and 60 are z-write, source blend, destination blend, depth bias,
    // alpha blending and texture factor. The comparison fixes their order, which is not the order
    // of the setter calls above. Direct3D takes the depth bias as the bits of a float, hence the
    // bit_cast, and 305419896 is 0x12345678.
    EXPECT_EQ(
        CallTexts(D3D9Call::SetRenderState),
        (std::vector<std::string>{"SetRenderState(14, 0)", "SetRenderState(19, 5)", "SetRenderState(20, 2)",
                                  "SetRenderState(195, " + std::to_string(std::bit_cast<DWORD>(0.5f)) + ")",
                                  "SetRenderState(27, 1)", "SetRenderState(60, 305419896)"}));
    StartCallLog();
    bug->ApplyRenderStates(*manager);
    EXPECT_EQ(Calls(D3D9Call::SetRenderState), 0u) << "the cache absorbs equal values";

    manager->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    bug->DrawMesh(device, 0, 0);
    EXPECT_EQ(manager->GetRenderState(D3DRS_ZWRITEENABLE), DWORD(TRUE)) << "undone after the draw";
    // The z-write override is still 0 while the manager is back at TRUE, so zero calls also show
    // that ApplyStateMap does not cover that override. With the texture factor removed it has
    // nothing to send.
    bug->RemoveStateOverride(D3DRS_TEXTUREFACTOR);
    StartCallLog();
    bug->ApplyStateMap(*manager);
    EXPECT_EQ(AllCalls(), 0u);
}

class GeomObjectLightTest : public GeomObjectDrawingTest {
protected:
    void SetUp() override
    {
        GeomObjectDrawingTest::SetUp();
        near.reset(new Light("Near"));
        far.reset(new Light("Far"));
        // Both lights reach ten units. Near stays at the origin, where the test objects are, and
        // Far is 1000 units away; Update runs after positions and ranges are set.
        far->GetWorldMatrix()._41 = 1000.0f;
        for (Light* light : {near.get(), far.get()}) {
            light->SetShaderRange(10.0f);
            light->Enable();
            lights.AddLight(light, true);
        }
        lights.Update();
    }

    LightManager lights;
    std::unique_ptr<Light, ObjectDeleter> near, far;
};

TEST_F(GeomObjectLightTest, ExcludedAndOutOfRangeLightsAreOffForTheDraw)
{
    Ptr rock = Make("Rock");
    rock->AddExcludedLight(near.get());
    StartCallLog();
    rock->DrawMesh(device, 0, 0);
    // Near is in range but excluded, and Far is not excluded but out of range, so both go off
    // before the draw and come back on after it.
    EXPECT_EQ(LightsAndDraws(), (std::vector<std::string>{"LightEnable(0, 0)", "LightEnable(1, 0)", "draw",
                                                          "LightEnable(0, 1)", "LightEnable(1, 1)"}));

    // A material without an ambient pass keeps every light in range of the test.
    Ptr lit = Make("Lit");
    Material plain;
    lit->GetMesh(0)->SetMaterial(&plain);
    StartCallLog();
    lit->DrawMesh(device, 0, 0);
    EXPECT_EQ(Calls(D3D9Call::LightEnable), 0u);

    // An object without meshes has no box for the test.
    std::vector<Light*> switchedOff;
    Ptr(new GeomObject("Empty"))->SwitchOffLights(switchedOff);
    EXPECT_TRUE(switchedOff.empty());
}

TEST_F(GeomObjectDrawingTest, PartsGroupOpaqueMeshesByVertexBuffer)
{
    // A and B have the same format and so share a vertex buffer; the different format of C puts it
    // in another one.
    Ptr a = Make("A"), b = Make("B"), c = Make("C", 0x012);
    RenderQueueObjectPart* partA = a->GetPart(0);
    RenderQueueObjectPart* partB = b->GetPart(0);
    RenderQueueObjectPart* partC = c->GetPart(0);
    EXPECT_EQ(a->GetPart(1), nullptr);
    EXPECT_EQ(a->GetPart(0), partA) << "made once";
    for (RenderQueueObjectPart* part : {partA, partB, partC})
        part->UpdateSortKeys();
    EXPECT_EQ(partA->GetGroup(), partB->GetGroup()) << "one shared vertex buffer";
    EXPECT_GT(partC->GetGroup(), partA->GetGroup());
    EXPECT_LT(partC->GetGroup(), RenderQueueObjectPart::kTransparentGroup);
}

TEST_F(GeomObjectDrawingTest, TransparentPartsSortFarFirstAndNaNDistancesBecomeZero)
{
    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Camera01"));
    camera->Apply(device);
    Material glass;
    glass.SetMapUsed(kSlotAlpha, true);
    Ptr near = Make("Near"), far = Make("Far");
    near->GetMesh(0)->SetMaterial(&glass);
    far->GetMesh(0)->SetMaterial(&glass);
    near->GetWorldMatrix()._41 = 5.0f;
    far->GetWorldMatrix()._41 = 10.0f;
    RenderQueueObjectPart* nearPart = near->GetPart(0);
    RenderQueueObjectPart* farPart = far->GetPart(0);
    nearPart->UpdateSortKeys();
    farPart->UpdateSortKeys();
    EXPECT_EQ(nearPart->GetGroup(), RenderQueueObjectPart::kTransparentGroup);
    // Transparent distances are negated, so the farther object at x = 10 gets the smaller key and
    // sorts ahead of the one at x = 5.
    EXPECT_LT(nearPart->GetDistance(), 0.0f);
    EXPECT_TRUE(RenderQueueObjectPart::SortsBefore(farPart, nearPart));

    Ptr lost = Make("Lost");
    // A NaN compares false with every value, which would leave a sort without a consistent order,
    // so the key has to become 0.
    lost->GetWorldMatrix()._41 = std::nanf("");
    RenderQueueObjectPart* lostPart = lost->GetPart(0);
    lostPart->UpdateSortKeys();
    EXPECT_EQ(lostPart->GetDistance(), 0.0f);
}

} // namespace

namespace {

TEST_F(GeomObjectDrawingTest, DebugDrawingOfAxesAndBox)
{
    Ptr rock = Make("Rock");
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // The overlay is a shared instance that may already hold lines, so the test measures the
    // growth from this count.
    const size_t start = overlay->GetLines().GetVertexCount();
    rock->SetDebugFlags();
    rock->DrawMesh(device, 0, 0);
    // Three axis lines and the box's twelve edges; the mesh's normals (three vertices).
    EXPECT_EQ(overlay->GetLines().GetVertexCount(), start + (3 + 12 + 3) * 2);
    EXPECT_EQ(GeomObject::GetDrawnObject(), rock.get());
}

TEST_F(GeomObjectDrawingTest, FrustumTestSetsTheWorldMatrixAndAsksEveryMesh)
{
    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Camera01"));
    camera->Apply(device); // looks along -z
    Ptr rock = Make("Rock");
    // From the origin a view along -z has z = -100 in front of it and z = +100 behind it. The test
    // also pins a side effect: IsInFrustum leaves the object's world matrix set in the manager.
    rock->GetWorldMatrix()._43 = -100.0f;
    EXPECT_TRUE(rock->IsInFrustum());
    EXPECT_EQ(manager->GetTransform(D3DTS_WORLD)->_43, -100.0f);
    rock->GetWorldMatrix()._43 = 100.0f;
    EXPECT_FALSE(rock->IsInFrustum());
}

} // namespace
