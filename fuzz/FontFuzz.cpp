// libFuzzer target of the font parsers: the binary "fnt0" image (BinaryFont::Load,
// followed by a measurement that walks the kerning maps) and the text description of
// Font. The binary font creates its texture on a reference device.
#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/CachedText.h"
#include "Engine/Graphics/Font.h"
#include "FuzzDevice.h"
#include "Platform/Files/ResourceTable.h"

#include <cstdint>
#include <string>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::CreateDevice();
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
