/*
 * Sets up texture stages and asks ValidateDevice whether the device's caps allow them. Each test
 * lowers a limit or removes an operation, creates the device, and then changes a few states at a
 * time so that the expected result has one cause. Stage states and textures stay on the device
 * between the checks of a test, so the order of the steps matters and leftovers from an earlier
 * step are often part of the case.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

// A device whose caps a test narrows before it is created.
class StageValidationTest : public DeviceTest {
protected:
    // Returns a reference into the shared configuration, so writes take effect there. Make them
    // before CreateDevice.
    D3DCAPS9& Caps() { return Platform::GetReferenceDeviceConfig().adapters[0].caps; }

    HRESULT Validate()
    {
        // ValidateDevice reports a pass count through this pointer; the tests look at the result
        // code alone.
        DWORD passes = 0;
        return device->ValidateDevice(&passes);
    }

    // Stages 0..count-1 modulate a texture each; the stage after them is disabled.
    void SetModulatingStages(UINT count, IDirect3DBaseTexture9* texture)
    {
        for (UINT stage = 0; stage < count; ++stage) {
            device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTexture(stage, texture);
        }
        // Stages run from 0 to 7, so with a count of 8 there is no following stage to disable.
        // Stages beyond the disabled one keep their former states and textures.
        if (count < 8)
            device->SetTextureStageState(count, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }

    // The caller owns the returned reference and should put it in a Com. A failed creation is
    // recorded by EXPECT, since ASSERT cannot be used in a function that returns a value, and the
    // result is then null.
    IDirect3DTexture9* NewTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        return texture;
    }
};

TEST_F(StageValidationTest, StageAndTextureCountsAgainstTheCaps)
{
    Caps().MaxTextureBlendStages = 2;
    Caps().MaxSimultaneousTextures = 2;
    ASSERT_EQ(CreateDevice(), D3D_OK);
    Com<IDirect3DTexture9> texture(NewTexture());

    // Two stages with two textures sit exactly on both limits; three exceed both.
    SetModulatingStages(2, texture.get());
    EXPECT_EQ(Validate(), D3D_OK);
    SetModulatingStages(3, texture.get());
    EXPECT_EQ(Validate(), D3DERR_TOOMANYOPERATIONS);

    // Three stages without a third texture are still three operations.
    device->SetTexture(2, nullptr);
    EXPECT_EQ(Validate(), D3DERR_TOOMANYOPERATIONS);

    // A texture bound behind the first disabled stage still counts.
    SetModulatingStages(1, texture.get());
    // Stage 1 still holds its texture from the calls above, and stage 2 was emptied. After this
    // line stages 0, 5 and 7 have textures, three against a limit of 2; removing the one at 7
    // leaves two.
    device->SetTexture(1, nullptr);
    device->SetTexture(5, texture.get());
    device->SetTexture(7, texture.get());
    EXPECT_EQ(Validate(), D3DERR_TOOMANYOPERATIONS);
    device->SetTexture(7, nullptr);
    EXPECT_EQ(Validate(), D3D_OK);
}

TEST_F(StageValidationTest, OperationsMissingFromTheCaps)
{
    Caps().TextureOpCaps &= ~(D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_BLENDFACTORALPHA);
    ASSERT_EQ(CreateDevice(), D3D_OK);

    // Stage 0 uses an operation that was not removed, so the refusals below come from stage 1.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    EXPECT_EQ(Validate(), D3DERR_UNSUPPORTEDCOLOROPERATION);

    // The colour operation is made valid first, so that the alpha operation is the one left to
    // refuse.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_BLENDFACTORALPHA);
    EXPECT_EQ(Validate(), D3DERR_UNSUPPORTEDALPHAOPERATION);

    // Behind the first disabled stage nothing is checked.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // The alpha operation of stage 1 is still the unsupported one; disabling its colour operation
    // is enough to end the check before it.
    EXPECT_EQ(Validate(), D3D_OK);
}

TEST_F(StageValidationTest, APixelShaderReplacesTheStages)
{
    Caps().MaxTextureBlendStages = 1;
    ASSERT_EQ(CreateDevice(), D3D_OK);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(Validate(), D3DERR_TOOMANYOPERATIONS);

    const DWORD code[] = {D3DPS_VERSION(1, 1), D3DSIO_END};
    Com<IDirect3DPixelShader9> shader;
    ASSERT_EQ(device->CreatePixelShader(code, &shader), D3D_OK);
    // Both stages stay enabled against a limit of one. Binding the shader is the sole change, so
    // it accounts for the new result.
    device->SetPixelShader(shader.get());
    EXPECT_EQ(Validate(), D3D_OK);
}

} // namespace
