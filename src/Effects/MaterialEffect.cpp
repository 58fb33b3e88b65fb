// The effect binding: construction, copying and the slot table.
#include "Engine/Effects/MaterialEffect.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

namespace {

constexpr const char* kSlotNames[kSlotCount] = {
    "Diffuse", "Diffuse2", "Diffuse3",         "Bump",       "Environment", "Alpha",
    "Light",   "Diffuse",  "EnvironmentAlpha", "Projection", "Specular",
};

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
    PointSlotsAtOwnMaps();
}

MaterialEffect::MaterialEffect(const MaterialEffect& other)
    : Effect(other), m_pDeviceManager(other.m_pDeviceManager), m_Timer(other.m_Timer)
{
    *this = other;
}

MaterialEffect::~MaterialEffect() = default;

MaterialEffect& MaterialEffect::operator=(const MaterialEffect& other)
{
    if (this == &other)
        return *this;
    Effect::operator=(other);
    m_bFound = other.m_bFound;
    m_bChanged = other.m_bChanged;
    m_bReportFailure = other.m_bReportFailure;
    m_Pattern = other.m_Pattern;
    m_pDevice = other.m_pDevice;
    m_pDeviceManager = other.m_pDeviceManager;
    m_pOwner = other.m_pOwner;
    m_Timer = other.m_Timer;
    m_Slots = other.m_Slots;
    m_Diffuse = other.m_Diffuse;
    m_Diffuse2 = other.m_Diffuse2;
    m_Diffuse3 = other.m_Diffuse3;
    m_Alpha = other.m_Alpha;
    m_Light = other.m_Light;
    m_Environment = other.m_Environment;
    m_DiffuseAlpha = other.m_DiffuseAlpha;
    m_EnvironmentAlpha = other.m_EnvironmentAlpha;
    m_Projection = other.m_Projection;
    m_Bump = other.m_Bump;
    m_Specular = other.m_Specular;
    m_StageBindings = other.m_StageBindings;
    m_Parameters = other.m_Parameters;
    m_bLighting = other.m_bLighting;
    m_pAmbientEffect = other.m_pAmbientEffect;
    m_AmbientTechnique = other.m_AmbientTechnique;
    m_LightPosition = other.m_LightPosition;
    m_LightMaterialDiffuse = other.m_LightMaterialDiffuse;
    m_LightMaterialAmbient = other.m_LightMaterialAmbient;
    m_LightMaterialSpecular = other.m_LightMaterialSpecular;
    m_LightRangeValues = other.m_LightRangeValues;
    m_LightAttenuations = other.m_LightAttenuations;
    m_LightRange = other.m_LightRange;
    m_ShaderLightParameters = other.m_ShaderLightParameters;
    m_AmbientDiffuse = other.m_AmbientDiffuse;
    m_AmbientLight = other.m_AmbientLight;
    m_AmbientTextureFactor = other.m_AmbientTextureFactor;
    m_AmbientEnvironment = other.m_AmbientEnvironment;
    m_AmbientBump = other.m_AmbientBump;
    m_AmbientEnvironmentAlpha = other.m_AmbientEnvironmentAlpha;
    m_AmbientPattern = other.m_AmbientPattern;
    m_PassCount = other.m_PassCount;
    m_bReady = other.m_bReady;
    m_bTexCoordChanged = other.m_bTexCoordChanged;
    m_TexCoordIndices = other.m_TexCoordIndices;
    m_TechniqueName = other.m_TechniqueName;

    // Pointers into the source would dangle once it goes: point at our own copies.
    PointSlotsAtOwnMaps();
    m_pTechnique = nullptr;
    for (int index = 0; index < other.GetTechniqueCount(); ++index)
        if (&other.GetTechnique(index) == other.m_pTechnique)
            m_pTechnique = &GetTechnique(index);
    return *this;
}

void MaterialEffect::PointSlotsAtOwnMaps()
{
    Map* const maps[kSlotCount] = {&m_Diffuse,          &m_Diffuse2,   &m_Diffuse3, &m_Bump,
                                   &m_Environment,      &m_Alpha,      &m_Light,    &m_DiffuseAlpha,
                                   &m_EnvironmentAlpha, &m_Projection, &m_Specular};
    m_Slots.resize(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        m_Slots[slot].name = kSlotNames[slot];
        m_Slots[slot].map = maps[slot];
    }
}

void MaterialEffect::SetMapUsed(int slot, bool used)
{
    if (slot >= 0 && slot < kSlotCount)
        m_Slots[slot].used = used;
}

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
        m_Slots[slot].map->SetFrameRate(static_cast<float>(rate));
}

std::vector<std::string> MaterialEffect::GetUsedSlotNames() const
{
    std::vector<std::string> names;
    for (const MapSlot& slot : m_Slots)
        if (slot.used)
            names.push_back(slot.name);
    return names;
}

bool MaterialEffect::NeedsTangents() const
{
    return m_pTechnique != nullptr && m_pTechnique->NeedsTangents();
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
    for (const auto& [slot, index] : source.m_TexCoordIndices)
        if (&index == cell)
            return &m_TexCoordIndices[slot];
    return nullptr;
}
