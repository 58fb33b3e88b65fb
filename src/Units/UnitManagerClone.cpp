// The manager's naming of repeated unit requests and its copies of units and object trees.
#include "Units/UnitManager.h"

#include "Units/ObjectTreeListing.h"
#include "Units/ScriptCall.h"
#include "Units/Unit.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// A copy hangs under its source's parent until it is placed, and leaves it when deleted.
struct ObjectCopy {
    // Not owned. PlaceCopies uses it as the key that links a copy to its place in the original
    // tree.
    Object* source;
    std::unique_ptr<Object> copy;
};

// Geometry and plain objects of the subtree in breadth-first order; lights, cameras and
// the like get no copy, though their children do.
std::vector<ObjectCopy> CopySubtree(Object* root, const std::string& suffix, bool ownVertexData)
{
    // The order matters to PlaceCopies: a parent comes ahead of its children, so its fate is
    // settled and its copy can be looked up by the time they are reached.
    std::vector<ObjectCopy> copies;
    for (Object* source : ListBreadthFirst(root)) {
        const std::string name = source->GetName() + suffix;
        // The type test makes the downcast valid. Only geometry receives ownVertexData, as plain
        // objects are built from source and name alone.
        if (source->GetType() == Object::kTypeGeomObject)
            copies.push_back({source, std::make_unique<GeomObject>(static_cast<GeomObject&>(*source), name,
                                                                   ownVertexData)});
        else if (source->GetType() == Object::kTypeObject)
            copies.push_back({source, std::make_unique<Object>(*source, name)});
    }
    return copies;
}

// Climbs from the node's parent towards the top and stops short of above, so neither the node
// itself nor above is tested. With above null the climb ends at the top of the tree.
bool HasAncestorIn(const Object* node, const Object* above, const std::set<const Object*>& set)
{
    for (const Object* parent = node->GetParent(); parent != nullptr && parent != above;
         parent = parent->GetParent())
        if (set.count(parent) != 0)
            return true;
    return false;
}

// Hangs each copy under the copy of its source's parent, or under the source's parent
// when that has none (the root's copy under the root's parent). A copy whose name is
// taken would hang in the tree with no owner: it is deleted with every copy below it,
// which leaves the sources' tree as it was.
void PlaceCopies(const Scene& scene, const Object* root, std::vector<ObjectCopy>& copies)
{
    // Holds sources rather than copies, because HasAncestorIn climbs the original tree.
    std::set<const Object*> refused;
    // The copies reach the scene through AddObject only after this function returns, so two equal
    // names within one batch have to be caught here.
    std::set<std::string> placedNames;
    std::map<const Object*, Object*> placed;
    for (ObjectCopy& entry : copies) {
        const std::string& name = entry.copy->GetName();
        const bool taken =
            scene.GetObject(name, Object::kTypeObject) != nullptr || placedNames.count(name) != 0;
        if (taken)
            LogPrintf("[Clone] ERROR: Scene already contains object with name %s\n", name.c_str());
        // A refusal spreads downwards even through nodes that have no copy. For A with child B and
        // grandchild C, a taken name for B refuses B and C while A's copy is still placed.
        // Stopping at the root's parent keeps the climb inside the copied subtree.
        if (taken || HasAncestorIn(entry.source, root->GetParent(), refused)) {
            refused.insert(entry.source);
            continue;
        }
        // A miss means the source's parent got no copy, since a refused parent has already sent
        // this entry to the continue above.
        const auto parentCopy = placed.find(entry.source->GetParent());
        Object* parent = parentCopy != placed.end() ? parentCopy->second : entry.source->GetParent();
        if (parent != nullptr)
            parent->AddChild(entry.copy.get());
        placedNames.insert(name);
        placed[entry.source] = entry.copy.get();
    }
    // No placed copy hangs under one of these, because everything below a refused source was
    // refused as well. The entries stay in the vector with a null copy, which CloneObjectHierarchy
    // skips.
    for (ObjectCopy& entry : copies)
        if (refused.count(entry.source) != 0)
            entry.copy.reset();
}

} // namespace

// Turns a request into the names the unit is created with. The first request for a unit name gets
// its names back unchanged and copies nothing. A second one for dummy D, mesh M and unit U copies
// the objects with suffix _01 and returns D_01, M_01 and U_M_01.
UnitManager::UnitNames UnitManager::NameRequest(const std::string& dummyName, const std::string& meshName,
                                                const std::string& unitName)
{
    // The counter is keyed by the requested name, not the resulting one, and operator[] starts it
    // at zero. It goes up before any unit exists, so a request whose creation fails still uses up
    // its number.
    const int earlierRequests = m_UnitNameCounts[unitName]++;
    if (earlierRequests < 1)
        return {dummyName, meshName, unitName};
    // Two digits are a minimum width: 1 gives _01, 12 gives _12 and 100 gives _100.
    const std::string suffix = FormatString("_%02i", earlierRequests);
    const std::string copiedMesh = meshName + suffix;
    // Without a scene nothing is copied, yet the suffixed names are still returned.
    if (m_pScene != nullptr) {
        if (Object* dummy = m_pScene->GetObject(dummyName, Object::kTypeObject))
            CloneObjectHierarchy(dummy, suffix);
        // A mesh inside the dummy's subtree has just been copied with it.
        GeomObject* mesh = m_pScene->GetGeomObject(meshName);
        if (mesh != nullptr && m_pScene->GetGeomObject(copiedMesh) == nullptr)
            CloneObjectHierarchy(mesh, suffix);
    }
    return {dummyName + suffix, copiedMesh, unitName + "_" + copiedMesh};
}

CUnit* UnitManager::AddUnit(const std::string& dummyName, const std::string& meshName,
                            const std::string& unitName)
{
    // Names come first because NameRequest also makes the object copies that the returned names
    // refer to.
    const UnitNames names = NameRequest(dummyName, meshName, unitName);
    return CreateUnit(names.dummy, names.mesh, names.unit);
}

// Works on the Lua state it is given, so a call coming from a script stays on that script's state.
// The overload of AddUnit with an AI function ends here too.
CUnit* UnitManager::AddScriptUnit(lua_State* state, const std::string& dummyName, const std::string& meshName,
                                  const std::string& unitName, const std::string& aiFunction)
{
    const UnitNames names = NameRequest(dummyName, meshName, unitName);
    return CreateUnit(names.dummy, names.mesh, names.unit, aiFunction, state);
}

CUnit* UnitManager::AddUnit(const std::string& dummyName, const std::string& meshName,
                            const std::string& unitName, const std::string& aiFunction)
{
    // Filled in by the lambda through its reference capture, and stays null if the lambda does not
    // run.
    CUnit* unit = nullptr;
    RunAsScriptCall(m_pState, [&](lua_State* state) {
        unit = AddScriptUnit(state, dummyName, meshName, unitName, aiFunction);
    });
    return unit;
}

// Counts requests, the first one included: after two requests the result is 2 although the latest
// suffix is _01. Using find keeps a query from adding an entry for an unknown name.
int UnitManager::GetUnitNameCount(const std::string& unitName) const
{
    const auto found = m_UnitNameCounts.find(unitName);
    return found != m_UnitNameCounts.end() ? found->second : 0;
}

CUnit* UnitManager::Clone(const std::string& sourceName, const std::string& postfix)
{
    // A null AI function tells CloneUnit that none was asked for, which skips its check for an
    // empty name.
    return CloneUnit(sourceName, postfix, nullptr, nullptr);
}

CUnit* UnitManager::CloneScriptUnit(lua_State* state, const std::string& sourceName,
                                    const std::string& postfix, const std::string& aiFunction)
{
    // Passing the address makes the function name count as given even when it is empty, and
    // CloneUnit then refuses it.
    return CloneUnit(sourceName, postfix, &aiFunction, state);
}

CUnit* UnitManager::Clone(const std::string& sourceName, const std::string& postfix,
                          const std::string& aiFunction)
{
    CUnit* unit = nullptr;
    RunAsScriptCall(
        m_pState, [&](lua_State* state) { unit = CloneScriptUnit(state, sourceName, postfix, aiFunction); });
    return unit;
}

// Checks everything before it changes anything, so a refused request leaves the scene alone. After
// that the objects are copied, the unit is made on them, and the source's settings are carried
// over last.
CUnit* UnitManager::CloneUnit(const std::string& sourceName, const std::string& postfix,
                              const std::string* aiFunction, lua_State* state)
{
    CUnit* source = FindUnit(sourceName);
    if (source == nullptr) {
        LogPrintf("Error at function UnitManager::Clone no unit with name %s.\n", sourceName.c_str());
        return nullptr;
    }
    // An empty postfix would make the clone's name equal the source's. Testing it first gives that
    // case its own message instead of the one for a name already in use.
    if (postfix.empty()) {
        LogPrintf("Error at function UnitManager::Clone bad clone name postfix (postfix is empty string).\n");
        return nullptr;
    }
    if (aiFunction != nullptr && aiFunction->empty()) {
        LogPrintf("Error at function UnitManager::Clone bad AI function name (AI function name is empty "
                  "string).\n");
        return nullptr;
    }
    const std::string cloneName = sourceName + postfix;
    if (FindUnit(cloneName) != nullptr) {
        LogPrintf("Error at function UnitManager::Clone bad clone name postfix (unit with name %s already "
                  "exist).\n",
                  cloneName.c_str());
        return nullptr;
    }
    // Has to precede MakeUnit, which is given the names of the copies made here. The checks
    // repeated inside have already passed at this point.
    CloneUnitHierarchy(sourceName, postfix);
    const std::string dummyName =
        source->GetDummyObject() != nullptr ? source->GetDummyObject()->GetName() : "";
    const std::string meshName = source->GetMeshObject() != nullptr ? source->GetMeshObject()->GetName() : "";
    CUnit* unit = MakeUnit(dummyName + postfix, meshName + postfix, cloneName, aiFunction, state);
    if (unit != nullptr)
        unit->CopySettings(*source);
    return unit;
}

// Copies scene objects only and makes no unit. It validates its own arguments because it can be
// called without going through CloneUnit, and it reports a refusal just in the log.
void UnitManager::CloneUnitHierarchy(const std::string& unitName, const std::string& postfix)
{
    CUnit* unit = FindUnit(unitName);
    if (unit == nullptr) {
        LogPrintf("Error at function UnitManager::CloneUnitHierarchy no unit with name %s.\n",
                  unitName.c_str());
        return;
    }
    if (postfix.empty()) {
        LogPrintf(
            "Error at function UnitManager::CloneUnitHierarchy bad clone name postfix (postfix is empty "
            "string).\n");
        return;
    }
    const std::string cloneName = unitName + postfix;
    if (FindUnit(cloneName) != nullptr) {
        LogPrintf(
            "Error at function UnitManager::CloneUnitHierarchy bad clone name postfix (unit with name %s "
            "already exist).\n",
            cloneName.c_str());
        return;
    }
    if (unit->GetDummyObject() != nullptr)
        CloneObjectHierarchy(unit->GetDummyObject(), postfix);
}

// Works in three passes: copy the whole subtree, settle names and parents, then hand the survivors
// to the scene. Does nothing for a null root or without a scene.
void UnitManager::CloneObjectHierarchy(Object* root, const std::string& suffix)
{
    if (root == nullptr || m_pScene == nullptr)
        return;
    std::vector<ObjectCopy> copies = CopySubtree(root, suffix, m_bCloneUnitMeshes);
    PlaceCopies(*m_pScene, root, copies);
    for (ObjectCopy& entry : copies) {
        if (entry.copy == nullptr)
            continue;
        // The unique_ptr gives up the copy here, so the vector's destruction at the end leaves it
        // alive for the scene.
        Object* copy = entry.copy.release();
        m_pScene->AddObject(copy);
        // Skeletal animations of the copy address its own bones.
        if (copy->GetType() == Object::kTypeGeomObject) {
            // The suffix must be the one given to the copied objects, or the bone names would no
            // longer match them.
            auto* geometry = static_cast<GeomObject*>(copy);
            for (int mesh = 0; mesh < geometry->GetMeshCount(); ++mesh)
                geometry->GetMesh(mesh)->AppendBoneNameSuffix(suffix);
        }
    }
}
