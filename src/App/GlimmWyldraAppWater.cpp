// The scene's water: the environment map and the water renderer's set-up from the water
// level, and the water surface of every frame.
#include "App/GlimmWyldraApp.h"

#include "App/ObjectNameLists.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Scene/LightManager.h"

namespace {

constexpr const char* kWaterObject = "Water01";
constexpr const char* kWaterEffectFile = "MarlowenWater.fx";
constexpr const char* kWaterPrefix = "Water";
constexpr const char* kBumpFiles[3] = {"Bump1.dds", "Bump2.dds", "Bump3.dds"};
constexpr const char* kUnderwaterList = "UnderwaterObjects.txt";
constexpr const char* kAbovewaterList = "AbovewaterObjects.txt";
// Passed on to the water renderer, which keys every value on "Water" whatever it says.
constexpr bool kWaterInitFlag = true;

} // namespace

void CGlimmWyldraApp::LoadEnvironmentMap()
{
    // Missing or undecodable: the water goes without an environment map.
    m_pEnvironmentTexture = ComReference<IDirect3DCubeTexture9>::Adopt(DXUtil::LoadEnvironmentCubeTexture());
}

void CGlimmWyldraApp::InitWater()
{
    GeomObject* water = m_pMainScene->GetGeomObject(kWaterObject);
    if (water == nullptr)
        return;
    // Levels 0, 1 and 2 are the renderer's qualities off, low and high.
    if (m_nWaterLevel != 0)
        LoadWaterBumpTextures();
    m_Water.SetEffectFileName(kWaterEffectFile);
    m_Water.SetQuality(m_nWaterLevel);
    // The one object is both the surface and, should the targets fail, the simple water.
    m_Water.SetWaterObjects(water, water);
    m_Water.SetEnvironmentTexture(m_pEnvironmentTexture.Get());
    for (size_t layer = 0; layer < m_pWaterBumpTextures.size(); ++layer)
        m_Water.SetBumpTexture(m_pWaterBumpTextures[layer].Get(), static_cast<int>(layer));
    m_Water.Init(&m_Tuning, kWaterPrefix, kWaterInitFlag);
    // Off, or fallen back to the simple water because its targets could not be made: the
    // object stays in the scene, which draws it with the mixed texture.
    if (m_nWaterLevel == 0 || m_Water.GetQuality() == ShallowWater::kQualityOff)
        return;
    AddWaterPassObjects();
    // From now on only the water renderer draws it; the application deletes it.
    m_pMainScene->RemoveObject(water);
    m_pRemovedWaterObject.reset(water);
}

void CGlimmWyldraApp::LoadWaterBumpTextures()
{
    for (size_t layer = 0; layer < m_pWaterBumpTextures.size(); ++layer)
        m_pWaterBumpTextures[layer] =
            ComReference<IDirect3DTexture9>::Adopt(DXUtil::LoadTexture(kBumpFiles[layer]));
}

void CGlimmWyldraApp::AddWaterPassObjects()
{
    for (GeomObject* object : FindObjectsByNameList(kUnderwaterList, *m_pMainScene))
        m_Water.AddUnderwaterObject(object);
    for (GeomObject* object : FindObjectsByNameList(kAbovewaterList, *m_pMainScene))
        m_Water.AddAboveWaterObject(object);
}

void CGlimmWyldraApp::RenderWater(const D3DXCOLOR& fogColor)
{
    if (m_nWaterLevel == 0)
        return;
    if (LightManager* lights = m_pMainScene->GetLightManager())
        lights->Update();
    m_Water.SetFogColor(fogColor.r, fogColor.g, fogColor.b);
    m_Water.Render();
}

void CGlimmWyldraApp::ReleaseWater()
{
    // The simple water's map belongs to the scene's material.
    m_Water.ReleaseResources();
    m_pRemovedWaterObject.reset();
}
