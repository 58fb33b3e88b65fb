// The depth passes: the objects under (or above) the water drawn with the pond's own
// copy of the "WaterDepth" effect into a one-channel float texture that holds how far
// the view ray runs beyond the water surface, scaled by the depth factor.
#include "Nature/WaterfallPond.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"

namespace {

constexpr D3DCOLOR kEventColour = 0xFFFFFFFF;
// Nothing under the water: the texture starts at the largest depth.
constexpr D3DCOLOR kDepthClearColour = 0xFFFFFFFF;
// The names must match the variables in the depth effect. The world matrix and the diffuse texture
// are fetched once at binding time and then set per object or per mesh, while the water position
// is written only when the technique is bound.
constexpr const char* kWaterPositionVariable = "WaterPosition";
constexpr const char* kWorldMatrixVariable = "WorldMatrix";
constexpr const char* kDiffuseVariable = "Diffuse";

// D3DX keeps a translation in the fourth row (_41, _42, _43); after the transpose it stands in the
// fourth column (_14, _24, _34). The matrices given to the depth technique all go through here.
D3DXMATRIX Transposed(const D3DXMATRIX& matrix)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    return transposed;
}

} // namespace

// Copies the shared effect and its first technique into the pond, then binds the variables. On
// failure it clears m_bDepthPass, which makes BindDepthVariables and RenderDepthTexture return at
// once.
void CWaterfallPond::SetupDepthEffect()
{
    Effect* effect = EffectManager::GetInstance(Storage::GetMainStorage())->GetWaterDepthEffect();
    // An effect without a technique has nothing to draw the pass with.
    if (effect == nullptr || effect->GetTechniqueCount() == 0) {
        LogPrintf("ERROR: Can't find WaterDepth effect\n");
        m_bDepthPass = false;
        return;
    }
    m_DepthEffect = *effect;
    m_DepthTechnique = effect->GetTechnique(0);
    BindDepthVariables();
}

void CWaterfallPond::BindDepthVariables()
{
    if (!m_bDepthPass)
        return;
    // Emptying the list keeps a second build from doubling the entries, and the new ones start
    // unresolved, so their names are looked up again in the new technique.
    m_DepthBindings.clear();
    // Each entry keeps the address of the member m_DepthTechnique, and most fill functions capture
    // this, so the pond must stay at the same address while the bindings exist.
    auto bind = [this](const char* name, std::function<void(EffectVariable&)> fill) {
        m_DepthBindings.push_back({name, nullptr, &m_DepthTechnique, false, std::move(fill)});
    };
    // The fill functions read the pond's fields when they run, not when they are bound, so each
    // pass sends the current matrix, factor and plane.
    bind("ViewProjectionMatrix",
         [this](EffectVariable& variable) { variable.SetMatrix(Transposed(m_MatrixWorldViewProjection)); });
    // This takes the camera applied at the time of the pass, which need not be m_pCamera; without
    // one the effect gets a zero vector.
    bind("EyePosition", [](EffectVariable& variable) {
        Camera* camera = Camera::GetAppliedCamera();
        const float* eye = camera != nullptr ? camera->GetPosition() : nullptr;
        variable.SetVector(eye != nullptr ? D3DXVECTOR4(eye[0], eye[1], eye[2], 0.0f)
                                          : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    });
    bind("DepthFactor", [this](EffectVariable& variable) {
        variable.SetVector(D3DXVECTOR4(m_fDepthFactor, 0.0f, 0.0f, 0.0f));
    });
    bind("ClipPlane", [this](EffectVariable& variable) {
        variable.SetVector(D3DXVECTOR4(m_ClipPlane.a, m_ClipPlane.b, m_ClipPlane.c, m_ClipPlane.d));
    });

    if (m_DepthTechnique.IsVariableUsed(kWorldMatrixVariable))
        m_WorldMatrixVariable = m_DepthTechnique.GetVariable(kWorldMatrixVariable);
    if (m_DepthTechnique.IsVariableUsed(kDiffuseVariable))
        m_DiffuseVariable = m_DepthTechnique.GetVariable(kDiffuseVariable);

    // The water position is sent once, here, so a surface moved later reaches the effect only at
    // the next binding. If the variable is missing, only this value is skipped: the bindings above
    // are already in place.
    const VariableTable& variables = m_DepthTechnique.GetVariables();
    const auto waterPosition = variables.find(kWaterPositionVariable);
    if (waterPosition == variables.end() || waterPosition->second.variable == nullptr) {
        LogPrintf("Error: Can't find variable \"%s\" in effect \"%s\"\n", kWaterPositionVariable,
                  m_DepthTechnique.GetEffectName().c_str());
        return;
    }
    const D3DXVECTOR3& position = m_WaterSurface.GetPosition();
    waterPosition->second.variable->SetVector(D3DXVECTOR4(position.x, position.y, position.z, 0.0f));
}

// Looks each name up on its first use and marks it resolved even when the technique does not use
// it, so an absent variable costs one lookup and is skipped afterwards.
void CWaterfallPond::ApplyDepthVariables()
{
    if (!m_bDepthPass && !m_bUseReflectionDepth)
        return;
    for (DepthVariableBinding& binding : m_DepthBindings) {
        if (!binding.resolved) {
            if (binding.technique->IsVariableUsed(binding.name))
                binding.variable = binding.technique->GetVariable(binding.name);
            binding.resolved = true;
        }
        if (binding.variable != nullptr)
            binding.fill(*binding.variable);
    }
}

// With the water at z = 100 and a shift of 2, the depth side gives the plane (0, 0, -1, 102),
// positive below z = 102. The other side gives (0, 0, 1, -98), positive above z = 98. A positive
// shift thus makes both sides reach past the surface.
void CWaterfallPond::ComputeClipPlane()
{
    const D3DXVECTOR3 point(m_WaterPosition.x, m_WaterPosition.y,
                            m_bDepthSide ? m_WaterPosition.z + m_fClipPlaneShift
                                         : m_WaterPosition.z - m_fClipPlaneShift);
    const D3DXVECTOR3 normal(0.0f, 0.0f, m_bDepthSide ? -1.0f : 1.0f);
    D3DXPLANE plane;
    D3DXPlaneFromPointNormal(&plane, &point, &normal);
    D3DXPlaneNormalize(&m_ClipPlane, &plane);
}

// The diffuse-alpha map's texture, else the alpha map's, else the diffuse map's: the
// depth effect binds it but never samples it.
IDirect3DBaseTexture9* CWaterfallPond::DepthDiffuseTexture(Material* material) const
{
    if (material == nullptr)
        return nullptr;
    MaterialEffect& effect = material->GetEffect();
    for (Map* map : {static_cast<Map*>(&effect.GetDiffuseAlphaMap()),
                     static_cast<Map*>(&effect.GetAlphaMap()), static_cast<Map*>(&effect.GetDiffuseMap())})
        if (IDirect3DTexture9* texture = map->GetFirstTexture())
            return texture;
    return nullptr;
}

// worldPerMesh only decides whether the object's world matrix is set again before every mesh or
// once ahead of them all; the matrix is the same in both cases.
void CWaterfallPond::DrawDepthObject(GeomObject& object, bool worldPerMesh)
{
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    if (!worldPerMesh && m_WorldMatrixVariable != nullptr)
        m_WorldMatrixVariable->SetMatrix(Transposed(object.GetWorldMatrix()));
    for (int i = 0; i < object.GetMeshCount(); ++i) {
        Mesh& mesh = *object.GetMesh(i);
        if (worldPerMesh && m_WorldMatrixVariable != nullptr)
            m_WorldMatrixVariable->SetMatrix(Transposed(object.GetWorldMatrix()));
        if (m_DiffuseVariable != nullptr)
            m_DiffuseVariable->SetTexture(DepthDiffuseTexture(mesh.GetMaterial()));
        // The pass binds its own declaration and shaders: the mesh must not replace them.
        mesh.SetUseVertexShader(true);
        mesh.SetUseMaterial(false);
        for (int pass = 0; pass < m_DepthTechnique.GetPassCount(); ++pass) {
            m_DepthTechnique.ApplyPass(pass);
            object.DrawMesh(device, i, 0);
        }
        // The two switches go back to fixed values, not to remembered ones, so a mesh leaves with
        // these settings whatever it had before.
        mesh.SetUseVertexShader(false);
        mesh.SetUseMaterial(true);
    }
}

void CWaterfallPond::RenderDepthTexture()
{
    // The target is begun before the states are pushed, so a failed Begin can return with nothing
    // to undo. Past this point Begin and End, and PushStates and PopStates, must stay paired.
    if (!m_bDepthPass || FAILED(m_DepthTarget.Begin(false)))
        return;
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    m_pDeviceManager->PushStates();
    D3DPERF_BeginEvent(kEventColour, L"Render_water_depth_texture");
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kDepthClearColour, 1.0f, 0);
    // The order matters: the side selects the plane, and ApplyDepthVariables then sends that plane
    // to the effect.
    m_bDepthSide = true;
    ComputeClipPlane();
    ApplyDepthVariables();
    for (GeomObject* object : m_DepthObjects)
        DrawDepthObject(*object, true);
    D3DPERF_EndEvent();
    m_pDeviceManager->PopStates();
    m_DepthTarget.End();
}

void CWaterfallPond::RenderReflectionDepthTexture()
{
    if (!m_bUseReflectionDepth || FAILED(m_ReflectionDepthTarget.Begin(false)))
        return;
    IDirect3DDevice9* device = m_pDeviceManager->GetDevice();
    m_pDeviceManager->PushStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kDepthClearColour, 1.0f, 0);
    // Both passes share m_ClipPlane and the bindings, so this pass must compute and send its own
    // plane before drawing, or it would clip with the one from the depth pass.
    m_bDepthSide = false;
    ComputeClipPlane();
    ApplyDepthVariables();
    for (GeomObject* object : m_ReflectionDepthObjects)
        DrawDepthObject(*object, false);
    m_pDeviceManager->PopStates();
    m_ReflectionDepthTarget.End();
}
