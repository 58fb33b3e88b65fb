// Bringing a material's effect up to date.
#include "Engine/Effects/Material.h"

void Material::UpdateEffect()
{
    m_Effect.FetchDevice();
    // A colour mix searches again among the mixing effects whatever this search finds,
    // so a miss here is no failure: a material of two diffuse layers has no other effect.
    m_Effect.SelectEffect(!HasColorMix());
    ApplyColorMix();
    ComposeMetaEffect();
    if (!m_Effect.IsReady())
        m_Effect.PrepareTechnique();
    m_bDirty = false;
}
