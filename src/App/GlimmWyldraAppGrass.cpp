// The scene's generated grass: made once for the graphics quality, drawn after the
// scene in its own fog.
#include "App/FogTuning.h"
#include "App/GlimmWyldraApp.h"

namespace {

constexpr const char* kGrassPrefix = "Grass";
constexpr const char* kGrassAmbient = "Ambient.Grass";
constexpr const char* kGrassFogDensity = "Fog.GrassDensity";

} // namespace

void CGlimmWyldraApp::InitGrass()
{
    m_pGrassController = std::make_unique<GrassController>(m_pMainScene, &m_d3dCaps, &m_Tuning, kGrassPrefix,
                                                           m_nGraphicsQuality, kGrassAmbient);
}

void CGlimmWyldraApp::DrawGrass()
{
    if (m_pGrassController == nullptr)
        return;
    if (!m_GrassFog)
        m_GrassFog = FogTuning::ReadFogRecord(m_Tuning, kGrassFogDensity, FogTuning::kDefaultGrassDensity);
    // A new mode makes the controller take that mode's shaders.
    m_pGrassController->SetFog(*m_GrassFog);
    // From the scene's current camera, the farthest area first.
    m_pGrassController->Render();
}
