/*
 * Saves the current picture of an adapter as a JPEG file and finds free numbered names in the
 * user's pictures folder. Screenshot settles the file name first, from the caller's path or
 * through NextScreenshotPath, then copies the front buffer into a surface of the display mode's
 * size and lets D3DX write it. A null device throws std::invalid_argument; a failed surface, copy
 * or save throws std::runtime_error.
 */
#include "Engine/D3DApplication/Screenshot.h"

#include "Engine/Utils/System/FormatString.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/SpecialFolders.h"
#include "Platform/Kernel/Handles.h"

#include "Engine/Utils/ComReference.h"
#include <stdexcept>

namespace {

constexpr const char* kNullDeviceText = "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.";
constexpr const char* kSurfaceText =
    "Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.";
constexpr const char* kFrontBufferText = "Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.";
constexpr const char* kCannotCreateFormat = "Function \"Screenshot\": The file \"%s\" could not be created.";
constexpr const char* kCannotWriteFormat =
    "Function \"Screenshot\": Could not write all data to file \"%s\".";
constexpr const char* kFallbackFolder = "C:\\";
// Folder, base name, number. %02i pads to two digits but does not cut longer numbers: 7 gives "07"
// and 123 gives "123".
constexpr const char* kNumberedNameFormat = "%s%s Screenshot %02i.jpg";
constexpr int kLastScreenshotNumber = 999;

// FindFirstFileA finds folders as well as files, so a folder of that name also counts as taken.
bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// Both results end in a backslash, because NextScreenshotPath puts the base name directly after
// the folder.
std::string PicturesFolder()
{
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_MYPICTURES, FALSE))
        return kFallbackFolder;
    return std::string(folder) + "\\";
}

// The size of what the adapter shows now; zero when Direct3D does not tell.
D3DDISPLAYMODE AdapterDisplayMode(IDirect3DDevice9* device, UINT adapter)
{
    D3DDISPLAYMODE mode{};
    ComReference<IDirect3D9> direct3D;
    if (SUCCEEDED(device->GetDirect3D(direct3D.Receive())) && direct3D.Get() != nullptr)
        direct3D.Get()->GetAdapterDisplayMode(adapter, &mode);
    return mode;
}

} // namespace

void Screenshot(UINT adapter, bool multiHead, IDirect3DDevice9* device, const char* baseName,
                const char* path)
{
    if (device == nullptr)
        throw std::invalid_argument(kNullDeviceText);
    const std::string fileName =
        path != nullptr ? std::string(path) : NextScreenshotPath(baseName ? baseName : "");
    const D3DDISPLAYMODE mode = AdapterDisplayMode(device, adapter);

    ComReference<IDirect3DSurface9> surface;
    // GetFrontBufferData delivers A8R8G8B8 whatever the display format is, and needs a destination
    // in system or scratch memory.
    if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   surface.Receive(), nullptr)))
        throw std::runtime_error(kSurfaceText);
    // The first argument is a swap chain index: a multi-head device has one chain per head, any
    // other device uses chain 0 here.
    if (FAILED(device->GetFrontBufferData(multiHead ? adapter : 0, surface.Get())))
        throw std::runtime_error(kFrontBufferText);
    if (FAILED(D3DXSaveSurfaceToFileA(fileName.c_str(), D3DXIFF_JPG, surface.Get(), nullptr, nullptr)))
        throw std::runtime_error(FormatString(kCannotCreateFormat, fileName.c_str()));
}

// With numbers 01 and 02 on disk the loop stops at "Screenshot 03.jpg". When all 999 are taken it
// runs out and the name with 999 is returned. The name is not reserved, only found free at that
// moment.
std::string NextScreenshotPath(const std::string& baseName)
{
    const std::string folder = PicturesFolder();
    std::string candidate;
    for (int number = 1; number <= kLastScreenshotNumber; ++number) {
        candidate = FormatString(kNumberedNameFormat, folder.c_str(), baseName.c_str(), number);
        if (!FileExists(candidate))
            break;
    }
    return candidate;
}

void ScreenshotWriteError(const char* path)
{
    throw std::runtime_error(FormatString(kCannotWriteFormat, path != nullptr ? path : ""));
}
