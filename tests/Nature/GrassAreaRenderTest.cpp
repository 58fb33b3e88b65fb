// The geometry of one area over the half-white density map, drawn from the fixture
// camera straight above the field with the blade layout and the sample's texture:
// blades grow on the left (white) half only.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Mesh.h"
#include "GrassTestSupport.h"
#include "Platform/Win32/Random.h"
#include "Render/NatureFixture.h"

namespace {

using namespace GrassTest;

constexpr D3DCOLOR kBlack = 0xFF000000;
// The alpha test keeps texels of at least 128 out of 255, so the mostly transparent parts of a
// blade leave the black background untouched.
constexpr DWORD kAlphaRef = 128;
// The blades reach 3 units from where they are planted, about 3 pixels on screen.
constexpr UINT kBladeReachPixels = 4;

class GrassAreaRenderTest : public NatureRenderTest::NatureFixture {
protected:
    void SetUp() override
    {
        NatureFixture::SetUp();
        // The base may skip or fail, and a return there does not stop this function, so it has to
        // be checked before the device is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        cacheStorage.SetRoot(cacheFolder.Path().string().c_str());
        Storage::GetMainStorage()->AddStorage(&cacheStorage, true);
        Storage::GetMainStorage()->AddStorage(&packs, false);
        // The managers outlive a single test, so they are reset once the storages are in place,
        // and the effect manager is made anew over the main storage.
        CResourceManager::SetInstance(nullptr);
        EffectManager::DestroyInstance();
        EffectManager::GetInstance(Storage::GetMainStorage());
        scene = std::make_unique<Scene>(device);
        scene->Load(Pack("grass").string(), nullptr);
        ASSERT_NE(scene->GetGeomObject("Grass_Sample01"), nullptr);
        // A fixed seed makes the random numbers repeat, which the golden image needs. It is set
        // after loading, so numbers drawn while loading cannot shift the sequence.
        crt::srand(1);
    }
    void TearDown() override
    {
        // The area was built with pointers to the controller and the scene, and the controller
        // with one to the scene, so they go in the reverse order of their creation.
        area.reset();
        controller.reset();
        scene.reset();
        EffectManager::DestroyInstance();
        // The main storage holds the addresses of these two members, so they are taken out before
        // the fixture is destroyed.
        Storage::GetMainStorage()->RemoveStorage(&packs);
        Storage::GetMainStorage()->RemoveStorage(&cacheStorage);
        NatureFixture::TearDown();
    }

    void DrawArea(IDirect3DBaseTexture9* texture)
    {
        scene->GetCamera("Camera")->Apply(device);
        device->SetTransform(D3DTS_WORLD, &scene->GetGeomObject("Grass_Surface01")->GetWorldMatrix());
        // With a black background, any pixel that is not black must come from a blade.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Blades are seen from either side, so neither winding may be culled.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, kAlphaRef);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetTexture(0, texture);
        // Colour and alpha both come straight from the texture, so neither lighting nor vertex
        // colour affects the picture.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetFVF(GrassArea::kBladeFVF);
        const auto& vertices = area->GetVertexRange();
        const auto& indices = area->GetIndexRange();
        device->SetStreamSource(0, vertices->GetBuffer(), vertices->GetOffset(), GrassArea::kBladeVertexSize);
        // SetIndices takes no offset, unlike the stream source, so the start of the area's index
        // range goes into the draw call instead.
        device->SetIndices(indices->GetBuffer());
        device->BeginScene();
        // The stream offset already starts the stream at the area's first vertex.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(area->GetTotalVertices()),
                                     indices->GetStartIndex(),
                                     static_cast<UINT>(area->GetTotalPrimitives()));
        device->EndScene();
        // A bound texture is referenced by the device, so it is unbound once drawn.
        device->SetTexture(0, nullptr);
    }

    TestSupport::TempDir cacheFolder;
    Storage::CDiskStorage cacheStorage;
    Storage::CDiskStorage packs;
    std::unique_ptr<Scene> scene;
    // The controller and the area are given the address of these caps, so the member is declared
    // before them and outlives both.
    D3DCAPS9 caps = CapsWithMaxIndex(65535);
    std::unique_ptr<GrassController> controller;
    std::unique_ptr<GrassArea> area;
};

TEST_F(GrassAreaRenderTest, BladesGrowOnTheWhiteHalfOnly)
{
    controller = std::make_unique<GrassController>(scene.get(), &caps);
    GeomObject* sample = scene->GetGeomObject("Grass_Sample01");
    area = std::make_unique<GrassArea>(controller.get(), scene.get(), &caps);
    // The field has 10 by 10 cells with one blade each, split into 5 by 5 sub-areas, at scale 1
    // with no scale variation.
    ASSERT_TRUE(area->Create(GrassAreaParams(sample, scene->GetGeomObject("Grass_Surface01"),
                                             "Grass_Half.jpg", 10, 10, 1.0f, 5, 5, 0, 1.0f, 0.0f)));
    Material* material = sample->GetMesh(0)->GetMaterial();
    ASSERT_NE(material, nullptr);
    IDirect3DTexture9* texture = material->GetEffect().GetDiffuseAlphaMap().GetFirstTexture();
    ASSERT_NE(texture, nullptr);
    DrawArea(texture);
    const TestSupport::Image image = Frame();
    // The camera looks down on the field's middle line (x 10), the screen's middle column.
    int bladePixels = 0;
    for (UINT y = 0; y < NatureRenderTest::kHeight; ++y)
        for (UINT x = 0; x < NatureRenderTest::kWidth; ++x) {
            // Alpha is masked out, since the cleared background has an alpha of 255 and would
            // otherwise count as lit.
            const bool lit = (image.At(x, y) & 0x00FFFFFF) != 0;
            bladePixels += lit ? 1 : 0;
            // A blade planted at the edge of the white half may lean over the middle, so the test
            // allows 4 pixels beyond it before demanding black.
            if (x > NatureRenderTest::kWidth / 2 + kBladeReachPixels)
                ASSERT_FALSE(lit) << x << ", " << y;
        }
    // An empty picture would pass the loop above, so a minimum number of lit pixels proves that
    // blades were drawn at all.
    EXPECT_GT(bladePixels, 100);
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "GrassAreaHalfMap"));
}

} // namespace
