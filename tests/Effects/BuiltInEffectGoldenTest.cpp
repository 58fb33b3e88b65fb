// The built-in descriptions drawn on the gl backend through materials, pass by pass,
// against a golden image per family: a quad facing the camera with patterned maps.
#include "MaterialTestFixture.h"

#include "Effects/MapLoading.h"
#include "Engine/Effects/MapFormats.h"
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Storage/IStorageFile.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "support/BuiltInText.h"
#include "support/EffectQuad.h"
#include "support/GoldenImage.h"

using MaterialTest::MaterialFixture;

namespace {

constexpr UINT kSize = 64;

// An uncompressed 32-bit TGA of 8x8 texels: `a` and `b` in 2x2 checks.
std::string CheckerTga(uint32_t a, uint32_t b)
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 8;
    file[14] = 8;
    file[16] = 32;
    file[17] = 0x28;
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) {
            const uint32_t texel = ((x / 2 + y / 2) % 2) != 0 ? b : a;
            file.append(reinterpret_cast<const char*>(&texel), 4);
        }
    return file;
}

struct QuadVertex {
    float position[3];
    float normal[3];
    D3DCOLOR color;
    float texcoord0[2], texcoord1[2], texcoord2[2];
    float tangent[3], binormal[3];
};

const D3DVERTEXELEMENT9 kQuadElements[] = {
    {0, offsetof(QuadVertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(QuadVertex, normal), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, offsetof(QuadVertex, color), D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, offsetof(QuadVertex, texcoord0), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(QuadVertex, texcoord1), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, offsetof(QuadVertex, texcoord2), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, offsetof(QuadVertex, tangent), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, offsetof(QuadVertex, binormal), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    D3DDECL_END()};

const uint32_t kFaceColors[6] = {0xFF800000, 0xFF008000, 0xFF606060, 0xFF000080, 0xFF808000, 0xFF008080};

// The frame, then +X, -X, +Y, -Y, +Z, -Z.
const std::vector<const char*> kCubeFaces = {"checker.tga", "face_px.tga", "face_nx.tga", "face_py.tga",
                                             "face_ny.tga", "face_pz.tga", "face_nz.tga"};

struct Map {
    const char* type;
    std::vector<const char*> images; // an environment map's six cube faces after its frame
};

struct FamilyCase {
    const char* name;     // of the golden
    const char* resource; // the description
    const char* effect;   // its effect name
    std::vector<Map> maps;
    int lights = 0;
    std::vector<std::pair<const char*, uint32_t>> variables;
    std::string metadata;             // the record's JSON metadata, when not empty
    DWORD textureFactor = 0xFFFFFFFF; // what the drawing object sets after the material
    bool specularCube = false;        // the Specular map filled with a cube, as the scene does
    const char* technique = nullptr;  // forced, when not the first that validates
    uint32_t diffuse = 0xFFFFFFFF;    // the record's diffuse colour
    bool projectionMap = false;       // the Projection map filled, as the scene fills it
    const char* golden = nullptr;     // another case's golden, when not its own

    friend void PrintTo(const FamilyCase& test, std::ostream* out) { *out << test.name; }
};

FamilyCase MixCase(const char* name, const char* mode)
{
    FamilyCase test{name, "MATDIFFMIX_DIFFUSE.XML", "MatDiffMix_Diffuse", {{"Diffuse", {"checker.tga"}}}, 0,
                    {}};
    if (mode != nullptr)
        test.metadata = std::string("{\"diffuseMixMode\": \"") + mode + "\"}";
    test.diffuse = 0xFF802020;
    return test;
}

std::vector<FamilyCase> Families()
{
    return {
        {"Diffuse", "DIFFUSE.XML", "BasicDiffuse", {{"Diffuse", {"checker.tga"}}}, 0, {}},
        {"DiffuseLight",
         "DIFFUSELIGHT.XML",
         "BasicDiffuseLight",
         {{"Diffuse", {"checker.tga"}}, {"Light", {"light.tga"}}},
         0,
         {}},
        // The meta description's shaders (the bump pixel shader builder's ps.1.1): an
        // ambient pass, then the light's pass.
        {"DiffuseBumpOmni",
         "DIFFUSEBUMP.XML",
         "BasicDiffuseBumpOmni",
         {{"Diffuse", {"checker.tga"}}, {"Bump", {"bump.tga"}}},
         1,
         {{"SpecularPow", 4}}},
        // The reflection adds the cube's faces: the quad reflects the view back, so its
        // top half looks into the up face and its bottom half into the down face.
        {"DiffuseEnvironment",
         "DIFFUSEENVIRONMENT.XML",
         "BasicDiffuseEnvironment",
         {{"Diffuse", {"checker.tga"}}, {"Environment", kCubeFaces}},
         0,
         {}},
        // The object's texture factor: half-way towards red.
        {"FogDiffuse",
         "FOGDIFFUSE.XML",
         "HomeFogDiffuse",
         {{"Diffuse", {"checker.tga"}}},
         0,
         {},
         "",
         0x80FF0000},
        // The bump map's checks shift the reflection's lookup: where the offset is (0.05,
        // 0.05) the quad's edges reach past the down face into the side faces.
        {"BumpEnvironment",
         "BUMPENVIRONMENT.XML",
         "EnvironmentBump",
         {{"Bump", {"dudv.tga"}}, {"Environment", kCubeFaces}},
         0,
         {}},
        // The Specular map is no scene-file map: the test fills it with a cube as the
        // scene does. Bump14 on the default device; Bump11 as a device without ps.1.4 has it.
        {"DiffuseSpecularBump14",
         "DIFFUSESPECBUMP.XML",
         "BasicDiffuseSpecBump",
         {{"Diffuse", {"checker.tga"}}, {"Bump", {"bump.tga"}}},
         0,
         {},
         "",
         0xFFFFFFFF,
         true,
         "Bump14"},
        {"DiffuseSpecularBump11",
         "DIFFUSESPECBUMP.XML",
         "BasicDiffuseSpecBump",
         {{"Diffuse", {"checker.tga"}}, {"Bump", {"bump.tga"}}},
         0,
         {},
         "",
         0xFFFFFFFF,
         true,
         "Bump11"},
        // Refraction through the bump map's offsets (texbem) into the projected image: the
        // stripes jog where the offset checks change.
        [] {
            FamilyCase test{"DiffuseRefractionBump11",
                            "DIFFUSEREFRACTIONBUMP.XML",
                            "BasicDiffuseRefractionBump",
                            {{"Bump", {"dudv.tga"}}, {"Diffuse", {"glass.tga"}}, {"Environment", kCubeFaces}},
                            0,
                            {}};
            test.technique = "Bump11";
            test.projectionMap = true;
            return test;
        }(),
        // The material's colour mix from its metadata, mode by mode, with a dark red diffuse colour.
        MixCase("MatDiffMixMultiply", "MULTIPLY"),
        MixCase("MatDiffMixOverlay", "OVERLAY"),
        MixCase("MatDiffMixAdd", "ADD"),
        MixCase("MatDiffMixColor", "COLOR"),
        MixCase("MatDiffMixScreen", "SCREEN"),
        // The mode set on the material after its first composition recomposes the effect.
        [] {
            FamilyCase test = MixCase("MatDiffMixAddByVariable", nullptr);
            test.variables = {{"MatDiffMixType", 3}};
            test.golden = "MatDiffMixAdd";
            return test;
        }(),
    };
}

class BuiltInEffectGoldenTest : public MaterialFixture, public ::testing::WithParamInterface<FamilyCase> {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.renderBackend = Platform::RenderBackendKind::GL;
    }

    void SetUp() override
    {
        if (!TestSupport::GLReadyForTest())
            return;
        MaterialFixture::SetUp();
        // The map loaders' format checks keep the adapter they read last: read this device's.
        IsTextureFormatSupported(device, D3DFMT_X8R8G8B8, true);
        // The meta descriptions' scripts require these modules from the effects' storage.
        for (const char* module :
             {"BumpVS", "BumpPS", "EnvironmentBumpVS", "EnvironmentBumpPS", "PhotoshopMathFP"}) {
            std::string resource = std::string(module) + ".LUA";
            std::transform(resource.begin(), resource.end(), resource.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            AddEffect(std::string(module) + ".lua", TestSupport::BuiltInText(resource.c_str()));
        }
        AddImage("checker.tga", CheckerTga(0xFFE0C040, 0xFF4060C0));
        AddImage("light.tga", CheckerTga(0xFFFFFFFF, 0xFF808080));
        // Normals tilted left and right, packed.
        AddImage("bump.tga", CheckerTga(0xFF4080E0, 0xFFC080E0));
        // Offsets for a bump-environment stage: (du, dv) = (0, 0) and (1, 1) in red and green.
        // Clear all over: the refraction shows everywhere.
        AddImage("glass.tga", MaterialTest::SolidTga(8, 8, 0x004060C0));
        AddImage("dudv.tga", CheckerTga(0xFF000000, 0xFFFFFF00));
        for (int face = 0; face < 6; ++face)
            AddImage(kCubeFaces[face + 1], MaterialTest::SolidTga(8, 8, kFaceColors[face]));
    }

    void TearDown() override
    {
        GetCurrentView().Forget(&m_camera);
        ClearCubeTextures(); // the environment cubes of the scene's table hold the device
        for (IDirect3DTexture9* texture : m_Textures)
            texture->Release();
        GetCurrentView().projector = nullptr;
        MaterialFixture::TearDown();
    }

    // The top-left 64x64 pixels of the back buffer, where the viewport is.
    TestSupport::Image Frame() { return TestSupport::ReadBackBuffer(device, kSize); }

    void DrawQuad() { TestSupport::DrawEffectQuad<QuadVertex>(device, 2.0f, 2.0f); }

    // The record of the case's maps, colour and metadata as a material, its effect
    // composed and its technique chosen.
    std::unique_ptr<Material> BuildMaterial(const FamilyCase& test)
    {
        ScenePack::Material record = Record(test.name);
        for (const Map& map : test.maps) {
            AddMap(record, map.type, map.images.front());
            for (size_t image = 1; image < map.images.size(); ++image)
                record.mutable_texturemap(record.texturemap_size() - 1)->add_texture(map.images[image]);
        }
        if (!test.metadata.empty())
            record.set_metadata(test.metadata);
        SetColor(*record.mutable_diffuse(), test.diffuse);
        std::unique_ptr<Material> material = Build(record);
        if (test.specularCube) {
            IDirect3DCubeTexture9* cube = FacesCube();
            EXPECT_NE(cube, nullptr);
            material->GetEffect().GetSpecularMap().SetCubeTexture(cube);
            if (cube != nullptr)
                cube->Release();
            material->SetMapUsed(kSlotSpecular, true);
        }
        if (test.projectionMap) {
            ProjectionMap& projection = material->GetEffect().GetProjectionMap();
            projection.AddTexture(ProjectedImage());
            projection.SetProjectionSize(2.0f, 2.0f); // the quad's half width: the image covers it
            material->SetMapUsed(kSlotProjection, true);
            GetCurrentView().projector = &m_camera;
        }
        material->SetEffectPattern(test.effect);
        material->GetPassCount(); // the effect first, so that the variables meet its scripts
        for (const auto& [name, value] : test.variables)
            material->SetVariable(name, value);
        if (test.technique != nullptr) {
            material->GetPassCount();
            EXPECT_TRUE(material->GetEffect().SelectTechnique(test.technique)) << test.technique;
        }
        if (test.projectionMap && material->GetTechnique() != nullptr)
            SetRefraction(*material->GetTechnique());
        return material;
    }

    // Every pass of the material over the quad, with the object's texture factor.
    void DrawPasses(Material& material, DWORD textureFactor)
    {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(kQuadElements, &declaration), D3D_OK);
        const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        device->BeginScene();
        const int passes = material.GetPassCount();
        EXPECT_GT(passes, 0);
        for (int pass = 0; pass < passes; ++pass) {
            ASSERT_EQ(material.Apply(device, pass), S_OK) << pass;
            manager->SetRenderState(D3DRS_TEXTUREFACTOR, textureFactor);
            device->SetVertexDeclaration(declaration);
            DrawQuad();
        }
        device->EndScene();
        declaration->Release();
    }

    // A cube of 8x8 faces, each of one colour of the environment faces.
    IDirect3DCubeTexture9* FacesCube()
    {
        IDirect3DCubeTexture9* cube = nullptr;
        if (FAILED(device->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr)))
            return nullptr;
        for (int face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked{};
            cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0);
            for (UINT y = 0; y < 8; ++y)
                for (UINT x = 0; x < 8; ++x)
                    static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = kFaceColors[face];
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
        return cube;
    }

    // What the refracting object sets: offsets of up to 0.1 texture widths, no reflection.
    static void SetRefraction(Technique& technique)
    {
        constexpr float kIntensity = 0.1f;
        DWORD bits = 0;
        std::memcpy(&bits, &kIntensity, sizeof bits);
        technique.GetVariable("BumpRefractIntensity")->SetDWORD(bits);
        technique.GetVariable("BumpRefractIntensityVectorXYNegDiv2")
            ->SetVector({-kIntensity / 2, -kIntensity / 2, 0.0f, 0.0f});
        technique.GetVariable("RafractColorFactor")->SetVector({0.0f, 0.0f, 0.0f, 0.0f});
        technique.GetVariable("BumpReflectIntensity")->SetVector({0.0f, 0.0f, 0.0f, 0.0f});
        technique.GetVariable("BumpTexCoordTile")->SetVector({1.0f, 1.0f, 0.0f, 0.0f});
        technique.GetVariable("BumpTexCoordDispl")->SetVector({0.0f, 0.0f, 0.0f, 0.0f});
    }

    // A texture of fine vertical stripes, which the refraction's offsets bend.
    IDirect3DTexture9* ProjectedImage()
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
            return nullptr;
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < 32; ++y)
            for (UINT x = 0; x < 32; ++x)
                static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                    (x / 2) % 2 != 0 ? 0xFFFFFFFF : 0xFF800000;
        texture->UnlockRect(0);
        m_Textures.push_back(texture);
        return texture;
    }

    static void SetColor(ScenePack::Color& color, uint32_t argb)
    {
        color.set_a(float(argb >> 24) / 255.0f);
        color.set_r(float((argb >> 16) & 0xFF) / 255.0f);
        color.set_g(float((argb >> 8) & 0xFF) / 255.0f);
        color.set_b(float(argb & 0xFF) / 255.0f);
    }

    Camera m_camera{"Eye"};
    std::vector<IDirect3DTexture9*> m_Textures; // maps keep their frames unowned
};

TEST_P(BuiltInEffectGoldenTest, DrawsItsGolden)
{
    const FamilyCase& test = GetParam();
    AddEffect(test.resource, TestSupport::BuiltInText(test.resource));
    GetCurrentView().camera = &m_camera;
    GetCurrentView().applied = &m_camera;
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
    manager->SetTransform(D3DTS_WORLD, &identity);
    manager->SetTransform(D3DTS_VIEW, &identity);
    manager->SetTransform(D3DTS_PROJECTION, &projection);
    for (int light = 0; light < test.lights; ++light) {
        D3DLIGHT9 point{};
        point.Type = D3DLIGHT_POINT;
        point.Position = {-1.0f, 1.0f, 0.5f};
        point.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        point.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        point.Attenuation0 = 1.0f;
        point.Range = 100.0f;
        manager->SetLight(static_cast<DWORD>(light), &point);
        manager->LightEnable(static_cast<DWORD>(light), TRUE);
    }
    std::unique_ptr<Material> material = BuildMaterial(test);
    ASSERT_NE(material, nullptr);
    DrawPasses(*material, test.textureFactor);
    const std::string log = NewLogText();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    EXPECT_EQ(material->GetEffect().GetName(), test.effect) << log;
    if (test.technique != nullptr)
        EXPECT_EQ(material->GetEffect().GetSelectedTechniqueName(), test.technique);
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
    EXPECT_TRUE(TestSupport::MatchesGolden(Frame(),
                                           std::string("effect_") + (test.golden ? test.golden : test.name)));
}

INSTANTIATE_TEST_SUITE_P(Families, BuiltInEffectGoldenTest, ::testing::ValuesIn(Families()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
