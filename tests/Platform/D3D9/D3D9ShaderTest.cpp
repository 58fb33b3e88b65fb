/*
 * Feeds hand-written token streams and vertex element arrays to a device and checks what it
 * accepts, what it refuses and what it gives back. Nothing is drawn, so a shader needs no more
 * than valid tokens. Two tests change the shared reference configuration and then call
 * CreateDevice, because the limits have to be in place before the device they apply to; the others
 * use the device the fixture already holds. Results are judged by the returned HRESULT and by
 * reading the object or the device state back.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include <vector>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;

using ShaderTest = DeviceTest;

// The smallest shader of a version: the version token and the end token.
std::vector<DWORD> EmptyShader(DWORD version)
{
    return {version, D3DSIO_END};
}

TEST_F(ShaderTest, PixelShaderAboveTheCapsVersionIsRefused)
{
    // The limit is set before CreateDevice so that the new device is made with it.
    Platform::GetReferenceDeviceConfig().adapters[0].caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
    ASSERT_EQ(CreateDevice(), D3D_OK);
    // The last case has the same version numbers as the first: 1.1 is 0xFFFF0101 for a pixel
    // shader and 0xFFFE0101 for a vertex shader. It is refused for the kind in the high word, not
    // for being too new.
    const struct {
        DWORD version;
        HRESULT expected;
    } cases[] = {
        {D3DPS_VERSION(1, 1), D3D_OK},
        {D3DPS_VERSION(1, 4), D3DERR_INVALIDCALL},
        {D3DPS_VERSION(2, 0), D3DERR_INVALIDCALL},
        {D3DPS_VERSION(3, 0), D3DERR_INVALIDCALL},
        {D3DVS_VERSION(1, 1), D3DERR_INVALIDCALL}, // a vertex shader
    };
    for (const auto& c : cases) {
        const auto code = EmptyShader(c.version);
        // Declared inside the loop, so a shader accepted in one case cannot hide a missing or
        // unwanted result in the next.
        Com<IDirect3DPixelShader9> shader;
        EXPECT_EQ(device->CreatePixelShader(code.data(), &shader), c.expected) << std::hex << c.version;
        EXPECT_EQ(shader.get() != nullptr, c.expected == D3D_OK);
    }
}

TEST_F(ShaderTest, VertexShaderVersionFollowsTheVertexProcessing)
{
    // The caps stay at 1.1 for both devices below; what changes between them is the vertex
    // processing flag.
    Platform::GetReferenceDeviceConfig().adapters[0].caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    const auto code = EmptyShader(D3DVS_VERSION(3, 0));
    Com<IDirect3DVertexShader9> shader;

    ASSERT_EQ(CreateDevice(), D3D_OK);
    EXPECT_EQ(device->CreateVertexShader(code.data(), &shader), D3DERR_INVALIDCALL);
    // Software vertex processing runs every vertex shader model.
    ASSERT_EQ(CreateDevice(D3D9Test::WindowedParams(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
    // The same 3.0 tokens that were refused above now pass, so the caps value does not limit this
    // device.
    EXPECT_EQ(device->CreateVertexShader(code.data(), &shader), D3D_OK);
}

TEST_F(ShaderTest, GetFunctionReturnsTheCodeUpToTheEndToken)
{
    // A version-2 instruction announces its length; a comment holds an end-token value.
    const std::vector<DWORD> code = {
        D3DPS_VERSION(2, 0),
        D3DSHADER_COMMENT(2),
        0x0000FFFF,
        0x12345678,
        0x01000001 /* mov, one parameter token follows */,
        0x800F0800,
        D3DSIO_END,
        0xDEADBEEF, // after the end: not part of the shader
    };
    Com<IDirect3DPixelShader9> shader;
    ASSERT_EQ(device->CreatePixelShader(code.data(), &shader), D3D_OK);
    // A null buffer asks for the size in bytes. The seven tokens are the version, the comment
    // token, its two data tokens, mov, its parameter and the end token, so 28 bytes. Stopping at
    // the 0x0000FFFF inside the comment would give 12.
    UINT size = 0;
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    EXPECT_EQ(size, 7 * sizeof(DWORD));
    std::vector<DWORD> back(7);
    // Four bytes are fewer than the 28 needed. A separate variable keeps size intact for the
    // successful call that follows.
    UINT small = 4;
    EXPECT_EQ(shader->GetFunction(back.data(), &small), D3DERR_MOREDATA);
    ASSERT_EQ(shader->GetFunction(back.data(), &size), D3D_OK);
    EXPECT_EQ(back, std::vector<DWORD>(code.begin(), code.begin() + 7));

    // The high word 0x1234 is neither 0xFFFF nor 0xFFFE, so the first token names no shader kind.
    const DWORD notAShader[] = {0x12345678, D3DSIO_END};
    EXPECT_EQ(device->CreatePixelShader(notAShader, &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreatePixelShader(nullptr, &shader), D3DERR_INVALIDCALL);
}

TEST_F(ShaderTest, DeclarationsAreCheckedAndReadBack)
{
    // Offsets count within a stream: the FLOAT3 takes bytes 0 to 11, the colour follows at 12, and
    // stream 1 starts again at 0.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        {1, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    Com<IDirect3DVertexDeclaration9> declaration;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // The count includes the end marker, so three elements give 4. The marker is recognised by its
    // stream number 0xFF.
    UINT count = 0;
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 4u);
    D3DVERTEXELEMENT9 back[4]{};
    declaration->GetDeclaration(back, &count);
    EXPECT_EQ(back[2].Stream, 1);
    EXPECT_EQ(back[3].Stream, 0xFF);

    // The byte ranges do not overlap; what clashes is the usage, POSITION with index 0 given
    // twice.
    const D3DVERTEXELEMENT9 twice[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    Com<IDirect3DVertexDeclaration9> refused;
    EXPECT_EQ(device->CreateVertexDeclaration(twice, &refused), D3DERR_INVALIDCALL);

    // Setting a declaration clears the FVF code and the other way round.
    device->SetFVF(D3DFVF_XYZ);
    device->SetVertexDeclaration(declaration.get());
    // Starts at a nonzero value, so the 0 expected below has to be written by GetFVF.
    DWORD fvf = 1;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
    device->SetFVF(D3DFVF_XYZRHW);
    Com<IDirect3DVertexDeclaration9> current;
    device->GetVertexDeclaration(&current);
    EXPECT_FALSE(current);
}

TEST_F(ShaderTest, BoundShadersAreReturned)
{
    const auto code = EmptyShader(D3DVS_VERSION(2, 0));
    Com<IDirect3DVertexShader9> shader;
    ASSERT_EQ(device->CreateVertexShader(code.data(), &shader), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(shader.get()), D3D_OK);
    Com<IDirect3DVertexShader9> bound;
    ASSERT_EQ(device->GetVertexShader(&bound), D3D_OK);
    // Compares pointers: the device must return the very object that was set, not an equal copy.
    EXPECT_EQ(bound.get(), shader.get());
    // Null is a valid argument here and unbinds the shader.
    device->SetVertexShader(nullptr);
    Com<IDirect3DVertexShader9> none;
    device->GetVertexShader(&none);
    EXPECT_FALSE(none);
}

} // namespace
