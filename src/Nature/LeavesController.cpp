/*
 * Takes named objects out of the scene, wraps each in a Leaves and draws the collection in sorted
 * order. AddLeaves hands a new Leaves the linear shader pairs and the stored flags; after that the
 * setters here forward changes to the whole list. Render refreshes the keys, sorts the list in
 * place and draws, so an index may name another Leaves after a frame.
 */
#include "Nature/LeavesController.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/Leaves.h"

LeavesController::LeavesController(Scene* scene) : m_pScene(scene) {}

LeavesController::LeavesController(Scene* scene, TuningControl* tuning, const std::string& prefix,
                                   const std::string& listFileName)
    : m_pTuning(tuning), m_Prefix(prefix), m_pScene(scene)
{
    // The list comes first: registration walks the sections it builds and looks up the Leaves it
    // adds.
    LoadList(listFileName);
    RegisterAllTuning();
}

LeavesController::~LeavesController()
{
    // The tuning handlers hold raw Leaves pointers, so they go before the Leaves, and the Leaves
    // go before the objects they were built on.
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
    m_Leaves.clear();
    m_Sections.clear();
    m_TakenObjects.clear();
}

Leaves* LeavesController::AddLeaves(const std::string& objectName)
{
    GeomObject* object = m_pScene != nullptr ? m_pScene->GetGeomObject(objectName) : nullptr;
    if (object == nullptr) {
        LogPrintf("Error while adding leaves. No object with name \"%s\"\n", objectName.c_str());
        return nullptr;
    }
    auto leaves = std::make_unique<Leaves>(this);
    // GiveShaders fills the slots during SetFog, so these pointers are null until the linear
    // family has been needed.
    const ShaderPair& linear = m_Shaders[kLinear].plain;
    if (!leaves->Init(m_pScene, object, linear.shader.Get(), linear.declaration.Get())) {
        LogPrintf("Error while adding leaves. Failed to init leaves based on object \"%s\"\n",
                  objectName.c_str());
        return nullptr;
    }
    // The scene draws it no more; it stays in the tree, so it keeps being animated.
    m_pScene->RemoveObject(object);
    // From here the controller owns the object; a failed Init returns earlier and leaves it with
    // the scene.
    m_TakenObjects.emplace_back(object);
    const ShaderPair& shadows = m_Shaders[kLinear].projectionShadows;
    leaves->SetProjectionShadowDeclaration(shadows.declaration.Get());
    leaves->SetProjectionShadowShader(shadows.shader.Get());
    leaves->SetLighting(m_bLighting);
    leaves->SetUseEffect(m_bUseEffect);
    // Sorting swaps only the owning pointers, so the address returned here stays valid until the
    // controller goes.
    m_Leaves.push_back(std::move(leaves));
    return m_Leaves.back().get();
}

Leaves* LeavesController::FindLeaves(const std::string& objectName) const
{
    for (const auto& leaves : m_Leaves)
        if (leaves->GetName() == objectName)
            return leaves.get();
    return nullptr;
}

Leaves* LeavesController::GetLeaves(int index) const
{
    if (index < 0 || index >= GetLeavesCount())
        return nullptr;
    return m_Leaves[static_cast<size_t>(index)].get();
}

void LeavesController::Render()
{
    UpdateSortKeys();
    Sort();
    for (const auto& leaves : m_Leaves)
        leaves->Render();
}

void LeavesController::UpdateSortKeys()
{
    for (const auto& leaves : m_Leaves)
        leaves->UpdateSortKey();
}

// Insertion sort: a handful of Leaves, mostly in last frame's order, and a NaN key cannot
// lead it out of the list.
void LeavesController::Sort()
{
    // Entries before i are already in order. Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3; equal
    // keys keep their order.
    for (size_t i = 1; i < m_Leaves.size(); ++i)
        for (size_t j = i; j > 0 && m_Leaves[j]->GetSortKey() < m_Leaves[j - 1]->GetSortKey(); --j)
            std::swap(m_Leaves[j], m_Leaves[j - 1]);
}

void LeavesController::SetWaveFrequency(float frequency)
{
    for (const auto& leaves : m_Leaves)
        leaves->SetWaveFrequency(frequency);
}

void LeavesController::SetLighting(bool lighting)
{
    m_bLighting = lighting;
    for (const auto& leaves : m_Leaves)
        leaves->SetLighting(lighting);
}

void LeavesController::SetUseEffect(bool use)
{
    m_bUseEffect = use;
    for (const auto& leaves : m_Leaves)
        leaves->SetUseEffect(use);
}
