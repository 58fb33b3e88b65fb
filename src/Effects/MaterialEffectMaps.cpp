// Filling the slots of a material from the texture-map records of a scene, and
// the process-wide switch that turns map kinds off.
#include "Engine/Effects/Material.h"
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <map>

namespace {

// Fills a material's slots from scene records. A record's type name gives the slot number, the
// image goes into that slot's map, and the used flag records whether loading gave anything to draw
// with. A process-wide switch, keyed by the same numbers, can make records of a kind be skipped.
// Record order matters, because an alpha image can join only a diffuse map that is already loaded.
std::map<int, uint32_t>& MapTypeSwitch()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::map<int, uint32_t> values;
    return values;
}

// The Diffuse map's flag that says an alpha record belongs to it.
constexpr uint16_t kDiffuseHasAlphaPartner = 2;

} // namespace

void SetMapTypeEnabled(int mapId, uint32_t value)
{
    MapTypeSwitch()[mapId] = value;
}

bool IsMapTypeEnabled(int mapId)
{
    const auto found = MapTypeSwitch().find(mapId);
    // A kind that was never switched counts as enabled. Only the low byte is tested, so 0x100
    // reads as off.
    return found == MapTypeSwitch().end() || (found->second & 0xFF) != 0;
}

int GetMapIdFromTypeName(const std::string& typeName)
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (typeName == GetMapSceneTypeName(slot))
            return slot;
    // One past the last slot means unknown; LoadMapRecord sends it to its default case.
    return kSlotCount;
}

void MaterialEffect::LoadMaps(const std::vector<MapRecord>& maps, const MapImageSource& images,
                              MapTextureCache& cache)
{
    for (const MapRecord& map : maps)
        LoadMapRecord(map, images, cache);
}

void MaterialEffect::LoadMapRecord(const MapRecord& record, const MapImageSource& images,
                                   MapTextureCache& cache)
{
    const int id = GetMapIdFromTypeName(record.typeName);
    const auto switched = MapTypeSwitch().find(id);
    if (switched != MapTypeSwitch().end() && switched->second == 0)
        return;
    switch (id) {
    case kSlotDiffuse:
    case kSlotDiffuse2:
    case kSlotDiffuse3:
    case kSlotBump:
    case kSlotEnvironment:
    case kSlotLight:
    case kSlotEnvironmentAlpha: {
        Map& map = SlotMap(id);
        map.LoadFromCache(record, images, cache, "");
        // An environment map may also hold a texture without having frames.
        m_Slots[id].used = map.GetFrameCount() > 0 || (id == kSlotEnvironment && map.GetTexture() != nullptr);
        break;
    }
    // Flags of 3 contain the partner bit (3 & 2 = 2), flags of 1 do not. An alpha record that
    // precedes its diffuse record goes to the Alpha slot, as Diffuse is not yet in use.
    case kSlotAlpha:
        // An alpha image joins a diffuse map loaded before it that asks for a partner.
        if (m_Slots[kSlotDiffuse].used && (m_Diffuse.GetFlags() & kDiffuseHasAlphaPartner) != 0) {
            m_DiffuseAlpha.LoadWithPartnerFromCache(record, images, cache, &m_Diffuse);
            // Both slots are named "Diffuse", so leaving this one on would list the name twice in
            // the effect search.
            m_Slots[kSlotDiffuse].used = false;
            m_Slots[kSlotDiffuseAlpha].used = m_DiffuseAlpha.GetFrameCount() > 0;
        } else {
            m_Alpha.LoadFromCache(record, images, cache, "");
            m_Slots[kSlotAlpha].used = m_Alpha.GetFrameCount() > 0;
        }
        break;
    case kSlotDiffuseAlpha:
        m_DiffuseAlpha.LoadWithPartnerFromCache(record, images, cache, nullptr);
        m_Slots[kSlotDiffuseAlpha].used = m_DiffuseAlpha.GetFrameCount() > 0;
        break;
    default:
        LogPrintf("ERROR: material %s, unknown map id %s\n", OwnerName().c_str(), record.typeName.c_str());
        break;
    }
}
