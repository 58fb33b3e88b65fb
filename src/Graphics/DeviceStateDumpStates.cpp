// The dumped states: their names and the texts of their values, as the device state
// table spells them, and the two state files.
#include "Engine/Graphics/DeviceStateDump.h"

#include "DeviceStateDumpFile.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/DeviceStateTable.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/CrtFiles.h"

#include <bit>
#include <memory>
#include <span>

namespace {

using DeviceStateDumpFile::CurrentDevice;
using DeviceStateDumpFile::TextFile;

using StateTable = std::span<const DeviceStateInfo>;

// The dumped entry of the state; null when the dump does not name it.
const DeviceStateInfo* FindDumpedState(StateTable table, DWORD id)
{
    // An id missing from the table and a row without a dump name, such as D3DSAMP_SRGBTEXTURE, end
    // in the same null.
    const DeviceStateInfo* state = FindDeviceState(table, id);
    return state != nullptr && state->dumpName != nullptr ? state : nullptr;
}

// Values are matched whole: a value with modifier or flag bits added has no text.
std::string ValueName(StateValueNames values, DWORD value)
{
    for (const StateValueName& entry : values)
        if (entry.value == value && entry.dumpName != nullptr)
            return entry.dumpName;
    return {};
}

// The form comes from the dump's own column, which may differ from the one for effect
// descriptions: ZEnable is a name there and True or False here.
std::string ValueText(const DeviceStateInfo& state, DWORD value)
{
    switch (state.dumpForm) {
    case EStateValueForm::Bool:
        return value != 0 ? "True" : "False";
    case EStateValueForm::Integer:
        return FormatString("0x%08x", value);
    case EStateValueForm::Float:
        // Direct3D passes float states as the raw bits in a DWORD. The bits 0x3f800000 must read
        // as 1.000000; a numeric conversion would print 1065353216.000000.
        return FormatString("%f", static_cast<double>(std::bit_cast<float>(value)));
    case EStateValueForm::Names:
        return ValueName(state.values, value);
    case EStateValueForm::None:
    case EStateValueForm::IntegerOrNames:
        break;
    }
    return {};
}

// A state without a dump name is still identified by number, for example Undefined: 11 for
// D3DSAMP_SRGBTEXTURE.
std::string StateName(StateTable table, DWORD id)
{
    const DeviceStateInfo* state = FindDumpedState(table, id);
    return state != nullptr ? state->dumpName : FormatString("Undefined: %u", id);
}

// Gives empty text for a state without a dump name, where StateName gives its number.
std::string StateValue(StateTable table, DWORD id, DWORD value)
{
    const DeviceStateInfo* state = FindDumpedState(table, id);
    return state != nullptr ? ValueText(*state, value) : std::string();
}

} // namespace

void WriteRenderStates(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    // Not null here, because Create returns no file without a device.
    IDirect3DDevice9* device = CurrentDevice();
    // The lines follow the table's row order, so moving a row there changes the file.
    for (const DeviceStateInfo& state : GetRenderStateTable())
        if (state.dumpName != nullptr)
            std::fprintf(file.get(), "%s = %s\n", state.dumpName,
                         GetRenderStateText(device, state.id).c_str());
}

void WriteTextureStageStates(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    // Each stage is written whether or not a texture is bound to it.
    for (DWORD stage = 0; stage < CDeviceManager::kStageCount; ++stage) {
        std::fprintf(file.get(), "Stage: %u\n", stage);
        for (const DeviceStateInfo& type : GetTextureStageStateTable())
            if (type.dumpName != nullptr)
                std::fprintf(file.get(), "\t%s = %s\n", type.dumpName,
                             GetTextureStageStateText(device, stage, type.id).c_str());
    }
}

std::string GetRenderStateText(IDirect3DDevice9* device, DWORD state)
{
    // Starts at 0 so that the text has a defined value to work from if the device refuses the
    // query.
    DWORD value = 0;
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    return DumpRenderStateValue(state, value);
}

DWORD GetTextureStageStateValue(IDirect3DDevice9* device, DWORD stage, DWORD type)
{
    DWORD value = 0;
    device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
    return value;
}

// Note the order of the arguments passed on: value first, then type.
std::string GetTextureStageStateText(IDirect3DDevice9* device, DWORD stage, DWORD type)
{
    return DumpTextureStageStateValue(GetTextureStageStateValue(device, stage, type), type);
}

std::string DumpRenderStateName(DWORD state)
{
    return StateName(GetRenderStateTable(), state);
}

std::string DumpRenderStateValue(DWORD state, DWORD value)
{
    return StateValue(GetRenderStateTable(), state, value);
}

std::string DumpTextureStageStateName(DWORD type)
{
    return StateName(GetTextureStageStateTable(), type);
}

// Takes the value before the type, the reverse of DumpRenderStateValue. Both are DWORDs, so
// swapped arguments would compile without complaint.
std::string DumpTextureStageStateValue(DWORD value, DWORD type)
{
    return StateValue(GetTextureStageStateTable(), type, value);
}

std::string DumpSamplerStateName(DWORD state)
{
    return StateName(GetSamplerStateTable(), state);
}

// Unlike the render and texture stage versions, a state without a dump name gives its number here
// and not empty text. Empty text therefore means a named state whose value has no name.
std::string DumpSamplerStateValue(DWORD state, DWORD value)
{
    const DeviceStateInfo* named = FindDumpedState(GetSamplerStateTable(), state);
    return named != nullptr ? ValueText(*named, value) : FormatString("Undefined: %u", state);
}

std::string DumpTransformName(DWORD type)
{
    if (type == D3DTS_VIEW)
        return "View";
    if (type == D3DTS_PROJECTION)
        return "Projection";
    if (type == D3DTS_WORLD)
        return "World";
    // The types run from 16 to 23, so 18 becomes Texture2.
    if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7)
        return FormatString("Texture%u", type - D3DTS_TEXTURE0);
    // Counted from D3DTS_WORLD, which is 256, so 258 becomes World2. World itself was answered
    // above without a number.
    if (type >= D3DTS_WORLD1 && type <= D3DTS_WORLD3)
        return FormatString("World%u", type - D3DTS_WORLD);
    return "Undefined";
}
