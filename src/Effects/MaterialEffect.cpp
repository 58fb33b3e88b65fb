// The effect binding: construction, copying and the slot table.
#include "Engine/Effects/MaterialEffect.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

namespace {

// Keeps the slot table of a material's effect: for each slot number a name, a used flag and a map.
// The used flags yield the names by which an effect is searched. Both name arrays and the pointer
// array in SlotMap are indexed by the same number, so a slot must hold the same position in all
// three. Slots 0 and 7 share the name "Diffuse", so an effect sees a diffuse map with alpha as a
// plain one.
constexpr const char* kSlotNames[kSlotCount] = {
    "Diffuse", "Diffuse2", "Diffuse3",         "Bump",       "Environment", "Alpha",
    "Light",   "Diffuse",  "EnvironmentAlpha", "Projection", "Specular",
};

// These names are distinct, unlike the slot names, because GetMapIdFromTypeName takes the first
// match.
constexpr const char* kSceneTypeNames[kSlotCount] = {
    "Diffuse", "Diffuse2",     "Diffuse3", "Bump",       "Environment", "Alpha",
    "Light",   "DiffuseAlpha", "EnvAlpha", "Projection", "Specular",
};

} // namespace

const char* GetMapSlotName(int slot)
{
    return slot >= 0 && slot < kSlotCount ? kSlotNames[slot] : "";
}

const char* GetMapSceneTypeName(int slot)
{
    return slot >= 0 && slot < kSlotCount ? kSceneTypeNames[slot] : "";
}

MaterialEffect::MaterialEffect()
    : m_pDeviceManager(CDeviceManager::GetInstance()), m_Timer(1.0f, 0.0, GetGlobalTimer()),
      m_Slots(kSlotCount)
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_Slots[slot].name = kSlotNames[slot];
    NameSlots();
}

MaterialEffect::~MaterialEffect() = default;

void MaterialEffect::NameSlots()
{
    m_Slots.resize(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot)
        m_Slots[slot].name = kSlotNames[slot];
}

// Does not check the slot; callers must pass 0 to kSlotCount - 1. The array is built on each call
// so that it points at this object's maps, also after a copy.
Map& MaterialEffect::SlotMap(int slot)
{
    Map* const maps[kSlotCount] = {&m_Diffuse,          &m_Diffuse2,   &m_Diffuse3, &m_Bump,
                                   &m_Environment,      &m_Alpha,      &m_Light,    &m_DiffuseAlpha,
                                   &m_EnvironmentAlpha, &m_Projection, &m_Specular};
    return *maps[slot];
}

void MaterialEffect::SetMapUsed(int slot, bool used)
{
    if (slot >= 0 && slot < kSlotCount)
        m_Slots[slot].used = used;
}

// Bit n stands for slot n: with slots 0 and 3 used, the mask is 1 | 8 = 9.
uint32_t MaterialEffect::GetUsedMapMask() const
{
    uint32_t mask = 0;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_Slots[slot].used)
            mask |= 1u << slot;
    return mask;
}

void MaterialEffect::SetMapFrameRate(int slot, unsigned rate)
{
    if (slot >= 0 && slot < kSlotCount)
        SlotMap(slot).SetFrameRate(static_cast<float>(rate));
}

std::vector<std::string> MaterialEffect::GetUsedSlotNames() const
{
    std::vector<std::string> names;
    // The names come in slot order, and "Diffuse" appears twice if slots 0 and 7 are both used.
    for (const MapSlot& slot : m_Slots)
        if (slot.used)
            names.push_back(slot.name);
    return names;
}

bool MaterialEffect::NeedsTangents() const
{
    return GetTechnique() != nullptr && GetTechnique()->NeedsTangents();
}

void MaterialEffect::FetchDevice()
{
    if (m_pDevice == nullptr)
        m_pDevice = m_pDeviceManager->GetDevice();
}

std::string MaterialEffect::OwnerName() const
{
    return m_pOwner != nullptr ? m_pOwner->GetName() : std::string();
}

uint32_t* MaterialEffect::TranslateTexCoordCell(const MaterialEffect& source, const uint32_t* cell)
{
    // Cells are matched by address, since several slots may hold the same index. The result is
    // this object's cell for the same slot, or null if the cell is not in the source's table.
    for (const auto& [slot, index] : source.m_TexCoordIndices)
        if (&index == cell)
            return &m_TexCoordIndices[slot];
    return nullptr;
}
