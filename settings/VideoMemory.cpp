// How much video memory the adapter of the chosen monitor has, for the hardware
// defaults: WMI's figure for the adapter "CurMonitor" names, else DirectDraw's total
// for the primary display driver.
#include "settings/SettingsDlg.h"

#include "settings/ProductFiles.h"

#include "D3DApplication/Shared/AdapterMemory.h"
#include "D3DApplication/Shared/DirectDrawVideoMemory.h"
#include "Engine/Utils/ComReference.h"
#include "Engine/Utils/System/RegistryValues.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

namespace {

// The stored text of an int is "2: <number>"; the number starts after the kind and
// the colon.
constexpr size_t kStoredNumberOffset = 2;

// The number at the start of the text (blanks skipped, a sign allowed, as atoi reads
// it: no digits reads 0); none when it does not fit an int.
std::optional<int> LeadingNumber(const std::string& text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start < text.size() && text[start] == '+') {
        ++start;
        if (start < text.size() && text[start] == '-')
            return 0;
    }
    int number = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    return error == std::errc() ? number : 0;
}

// The adapter "CurMonitor" names; adapter 0 when the value is missing, too short,
// too large or negative.
UINT StoredAdapterIndex(UINT adapterCount)
{
    std::string stored;
    if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "CurMonitor", stored, true)) ||
        stored.size() < kStoredNumberOffset)
        return 0;
    const std::optional<int> index = LeadingNumber(stored.substr(kStoredNumberOffset));
    if (!index || static_cast<UINT>(*index) > adapterCount - 1)
        return 0;
    return static_cast<UINT>(*index);
}

DWORD WmiVideoMemory()
{
    const auto d3d = ComReference<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    if (!d3d)
        return 0;
    const UINT adapter = StoredAdapterIndex(d3d->GetAdapterCount());
    DWORD memory = 0;
    QueryAdapterRamWmi(d3d->GetAdapterMonitor(adapter), memory);
    return memory;
}

} // namespace

DWORD GetVideoMemory()
{
    if (const DWORD memory = WmiVideoMemory())
        return memory;
    return DirectDrawVideoMemory();
}
