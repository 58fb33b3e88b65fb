// The device states the engine knows by name: every render state, texture-stage type and
// sampler type it seeds, dumps or reads from effect descriptions, with its default value,
// its spelling in effect descriptions and in state dumps, and the names of its values.
// The state cache's seeding and self-test, the device-state dump and the effect loader
// all read these tables; nothing else spells a state.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9DeviceState.h"

#include <span>

// How a state's value is written in text.
enum class EStateValueForm {
    None,           // no text (the dump writes nothing, effect descriptions set nothing)
    Names,          // one of the state's value names
    Bool,           // TRUE/FALSE in effect descriptions, "True"/"False" in dumps
    Integer,        // "%i" in effect descriptions, "0x%08x" in dumps
    Float,          // the float whose bits the value holds
    IntegerOrNames, // a number, or one of the value names
};

// One value of a state. A spelling is null where that text does not know the value.
struct StateValueName {
    DWORD value;
    const char* effectName; // upper case; effect descriptions compare without regard to case
    const char* dumpName;
};

using StateValueNames = std::span<const StateValueName>;

struct DeviceStateInfo {
    DWORD id;         // D3DRS_*, D3DTSS_* or D3DSAMP_*
    const char* name; // the effect descriptions' spelling (any case); null: not in effects
    EStateValueForm effectForm;
    const char* dumpName; // null: not dumped
    EStateValueForm dumpForm;
    StateValueNames values;
};

// What a fresh device holds comes from the device layer (Platform::InitialRenderState, ...).
using Platform::FloatBits;

// Render states in the order the state dump writes them (state order, except that
// DEPTHBIAS follows the fog states).
std::span<const DeviceStateInfo> GetRenderStateTable();
// Texture-stage types in type order.
std::span<const DeviceStateInfo> GetTextureStageStateTable();
// Sampler types in type order.
std::span<const DeviceStateInfo> GetSamplerStateTable();

// The entry of the state in the table; null when the table does not hold it.
const DeviceStateInfo* FindDeviceState(std::span<const DeviceStateInfo> table, DWORD id);
