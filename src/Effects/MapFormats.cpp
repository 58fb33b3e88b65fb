/*
 * Describes the channel layout of texture formats and picks a format the display adapter supports
 * for each kind of map. Each Choose function reads the current display mode, takes a preference
 * list for 16-bit or other displays and returns the first format that passes
 * IsTextureFormatSupported. That check works from a Direct3D object and display mode kept for the
 * process, which are read on first use and again only on request.
 */
#include "Engine/Effects/MapFormats.h"

#include <initializer_list>

namespace {

IDirect3D9* g_pDirect3D = nullptr;
D3DDISPLAYMODE g_DisplayMode{};
bool g_bDisplayModeRead = false;

void ReadDisplayMode(IDirect3DDevice9* device)
{
    // GetDirect3D hands out a new reference each time, so the one held from an earlier read is
    // released first.
    if (g_pDirect3D != nullptr)
        g_pDirect3D->Release();
    g_pDirect3D = nullptr;
    device->GetDirect3D(&g_pDirect3D);
    device->GetDisplayMode(0, &g_DisplayMode);
    g_bDisplayModeRead = true;
}

// Tries the formats in list order, so the order is the preference. The display mode is reread at
// most for the first one, as it would be the same for the rest. D3DFMT_UNKNOWN means that none is
// supported.
D3DFORMAT FirstSupported(IDirect3DDevice9* device, std::initializer_list<D3DFORMAT> formats, bool rereadFirst)
{
    bool reread = rereadFirst;
    for (D3DFORMAT format : formats) {
        if (IsTextureFormatSupported(device, format, reread))
            return format;
        reread = false;
    }
    return D3DFMT_UNKNOWN;
}

// Only R5G6B5 counts as a 16-bit display. The mode is read afresh here and does not touch the
// stored one.
bool Is16BitDisplay(IDirect3DDevice9* device)
{
    D3DDISPLAYMODE mode{};
    device->GetDisplayMode(0, &mode);
    return mode.Format == D3DFMT_R5G6B5;
}

} // namespace

MapFormatMasks GetFormatMasks(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return {32, {0xFF000000, 24}, {0xFF0000, 16}, {0xFF00, 8}, {0xFF, 0}};
    case D3DFMT_R5G6B5:
        return {16, {}, {0xF800, 11}, {0x7E0, 5}, {0x1F, 0}};
    case D3DFMT_X1R5G5B5:
        return {16, {}, {0x7C00, 10}, {0x3E0, 5}, {0x1F, 0}};
    case D3DFMT_A4R4G4B4:
        return {16, {0xF000, 12}, {0xF00, 8}, {0xF0, 4}, {0xF, 0}};
    case D3DFMT_A8:
        return {8, {0xFF, 0}, {}, {}, {}};
    case D3DFMT_A8R3G3B2:
        return {16, {0xFF00, 8}, {0xE0, 5}, {0x1C, 2}, {0x3, 0}};
    // An unlisted format gets 0 bits per pixel, which callers test to detect it.
    default:
        return {};
    }
}

bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool reread)
{
    // Without a reread the answer rests on the stored mode, even if the display or the device has
    // changed since.
    if (!g_bDisplayModeRead || reread)
        ReadDisplayMode(device);
    if (g_pDirect3D == nullptr)
        return false;
    return SUCCEEDED(g_pDirect3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_DisplayMode.Format,
                                                    0, D3DRTYPE_TEXTURE, format));
}

D3DFORMAT ChooseAlphaMapFormat(IDirect3DDevice9* device)
{
    if (Is16BitDisplay(device))
        return FirstSupported(device, {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A8R8G8B8}, false);
    return FirstSupported(device, {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4}, false);
}

D3DFORMAT ChooseDiffuseAlphaMapFormat(IDirect3DDevice9* device)
{
    if (Is16BitDisplay(device))
        return FirstSupported(device, {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2}, false);
    return FirstSupported(device, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2}, false);
}

D3DFORMAT ChooseOpaqueMapFormat(IDirect3DDevice9* device)
{
    // The 16-bit list rereads the stored mode, so support is checked against the same mode that
    // chose this list.
    if (Is16BitDisplay(device))
        return FirstSupported(device, {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2}, true);
    return FirstSupported(
        device, {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2}, false);
}

D3DFORMAT ChooseLightMapFormat(IDirect3DDevice9* device)
{
    if (Is16BitDisplay(device))
        return FirstSupported(
            device, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R3G3B2}, true);
    return FirstSupported(device, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}, false);
}
