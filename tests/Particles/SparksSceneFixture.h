// The fixture scene of tests/data/nature/sparks.json on the gl backend, loaded from the
// pack the build makes of it: a camera over a dark ground quad. The particle tests add
// their particles in code and draw them with the radial spot "spot.tga" of
// tests/data/nature/images.json.
#pragma once

#include "Platform/D3DX9Tex.h"
#include "Render/NatureSceneFixture.h"

namespace ParticlesRenderTest {

class SparksSceneFixture : public NatureRenderTest::NatureSceneFixture {
protected:
    SparksSceneFixture() : NatureSceneFixture("sparks.sss") {}

    void SetUp() override
    {
        NatureSceneFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(
            D3DXCreateTextureFromFileA(device, (GeneratedFolder() / "spot.tga").string().c_str(), &spot),
            D3D_OK);
    }

    void TearDown() override
    {
        if (spot != nullptr)
            spot->Release();
        NatureSceneFixture::TearDown();
    }

    IDirect3DTexture9* spot = nullptr;
};

} // namespace ParticlesRenderTest
