// libFuzzer target of the font parsers: the binary "fnt0" image (BinaryFont::Load,
// followed by a measurement that walks the kerning maps) and the text description of
// Font. The binary font creates its texture on a reference device.
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/Font.h"
#include "Platform/D3D9.h"
#include "Platform/Files/ResourceTable.h"

#include <cstdint>
#include <string>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

namespace {

// Kept for the whole run (held here so the leak checker sees them in use).
IDirect3D9* direct3D = nullptr;
IDirect3DDevice9* device = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = TRUE;
    if (direct3D != nullptr)
        direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
    CDeviceManager::GetInstance()->SetDevice(device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        BinaryFont font;
        font.Load(data, size);
        CachedText text;
        text.SetFont(&font);
        const std::string sample(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
        text.MeasureText(sample.c_str(), 1.0f);
    }
    {
        Font font;
        font.ParseDescription(std::string(reinterpret_cast<const char*>(data), size));
        font.GetTextWidth("AV");
    }
    return 0;
}
