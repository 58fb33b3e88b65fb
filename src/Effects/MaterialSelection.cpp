// Bringing a material's effect up to date.
#include "Engine/Effects/Material.h"

void Material::UpdateEffect()
{
    m_Effect.FetchDevice();
    m_Effect.SelectEffect();
    ApplyColorMix();
    ComposeMetaEffect();
    if (!m_Effect.IsReady())
        m_Effect.PrepareTechnique();
    m_bDirty = false;
}
