// The process-wide normalization cube map.
#include "Engine/Effects/NormalizationCubeMap.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3DX9Math.h"
#include "Platform/Win32/ErrorNames.h"

#include "Engine/Utils/ComReference.h"
#include <cstdint>

namespace {

constexpr UINT kEdgeLength = 256;
constexpr UINT kFaceCount = 6;

// Kept for the program run once created; the device is held through it.
struct NormalizationCubeState {
    IDirect3DCubeTexture9* texture = nullptr;
    bool failed = false;
};

NormalizationCubeState& State()
{
    static NormalizationCubeState state;
    return state;
}

// The direction through texel (x, y) of a face, in the device's face order.
D3DXVECTOR3 FaceDirection(UINT face, float s, float t)
{
    // The face's own axis is fixed at 1 or -1 while s and t span the other two, so the vector is
    // not of unit length yet; PackDirection normalizes it. The centre of the positive X face, s =
    // t = 0, gives (1, 0, 0).
    switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X:
        return {1.0f, -t, -s};
    case D3DCUBEMAP_FACE_NEGATIVE_X:
        return {-1.0f, -t, s};
    case D3DCUBEMAP_FACE_POSITIVE_Y:
        return {s, 1.0f, t};
    case D3DCUBEMAP_FACE_NEGATIVE_Y:
        return {s, -1.0f, -t};
    case D3DCUBEMAP_FACE_POSITIVE_Z:
        return {s, -t, 1.0f};
    default:
        return {-s, -t, -1.0f};
    }
}

// A component in -1..1 as an unsigned byte (0 at -1, 255 at 1).
uint32_t PackComponent(float component)
{
    // Zero maps to 0.5, then 127.5, and the added half rounds it to 128. The two clamps keep the
    // result within one byte, which PackDirection relies on when it adds the channels without
    // masking.
    const float value = component * 0.5f + 0.5f;
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// Places x in red, y in green and z in blue, leaving the unused top byte zero. The direction (1,
// 0, 0) becomes 0xFF8080.
uint32_t PackDirection(const D3DXVECTOR3& direction)
{
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    return PackComponent(unit.x) * 65536 + PackComponent(unit.y) * 256 + PackComponent(unit.z);
}

void FillFace(UINT face, const D3DLOCKED_RECT& locked)
{
    auto* row = static_cast<uint8_t*>(locked.pBits);
    // Rows advance by the locked pitch in bytes, which may be larger than the 1024 bytes of texels
    // in a row.
    for (UINT y = 0; y < kEdgeLength; ++y, row += locked.Pitch) {
        auto* texels = reinterpret_cast<uint32_t*>(row);
        // Runs from -1 at row 0 to 0.9921875 at row 255, with exactly 0 at row 128; s does the
        // same across the columns.
        const float t = static_cast<float>(y) / kEdgeLength * 2.0f - 1.0f;
        for (UINT x = 0; x < kEdgeLength; ++x) {
            const float s = static_cast<float>(x) / kEdgeLength * 2.0f - 1.0f;
            texels[x] = PackDirection(FaceDirection(face, s, t));
        }
    }
}

} // namespace

bool FillNormalizationCubeMap(IDirect3DCubeTexture9* texture)
{
    // No texture means nothing to fill, which counts as success.
    if (texture == nullptr)
        return true;
    for (UINT face = 0; face < kFaceCount; ++face) {
        ComReference<IDirect3DSurface9> surface;
        // The texture is created with a single level, so level 0 is all there is to fill. A
        // failure on any face ends the loop and leaves the faces before it written.
        HRESULT hr = texture->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, surface.Receive());
        if (FAILED(hr)) {
            LogPrintf("Failed to get normalization cube map face %u: %s\n", face, DXGetErrorStringA(hr));
            return false;
        }
        D3DLOCKED_RECT locked{};
        hr = surface->LockRect(&locked, nullptr, 0);
        if (FAILED(hr)) {
            LogPrintf("Failed to lock normalization cube map face %u: %s\n", face, DXGetErrorStringA(hr));
            return false;
        }
        FillFace(face, locked);
        surface->UnlockRect();
    }
    return true;
}

// Creates and fills the cube at most once. A failure is remembered, so later calls return false
// without asking the device again until ResetNormalizationCubeMap clears the flag.
bool CreateNormalizationCubeMap(IDirect3DDevice9* device)
{
    NormalizationCubeState& state = State();
    if (state.failed)
        return false;
    if (state.texture != nullptr)
        return true;
    // Direct3D restores managed textures after a device reset, so the contents need not be
    // computed again.
    const HRESULT hr = device->CreateCubeTexture(kEdgeLength, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                                 &state.texture, nullptr);
    if (FAILED(hr)) {
        LogPrintf("Failed to create normalization cube map: %s\n", DXGetErrorStringA(hr));
        state.texture = nullptr;
        state.failed = true;
        return false;
    }
    CDeviceManager::GetInstance()->AddCreatedTextureMemory(
        kFaceCount * CDeviceManager::GetSurfaceSize(kEdgeLength, kEdgeLength, D3DFMT_X8R8G8B8));
    // A cube that could not be filled stays allocated but is never handed out.
    if (!FillNormalizationCubeMap(state.texture))
        state.failed = true;
    return !state.failed;
}

// Creates the cube on first use and returns null once creation or filling has failed. No reference
// is added for the caller, so the pointer must not be released and should not be kept past a reset
// of the cube.
IDirect3DCubeTexture9* GetNormalizationCubeMap()
{
    NormalizationCubeState& state = State();
    if (state.texture == nullptr && !state.failed)
        CreateNormalizationCubeMap(CDeviceManager::GetInstance()->GetDevice());
    return state.failed ? nullptr : state.texture;
}

void ResetNormalizationCubeMap()
{
    NormalizationCubeState& state = State();
    if (state.texture != nullptr)
        state.texture->Release();
    // Clearing the failure flag along with the pointer lets the next request try again.
    state = NormalizationCubeState{};
}
