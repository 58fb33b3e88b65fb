/*
 * Holds the settings for one patch of grass and gives the scatter code a readable density image.
 * The constructor clamps what it can and loads the image from storage; Check later rejects what
 * clamping cannot mend and retries a load that failed. Reading follows a fixed order:
 * LockDensityMap, any number of DensityAt calls, UnlockDensityMap. The locked flag ties these
 * together, so a failed lock turns DensityAt into a constant 1 rather than an error.
 */
#include "Nature/GrassAreaParams.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/D3DX9Tex.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr float kByteScale = 1.0f / 255.0f;
constexpr int kRedShift = 16;
constexpr uint32_t kByteMask = 0xFFu;

bool ReadStorageFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    return Storage::ReadWholeFile(*Storage::GetMainStorage(), name.c_str(), bytes);
}

} // namespace

GrassAreaParams::GrassAreaParams(GeomObject* sample, GeomObject* surface, const std::string& mapName,
                                 int32_t cellsX, int32_t cellsY, float perCell, int32_t subAreasX,
                                 int32_t subAreasY, int32_t threshold, float scale, float scaleDelta)
    : grassSample(sample), grassSurface(surface), heightCells(cellsY), widthCells(cellsX),
      grassPerCell(perCell), heightSubAreas(subAreasY), widthSubAreas(subAreasX), minHeight(threshold),
      totalScale(scale), maxScaleDelta(scaleDelta), densityMapName(mapName)
{
    ClampValues();
    // The result is dropped here: a failed load leaves densityMap empty, and Check tries again
    // before the map is locked.
    LoadDensityMap();
}

GrassAreaParams::~GrassAreaParams()
{
    // Unlock comes first because UnlockRect needs the surface level that the lock kept in
    // lockedLevel.
    UnlockDensityMap();
    ReleaseDensityMap();
}

// A copy shares the map (one more reference) but never the lock of the original.
GrassAreaParams::GrassAreaParams(const GrassAreaParams& other)
{
    *this = other;
}

GrassAreaParams& GrassAreaParams::operator=(const GrassAreaParams& other)
{
    // Without this test a self-assignment would release the very map it is about to copy.
    if (this == &other)
        return *this;
    UnlockDensityMap();
    ReleaseDensityMap();
    grassSample = other.grassSample;
    grassSurface = other.grassSurface;
    surfaceNet = other.surfaceNet;
    heightCells = other.heightCells;
    widthCells = other.widthCells;
    grassPerCell = other.grassPerCell;
    heightSubAreas = other.heightSubAreas;
    widthSubAreas = other.widthSubAreas;
    minHeight = other.minHeight;
    totalScale = other.totalScale;
    maxScaleDelta = other.maxScaleDelta;
    densityMapName = other.densityMapName;
    densityMap = other.densityMap;
    return *this;
}

// Cell counts and grassPerCell are not clamped, so Check has to refuse them when they are zero or
// negative. Sub-area counts are raised to at least 1 because MakeSubAreas divides by them. A
// threshold of 300 becomes 255, and one of -5 becomes 0.
void GrassAreaParams::ClampValues()
{
    widthSubAreas = std::max(widthSubAreas, 1);
    heightSubAreas = std::max(heightSubAreas, 1);
    minHeight = std::clamp(minHeight, 0, kMaxMinHeight);
    totalScale = std::max(totalScale, 0.0f);
    maxScaleDelta = std::clamp(maxScaleDelta, 0.0f, 1.0f);
}

bool GrassAreaParams::LoadDensityMap()
{
    std::vector<uint8_t> bytes;
    if (!ReadStorageFile(densityMapName, bytes)) {
        LogPrintf("Error while generating grass. Failed to open file for height map \"%s\"\n",
                  densityMapName.c_str());
        return false;
    }
    // The old map is dropped only once the file has been read, so an unreadable file leaves the
    // previous map in place.
    ReleaseDensityMap();
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    // One mip level is enough because the lock reads level 0 alone. The fixed A8R8G8B8 format is
    // what lets DensityAt treat each texel as four bytes with red at bit 16, whatever format the
    // image file had.
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
        D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0,
        nullptr, nullptr, densityMap.Receive());
    return SUCCEEDED(hr);
}

bool GrassAreaParams::Check()
{
    // The first failing test wins. The map test stands after the cheap ones, so storage is not
    // touched for a record that is already unusable, and it may load the map as a side effect.
    const char* failure = nullptr;
    if (grassSample == nullptr)
        failure = "Error while generating grass. Grass instance is NULL.\n";
    else if (grassSurface == nullptr)
        failure = "Error while generating grass. Grass surface is NULL.\n";
    else if (heightCells <= 0)
        failure = "Error while generating grass. Surface height cells must be > 0. \n";
    else if (widthCells <= 0)
        failure = "Error while generating grass. Surface width cells must be > 0. \n";
    else if (grassPerCell <= 0.0f)
        failure = "Error while generating grass. Grasses per cell must be > 0. \n";
    else if (!densityMap && !LoadDensityMap())
        failure = "Error while generating grass. Failed to load height map. \n";
    else if (widthSubAreas <= 0)
        failure = "Error while generating grass. Width sub areas must be greater than 0. \n";
    else if (heightSubAreas <= 0)
        failure = "Error while generating grass. Height sub areas must be greater than 0. \n";
    else if (minHeight > kMaxMinHeight)
        failure = "Error while generating grass. Grass min height must be in range [0..255].\n";
    if (failure == nullptr)
        return true;
    LogPrintf("%s", failure);
    return false;
}

void GrassAreaParams::LockDensityMap()
{
    if (locked || !Check())
        return;
    ComReference<IDirect3DSurface9> level;
    if (FAILED(densityMap->GetSurfaceLevel(0, level.Receive())) || !level)
        return;
    // The description is fetched before the lock, so its failure leaves nothing to unlock.
    if (FAILED(level->GetDesc(&levelDesc)) || FAILED(level->LockRect(&lockedRect, nullptr, 0)))
        return;
    // The surface is kept so that the same object can be unlocked later.
    lockedLevel = std::move(level);
    locked = true;
}

void GrassAreaParams::UnlockDensityMap()
{
    if (!locked)
        return;
    lockedLevel->UnlockRect();
    lockedLevel.Reset();
    locked = false;
}

float GrassAreaParams::DensityAt(float u, float v) const
{
    if (!locked || levelDesc.Width == 0 || levelDesc.Height == 0)
        return 1.0f;
    // Negative input goes to column 0, and the upper limit catches u = 1: with a width of 256, 1.0
    // gives 256, which is cut to 255.
    const auto column = std::min(static_cast<UINT>(std::max(u, 0.0f) * static_cast<float>(levelDesc.Width)),
                                 levelDesc.Width - 1);
    const auto row = std::min(static_cast<UINT>(std::max(v, 0.0f) * static_cast<float>(levelDesc.Height)),
                              levelDesc.Height - 1);
    // Rows are Pitch bytes apart, which can be more than the width times four.
    const auto* line =
        static_cast<const uint8_t*>(lockedRect.pBits) + static_cast<size_t>(row) * lockedRect.Pitch;
    uint32_t texel = 0;
    std::memcpy(&texel, line + static_cast<size_t>(column) * sizeof(texel), sizeof(texel));
    // A texel of 0xFF804020 has red 0x80, or 128, giving about 0.502.
    return static_cast<float>((texel >> kRedShift) & kByteMask) * kByteScale;
}

void GrassAreaParams::ReleaseDensityMap()
{
    densityMap.Reset();
}
