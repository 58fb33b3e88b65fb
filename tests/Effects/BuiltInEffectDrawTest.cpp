// Every technique of the built-in descriptions (meta ones composed with each value set
// a material may hold) draws a quad pass by pass on the gl backend, on the default
// and on the shader-model-1.1 device: no draw is skipped for a shader the backend
// cannot translate or link.
#include "BuiltInEffectTestSupport.h"

#include "support/EffectQuad.h"
#include "support/GoldenImage.h"

namespace {

using namespace BuiltInEffectsTest;

// Every element a description's shaders read, in one stream.
struct FullVertex {
    float position[3];
    float normal[3];
    D3DCOLOR color;
    float texcoord0[2], texcoord1[2], texcoord2[2];
    float texcoord3[3];
    float tangent[3], binormal[3];
    float blendWeights[4];
    // Left at zero by the quad, so that each of the four indices names bone 0.
    BYTE blendIndices[4];
};

// Shader inputs find their data by usage and usage index, not by position in the struct, so a new
// field needs its own row here. D3DDECL_END must stay last, because CreateVertexDeclaration takes
// no element count.
const D3DVERTEXELEMENT9 kFullElements[] = {
    {0, offsetof(FullVertex, position), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(FullVertex, normal), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, offsetof(FullVertex, color), D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, offsetof(FullVertex, texcoord0), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(FullVertex, texcoord1), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    {0, offsetof(FullVertex, texcoord2), D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 2},
    {0, offsetof(FullVertex, texcoord3), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 3},
    {0, offsetof(FullVertex, tangent), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, offsetof(FullVertex, binormal), D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    {0, offsetof(FullVertex, blendWeights), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT,
     D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, offsetof(FullVertex, blendIndices), D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT,
     D3DDECLUSAGE_BLENDINDICES, 0},
    D3DDECL_END()};

// The configuration hook picks the gl backend, and DrawEveryTechnique does the whole run, so a
// derived fixture only has to alter the device to repeat it under other capabilities.
class BuiltInEffectDrawTest : public BuiltInEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.renderBackend = Platform::RenderBackendKind::GL;
    }

    // Returns void because ASSERT_EQ leaves the function with a bare return. One declaration and
    // one scene serve all the effects.
    void DrawEveryTechnique()
    {
        if (!TestSupport::GLReadyForTest())
            return;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        ASSERT_EQ(device->CreateVertexDeclaration(kFullElements, &declaration), D3D_OK);
        device->BeginScene();
        size_t passesDrawn = 0;
        for (const BuiltInEffect& row : BuiltInEffects()) {
            std::vector<LoadedEffect> loads;
            // A meta description yields one effect for each value set, a plain one a single
            // effect. They are collected first and stay alive in the vector while their passes are
            // drawn.
            if (row.meta)
                for (const auto& values : MetaValueSets())
                    loads.push_back(ComposeBuiltIn(row.resource, values));
            else
                loads.push_back(LoadBuiltIn(row.resource));
            for (LoadedEffect& loaded : loads)
                passesDrawn += DrawTechniques(loaded.effect, row.resource, declaration);
        }
        device->EndScene();
        declaration->Release();
        // Guards against a run that passes because its loops found nothing to draw.
        EXPECT_GT(passesDrawn, 0u);
    }

private:
    // Draws each pass once and returns the number of draws. A skipped draw is reported as a
    // failure but still counted, so the remaining passes are tried too.
    size_t DrawTechniques(const Effect& effect, const std::string& resource,
                          IDirect3DVertexDeclaration9* declaration)
    {
        size_t drawn = 0;
        for (int t = 0; t < effect.GetTechniqueCount(); ++t) {
            const Technique& technique = effect.GetTechnique(t);
            for (int p = 0; p < technique.GetPassCount(); ++p) {
                const Pass& pass = technique.GetPass(p);
                // The device's counter keeps running over the draws, so each pass is judged by the
                // difference: 3 before and 4 after would blame this pass for one skip.
                const uint64_t skippedBefore = Platform::GetDeviceStats(device).skippedDrawCalls;
                // A material unbinds the shaders of the pass before.
                manager->SetVertexShader(nullptr);
                manager->SetPixelShader(nullptr);
                pass.Apply();
                // Comes after Apply so that the full vertex layout is the one in force for the
                // draw, whatever the pass has bound.
                device->SetVertexDeclaration(declaration);
                DrawQuad();
                const uint64_t skipped = Platform::GetDeviceStats(device).skippedDrawCalls - skippedBefore;
                EXPECT_EQ(skipped, 0u) << resource << " \"" << technique.GetName() << "\" pass " << p;
                ++drawn;
            }
        }
        return drawn;
    }

    // The whole viewport, every vertex on the first bone alone.
    void DrawQuad()
    {
        // Value initialisation zeroes the fields, so the weights become (1, 0, 0, 0) with indices
        // (0, 0, 0, 0). The weights sum to 1, and a skinning shader takes its whole transform from
        // bone 0.
        FullVertex onFirstBone{};
        onFirstBone.blendWeights[0] = 1;
        TestSupport::DrawEffectQuad(device, 1.0f, 0.5f, onFirstBone);
    }
};

class BuiltInEffectDrawShaderModel11Test : public BuiltInEffectDrawTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        // The base call keeps the gl backend selected. Without it this fixture would change only
        // the shader limit.
        BuiltInEffectDrawTest::ConfigureDevice(config);
        LimitToShaderModel11(config);
    }
};

TEST_F(BuiltInEffectDrawTest, EveryTechniqueDrawsOnTheGLBackend)
{
    DrawEveryTechnique();
}

TEST_F(BuiltInEffectDrawShaderModel11Test, EveryTechniqueLeftDrawsOnTheGLBackend)
{
    // Techniques the limited device refuses are gone from the loaded effects, so such an effect
    // may add no pass. Only the total over all descriptions has to be above zero.
    DrawEveryTechnique();
}

} // namespace
