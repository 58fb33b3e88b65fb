// Device states in effect descriptions: their names and literal values, as the device
// layer's state table spells them.
#include "EffectDescriptionValues.h"

#include "Engine/Graphics/DeviceStateTable.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

using StateTable = std::span<const DeviceStateInfo>;

// The effect spellings of the table's states, upper case.
NameTable StateNames(StateTable table)
{
    NameTable names;
    // Entries without a name are passed over, so an effect cannot address them. If two entries
    // share a name, emplace keeps the first.
    for (const DeviceStateInfo& state : table)
        if (state.name != nullptr)
            names.emplace(ToUpperCase(state.name), state.id);
    return names;
}

// scanf "%i" (sign, decimal, "0x" hexadecimal, leading-"0" octal, stopping at the first
// character it cannot use), keeping the low 32 bits; then "0x%x".
bool ScanInteger(const std::string& text, DWORD& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // The 64-bit type leaves room for colours and masks above the signed 32-bit range:
    // "0xFF000000" keeps its bits, and "-1" becomes 0xFFFFFFFF. Text after the number is ignored,
    // so "12abc" gives 12.
    const long long number = std::strtoll(start, &end, 0);
    if (end != start) {
        value = static_cast<DWORD>(static_cast<unsigned long long>(number));
        return true;
    }
    unsigned hex = 0;
    if (std::sscanf(start, "0x%x", &hex) == 1) {
        value = hex;
        return true;
    }
    return false;
}

bool ScanFloat(const std::string& text, DWORD& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const float number = std::strtof(start, &end);
    if (end == start)
        return false;
    // Direct3D takes float states as the raw bits in a DWORD, so the number is not converted:
    // "1.0" becomes 0x3F800000, not 1.
    value = std::bit_cast<DWORD>(number);
    return true;
}

// Only the text is raised to upper case, so the effect names in the state table have to be upper
// case already, or they would never match.
DWORD ValueByName(StateValueNames values, const std::string& text, std::string& expected)
{
    NameTable names;
    for (const StateValueName& value : values)
        if (value.effectName != nullptr)
            names.emplace(value.effectName, value.value);
    return LookUpName(names, ToUpperCase(text), expected);
}

// On failure the result is 0, which is also a valid number, so expected alone tells the two apart.
// FloatValue works the same way.
DWORD IntegerValue(const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (!ScanInteger(text, value))
        expected = "dec or hex number";
    return value;
}

DWORD FloatValue(const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (!ScanFloat(text, value))
        expected = "float number";
    return value;
}

// Only the two words are accepted, in any letter case; a "1" or "0" is refused. FALSE and a bad
// text both return 0 and differ only in expected.
DWORD BooleanValue(const std::string& text, std::string& expected)
{
    if (EqualsNoCase(text, "TRUE"))
        return 1;
    if (!EqualsNoCase(text, "FALSE"))
        expected = "TRUE or FALSE";
    return 0;
}

// The number is tried first, so text that starts with a digit is never looked up as a name.
DWORD IntegerOrName(StateValueNames values, const std::string& text, std::string& expected)
{
    DWORD value = 0;
    if (ScanInteger(text, value))
        return value;
    // The names are collected in a separate string so that the wording about numbers can be put in
    // front of them.
    std::string names;
    value = ValueByName(values, text, names);
    if (!names.empty())
        expected = "Dec or Hex number or " + names;
    return value;
}

// The table entry of the state decides how its text is read, so the same text can be valid for one
// state and refused for another. A state that is not in the table, or has no form for effects,
// gives 0 and leaves expected empty, which callers take as an accepted value.
DWORD ParseStateValue(StateTable table, DWORD id, const std::string& text, std::string& expected)
{
    const DeviceStateInfo* state = FindDeviceState(table, id);
    if (state == nullptr)
        return 0;
    switch (state->effectForm) {
    case EStateValueForm::Names:
        return ValueByName(state->values, text, expected);
    case EStateValueForm::Bool:
        return BooleanValue(text, expected);
    case EStateValueForm::Integer:
        return IntegerValue(text, expected);
    case EStateValueForm::Float:
        return FloatValue(text, expected);
    case EStateValueForm::IntegerOrNames:
        return IntegerOrName(state->values, text, expected);
    case EStateValueForm::None:
        break;
    }
    return 0;
}

} // namespace

DWORD LookUpTextureStageState(const std::string& text, std::string& expected)
{
    // Built from the device table on the first call and kept, so later calls only search it. The
    // sampler and render look-ups below do the same with their own tables.
    static const NameTable names = StateNames(GetTextureStageStateTable());
    return LookUpName(names, ToUpperCase(text), expected);
}

DWORD LookUpSamplerState(const std::string& text, std::string& expected)
{
    static const NameTable names = StateNames(GetSamplerStateTable());
    return LookUpName(names, ToUpperCase(text), expected);
}

DWORD LookUpRenderState(const std::string& text, std::string& expected)
{
    static const NameTable names = StateNames(GetRenderStateTable());
    return LookUpName(names, ToUpperCase(text), expected);
}

// The state has to be a number from the texture-stage table, as LookUpTextureStageState returns
// it. The three kinds of state number overlap, so each parser goes only with its own look-up.
DWORD ParseTextureStageStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseStateValue(GetTextureStageStateTable(), state, text, expected);
}

DWORD ParseSamplerStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseStateValue(GetSamplerStateTable(), state, text, expected);
}

// ReadRenderState passes this together with LookUpRenderState, so the name and the value are
// checked against the same device table.
DWORD ParseRenderStateValue(DWORD state, const std::string& text, std::string& expected)
{
    return ParseStateValue(GetRenderStateTable(), state, text, expected);
}
