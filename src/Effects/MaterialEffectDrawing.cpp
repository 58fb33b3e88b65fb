// MaterialEffect: the per-pass state, the pass numbering of lighting techniques and the
// fixed-function fallback.
#include "Engine/Effects/DrawnObjectName.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/FixedFunctionStates.h"
#include "Engine/Utils/Log/LogPrintf.h"

// Applies one pass of a material's effect and works out which technique pass and light a pass
// number stands for. Without a technique, drawing falls back to one fixed-function pass. Lighting
// techniques number the ambient passes first, then all technique passes for the first enabled
// light, then for the next; GetPassCount, GetTechniquePassIndex and GetLightSlotForPass rely on
// this layout and must change together.
void MaterialEffect::ApplyPass(int pass)
{
    if (!m_bFound && m_bReportFailure) {
        const std::string* object = GetDrawnObjectName();
        LogPrintf("%s: FAILED to find suitable effect \"%s\" with maps:",
                  object != nullptr ? object->c_str() : "", m_Pattern.c_str());
        for (const std::string& name : GetUsedSlotNames())
            LogPrintf(" %s", name.c_str());
        LogPrintf("\n");
        // Reported once, not at every draw.
        m_bReportFailure = false;
    }
    if (GetTechnique() == nullptr) {
        ApplyVertexColourStages();
        return;
    }
    // Material::Apply reads the change flag after the pass, so this draw still uses the old
    // composition.
    RefreshTexCoordIndices();
    UpdateMaps(GetLightSlotForPass(pass));
    if (m_bLighting) {
        ApplyLightingPass(pass);
        return;
    }
    GetTechnique()->ApplyPass(pass);
}

int MaterialEffect::GetPassCount()
{
    if (GetTechnique() == nullptr) {
        m_PassCount = 1;
        return m_PassCount;
    }
    m_PassCount = GetTechnique()->GetPassCount();
    // With 2 technique passes, 3 enabled lights and 1 ambient pass the count is 2 * 3 + 1 = 7;
    // with no light enabled only the ambient pass is left.
    if (m_bLighting)
        m_PassCount =
            m_PassCount * static_cast<int>(m_pDeviceManager->GetEnabledLightCount()) + AmbientPassCount();
    return m_PassCount;
}

int MaterialEffect::GetTechniquePassIndex(int pass) const
{
    if (!m_bLighting)
        return pass;
    const int ambientPasses = AmbientPassCount();
    if (pass < ambientPasses)
        return pass;
    // A technique without passes has no light passes to number.
    const int techniquePasses = GetTechnique() != nullptr ? GetTechnique()->GetPassCount() : 0;
    // With 1 ambient and 2 technique passes, pass 4 gives (4 - 1) % 2 = 1, the technique's second
    // pass.
    return techniquePasses > 0 ? (pass - ambientPasses) % techniquePasses : 0;
}

int MaterialEffect::GetLightSlotForPass(int pass) const
{
    const int ambientPasses = m_bLighting ? AmbientPassCount() : 0;
    const int techniquePasses = GetTechnique() != nullptr ? GetTechnique()->GetPassCount() : 0;
    // Also guards the division below against zero.
    if (techniquePasses == 0)
        return -1;
    // In the same example pass 4 gives (4 - 1) / 2 = 1, the second enabled light.
    const int light = (pass - ambientPasses) / techniquePasses;
    if (light < 0)
        return -1;
    int enabled = 0;
    // The counter moves only on enabled slots, thanks to the short-circuit: with slots 0 and 3 on,
    // light 1 is slot 3.
    for (DWORD slot = 0; slot < CDeviceManager::kLightSlotCount; ++slot)
        if (m_pDeviceManager->IsLightEnabled(slot) && enabled++ == light)
            return static_cast<int>(slot);
    return -1;
}

void ApplyVertexColourStages()
{
    static constexpr FixedFunctionState kVertexColourStages[] = {
        StageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), StageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        StageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), StageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
        StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),  StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    };
    // Stage 0 passes on the vertex colour and alpha; disabling stage 1 ends the texture cascade.
    ApplyFixedFunctionStates(*CDeviceManager::GetInstance(), kVertexColourStages);
}
