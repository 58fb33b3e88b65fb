// The water's depth pass drawn on the gl backend into a 16-bit float target: the
// distance below the surface each view ray travels, computed per pixel and kept as a
// golden (the depth as grey).
#include "BuiltInEffectTestSupport.h"

#include "Platform/D3DX9Math.h"
#include "support/EffectQuad.h"
#include "support/GoldenImage.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace BuiltInEffectsTest;

constexpr UINT kSize = 64;

// The quad fills the target with world = clip coordinates at this depth.
constexpr float kQuadZ = 0.5f;
// The depth pass reads positions only.
struct PositionVertex {
    float position[3];
};
const D3DXVECTOR4 kEye{0.0f, 0.0f, -1.0f, 1.0f};
const D3DXVECTOR4 kWater{0.0f, 0.0f, 0.0f, 0.0f};
const D3DXVECTOR4 kDepthFactor{2.0f, 0.0f, 0.0f, 0.0f};
// Keeps the right half (x >= 0); the left half stays cleared.
const D3DXVECTOR4 kClipPlane{1.0f, 0.0f, 0.0f, 0.0f};

// A 16-bit float: sign, 5 exponent bits, 10 fraction bits.
float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float fraction = float(half & 0x3FF) / 1024.0f;
    const float magnitude = exponent == 0    ? std::ldexp(fraction, -14)
                            : exponent == 31 ? INFINITY
                                             : std::ldexp(1.0f + fraction, exponent - 15);
    return (half & 0x8000) != 0 ? -magnitude : magnitude;
}

// What the pass writes at a point of the quad, as the water reads it.
float ExpectedDepth(float x, float y)
{
    const float rayX = x - kEye.x, rayY = y - kEye.y, rayZ = kQuadZ - kEye.z;
    const float surface = (kWater.z - kEye.z) / rayZ;
    return std::fabs((1.0f - surface) * kDepthFactor.x * std::sqrt(rayX * rayX + rayY * rayY + rayZ * rayZ));
}

class BuiltInWaterDepthTest : public BuiltInEffectTest {
protected:
    void ConfigureDevice(Platform::ReferenceDeviceConfig& config) override
    {
        config.renderBackend = Platform::RenderBackendKind::GL;
    }

    void SetVariables(Technique& technique)
    {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        technique.GetVariable("ViewProjectionMatrix")->SetMatrix(identity);
        technique.GetVariable("WorldMatrix")->SetMatrix(identity);
        technique.GetVariable("EyePosition")->SetVector(kEye);
        technique.GetVariable("WaterPosition")->SetVector(kWater);
        technique.GetVariable("DepthFactor")->SetVector(kDepthFactor);
        technique.GetVariable("ClipPlane")->SetVector(kClipPlane);
    }

    void DrawQuad() { TestSupport::DrawEffectQuad<PositionVertex>(device, 1.0f, kQuadZ); }

    // The target's red channel, row by row from the top.
    std::vector<float> ReadDepths(IDirect3DSurface9* target)
    {
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(
            device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_R16F, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        if (copy == nullptr)
            return {};
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        std::vector<float> depths(kSize * kSize);
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            for (UINT y = 0; y < kSize; ++y) {
                const auto* row = reinterpret_cast<const uint16_t*>(static_cast<const BYTE*>(locked.pBits) +
                                                                    static_cast<size_t>(y) * locked.Pitch);
                for (UINT x = 0; x < kSize; ++x)
                    depths[y * kSize + x] = HalfToFloat(row[x]);
            }
            copy->UnlockRect();
        }
        copy->Release();
        return depths;
    }
};

TEST_F(BuiltInWaterDepthTest, WritesTheDepthBelowTheSurfaceIntoAHalfFloatTarget)
{
    if (!TestSupport::GLReadyForTest())
        return;
    LoadedEffect loaded = LoadBuiltIn("WATERDEPTH.XML");
    ASSERT_EQ(loaded.effect.GetTechniqueCount(), 1);
    Technique& technique = loaded.effect.GetTechnique(0);
    SetVariables(technique);

    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(kSize, kSize, D3DFMT_R16F, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                         nullptr),
              D3D_OK);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device->SetRenderTarget(0, target);
    manager->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    for (int pass = 0; pass < technique.GetPassCount(); ++pass) {
        technique.GetPass(pass).Apply();
        device->SetVertexDeclaration(declaration);
        DrawQuad();
    }
    device->EndScene();
    declaration->Release();
    EXPECT_EQ(Platform::GetDeviceStats(device).skippedDrawCalls, 0u);

    const std::vector<float> depths = ReadDepths(target);
    target->Release();
    ASSERT_EQ(depths.size(), size_t(kSize) * kSize);
    TestSupport::Image image{kSize, kSize, {}};
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x) {
            const float depth = depths[y * kSize + x];
            // Pixel centres sit on whole viewport coordinates, half a pixel up and left.
            const float clipX = float(x) / (kSize / 2) - 1.0f;
            const float clipY = 1.0f - float(y) / (kSize / 2);
            const float expected = clipX < 0.0f ? 0.0f : ExpectedDepth(clipX, clipY);
            // Half floats keep 11 significant bits.
            EXPECT_NEAR(depth, expected, 0.002f) << x << ", " << y;
            const auto grey =
                static_cast<uint32_t>(std::lround(std::clamp(depth / 2.0f, 0.0f, 1.0f) * 255.0f));
            image.pixels.push_back(0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    EXPECT_TRUE(TestSupport::MatchesGolden(image, "effect_WaterDepth"));
}

} // namespace
