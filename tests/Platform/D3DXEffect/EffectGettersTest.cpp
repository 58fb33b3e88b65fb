// ID3DXEffect's getters give back what the setters stored, by the same handles.
#include "Platform/D3DX9.h"

#include "Platform/D3D9/D3D9TestDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using D3D9Test::Com;

// One parameter of each kind the getters are tried on: number, vector, matrix and texture. The
// semantics after the colons are what the tests look the handles up by.
const char kEffectText[] = R"(
float level : Level;
float4 tint : Tint;
float4x4 placement : Placement;
texture picture : Picture;
sampler2D pictureSampler = sampler_state { Texture = <picture>; };
float4 Shade(float2 uv : TEXCOORD0) : COLOR { return tex2D(pictureSampler, uv) * tint * level; }
float4 Place(float3 p : POSITION) : POSITION { return mul(float4(p, 1), placement); }
technique main { pass p0 { VertexShader = compile vs_1_1 Place(); PixelShader = compile ps_2_0 Shade(); } }
)";

class EffectGettersTest : public D3D9Test::DeviceTest {
protected:
    void SetUp() override
    {
        // The base has to set up first, since the effect is created on its device.
        D3D9Test::DeviceTest::SetUp();
        Com<ID3DXBuffer> errors;
        // The length leaves out the literal's terminating zero. The error text is read only if a
        // buffer came back.
        ASSERT_EQ(D3DXCreateEffect(device.get(), kEffectText, sizeof(kEffectText) - 1, nullptr, nullptr, 0,
                                   nullptr, &effect, &errors),
                  S_OK)
            << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    }
    // Made anew for each test, so values stored by one test do not reach another. As a member of
    // the derived class it is destroyed before the base fixture's members.
    Com<ID3DXEffect> effect;
};

TEST_F(EffectGettersTest, GettersReturnWhatTheSettersStored)
{
    const D3DXHANDLE level = effect->GetParameterBySemantic(nullptr, "Level");
    const D3DXHANDLE tint = effect->GetParameterBySemantic(nullptr, "Tint");
    const D3DXHANDLE placement = effect->GetParameterBySemantic(nullptr, "Placement");
    const D3DXHANDLE picture = effect->GetParameterBySemantic(nullptr, "Picture");
    // With a null handle the calls below would be refused for the wrong reason, so the test stops
    // here.
    ASSERT_TRUE(level && tint && placement && picture);

    ASSERT_EQ(effect->SetFloat(level, 0.25f), S_OK);
    const D3DXVECTOR4 colour(0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_EQ(effect->SetVector(tint, &colour), S_OK);
    D3DXMATRIX matrix;
    // A translation matrix is not symmetric: 1, 2, 3 stand in its last row, so a getter that
    // transposed it would be caught.
    D3DXMatrixTranslation(&matrix, 1.0f, 2.0f, 3.0f);
    ASSERT_EQ(effect->SetMatrix(placement, &matrix), S_OK);
    Com<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    ASSERT_EQ(effect->SetTexture(picture, texture.get()), S_OK);

    float f = 0.0f;
    EXPECT_EQ(effect->GetFloat(level, &f), S_OK);
    EXPECT_EQ(f, 0.25f);
    D3DXVECTOR4 v;
    EXPECT_EQ(effect->GetVector(tint, &v), S_OK);
    EXPECT_EQ(v, colour);
    // A float read as a vector fills the rest with 0.
    EXPECT_EQ(effect->GetVector(level, &v), S_OK);
    EXPECT_EQ(v, D3DXVECTOR4(0.25f, 0.0f, 0.0f, 0.0f));
    D3DXMATRIX m;
    EXPECT_EQ(effect->GetMatrix(placement, &m), S_OK);
    EXPECT_EQ(m, matrix);
    IDirect3DBaseTexture9* bound = nullptr;
    EXPECT_EQ(effect->GetTexture(picture, &bound), S_OK);
    EXPECT_EQ(bound, texture.get());
    // GetTexture hands out a reference of its own, which a raw pointer has to give back by hand.
    bound->Release();
}

TEST_F(EffectGettersTest, WrongHandlesAndKindsAreRefused)
{
    const D3DXHANDLE level = effect->GetParameterBySemantic(nullptr, "Level");
    const D3DXHANDLE picture = effect->GetParameterBySemantic(nullptr, "Picture");
    float f = 0.0f;
    D3DXMATRIX m;
    IDirect3DBaseTexture9* texture = nullptr;
    EXPECT_EQ(effect->GetFloat(nullptr, &f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->GetFloat(level, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->GetMatrix(level, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->GetTexture(level, &texture), D3DERR_INVALIDCALL);
    // This handle is valid and the output pointer too, so the refusal comes from the parameter's
    // kind.
    EXPECT_EQ(effect->GetFloat(picture, &f), D3DERR_INVALIDCALL);
}

} // namespace
