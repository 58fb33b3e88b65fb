// The skinned-character description drawn on the gl backend: a strip on two bones, its
// left end on the first (in place), its right end on the second (raised), the middle
// column shared half and half, against a golden.
#include "BuiltInEffectTestSupport.h"

#include "Platform/D3DX9Math.h"
#include "support/GoldenImage.h"

namespace {

using namespace BuiltInEffectsTest;

constexpr UINT kSize = 64;
constexpr UINT kColumns = 5;

// Stream 0 of the description's declaration.
struct SkinVertex {
    float position[3];
    float normal[3];
    float diffuseCoord[2], alphaCoord[2], alternateAlphaCoord[2];
};

// Stream 1: three weights (the fourth is what they leave to 1) and four bone indices.
struct SkinWeights {
    float weights[3];
    BYTE bones[4];
};

class BuiltInSkinDrawTest : public BuiltInEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.renderBackend = Platform::RenderBackendKind::GL;
    }

    void TearDown() override
    {
        for (IUnknown* object : m_Objects)
            object->Release();
        BuiltInEffectTest::TearDown();
    }

    // An 8x8 texture of `a` and `b` in 2x2 checks.
    IDirect3DTexture9* Checker(D3DCOLOR a, D3DCOLOR b)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        if (texture == nullptr)
            return nullptr;
        m_Objects.push_back(texture);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (UINT y = 0; y < 8; ++y)
            for (UINT x = 0; x < 8; ++x)
                static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
                    ((x / 2 + y / 2) % 2) != 0 ? b : a;
        texture->UnlockRect(0);
        return texture;
    }

    template <typename T> IDirect3DVertexBuffer9* Buffer(const std::vector<T>& items)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        const auto size = static_cast<UINT>(items.size() * sizeof(T));
        EXPECT_EQ(device->CreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        if (buffer == nullptr)
            return nullptr;
        m_Objects.push_back(buffer);
        void* data = nullptr;
        buffer->Lock(0, 0, &data, 0);
        std::memcpy(data, items.data(), size);
        buffer->Unlock();
        return buffer;
    }

    void SetVariables(Technique& technique)
    {
        D3DXMATRIX view, projection, viewProjection;
        D3DXMatrixIdentity(&view);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.5f, 100.0f);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        // Matrices go to the shaders transposed, a column to a constant register.
        D3DXMatrixTranspose(&viewProjection, &viewProjection);
        technique.GetVariable("ViewProjectionMatrix")->SetMatrix(viewProjection);
        // The second bone lifts its end and turns it a little.
        D3DXMATRIX bones[2], turn, lift;
        D3DXMatrixIdentity(&bones[0]);
        D3DXMatrixRotationZ(&turn, 0.3f);
        D3DXMatrixTranslation(&lift, 0.0f, 0.8f, 0.0f);
        D3DXMatrixMultiply(&bones[1], &turn, &lift);
        // Three rows a bone: the first three columns of its matrix.
        for (int bone = 0; bone < 2; ++bone)
            for (int column = 0; column < 3; ++column)
                m_BoneRows[bone * 3 + column] = {bones[bone].m[0][column], bones[bone].m[1][column],
                                                 bones[bone].m[2][column], bones[bone].m[3][column]};
        technique.GetVariable("BoneMatrices")->SetVectorArray(m_BoneRows, 6);
        // Unlit: the diffuse level alone makes the colour white.
        technique.GetVariable("DiffuseLevel")->SetVector({1.0f, 1.0f, 1.0f, 1.0f});
        technique.GetVariable("Diffuse")->SetTexture(Checker(0xFFE0C040, 0xFF4060C0));
        technique.GetVariable("Alpha")->SetTexture(Checker(0xFFFFFFFF, 0xFFFFFFFF));
    }

    // Two rows of kColumns vertices from x = -1.5 to 1.5 at depth 2.
    void BindStrip()
    {
        std::vector<SkinVertex> vertices;
        std::vector<SkinWeights> weights;
        for (UINT column = 0; column < kColumns; ++column)
            for (const float y : {-0.4f, 0.4f}) { // clockwise, as culling keeps
                const float u = float(column) / (kColumns - 1);
                SkinVertex vertex{};
                vertex.position[0] = -1.5f + 3.0f * u;
                vertex.position[1] = y;
                vertex.position[2] = 2.0f;
                vertex.normal[2] = -1.0f;
                vertex.diffuseCoord[0] = vertex.alphaCoord[0] = u;
                vertex.diffuseCoord[1] = vertex.alphaCoord[1] = y > 0 ? 0.0f : 1.0f;
                vertices.push_back(vertex);
                // First bone up to the middle, shared in the middle, the second beyond.
                const float first = column < kColumns / 2 ? 1.0f : column == kColumns / 2 ? 0.5f : 0.0f;
                weights.push_back({{first, 1.0f - first, 0.0f}, {0, 1, 0, 0}});
            }
        device->SetStreamSource(0, Buffer(vertices), 0, sizeof(SkinVertex));
        device->SetStreamSource(1, Buffer(weights), 0, sizeof(SkinWeights));
    }

    TestSupport::Image Frame() { return TestSupport::ReadBackBuffer(device, kSize); }

private:
    std::vector<IUnknown*> m_Objects;
    D3DXVECTOR4 m_BoneRows[6]; // the variable keeps a pointer to the array
};

TEST_F(BuiltInSkinDrawTest, BendsAStripOnTwoBones)
{
    if (!TestSupport::GLReadyForTest())
        return;
    LoadedEffect loaded = LoadBuiltIn("DIFFUSESKIN.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    Technique& technique = loaded.effect.GetTechnique(0);
    SetVariables(technique);
    BindStrip();

    const D3DVIEWPORT9 viewport{0, 0, kSize, kSize, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    device->BeginScene();
    for (int pass = 0; pass < technique.GetPassCount(); ++pass) {
        technique.GetPass(pass).Apply();
        // The character sets the factor: alpha 1 keeps the texture's colour.
        manager->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2 * kColumns - 2), D3D_OK) << pass;
    }
    device->EndScene();
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);
    EXPECT_TRUE(TestSupport::MatchesGolden(Frame(), "effect_DiffuseSkin"));
}

} // namespace
