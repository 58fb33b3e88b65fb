// The scene's swaying branches: the groups of "Leaves.txt", their wave and wind
// constants from the tuning tree, and their drawing after the grass.
#include "App/FogTuning.h"
#include "App/GlimmWyldraApp.h"
#include "App/ObjectNameLists.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/System/StringsFile.h"
#include "Nature/Leaves.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kLeavesList = "Leaves.txt";
constexpr char kHeaderStart = '[';
// "[" and "[]" name no group.
constexpr size_t kShortestHeader = 3;
constexpr const char* kLeavesPrefix = "Leaves.";
constexpr const char* kLeavesFogDensity = "Fog.LeavesDensity";

struct LeafKey {
    const char* suffix;
    // Written into the tree when a group's every value reads 0.
    float defaultValue;
};

// Where each constant starts in the table below.
enum LeafConstant : size_t {
    kWaveDistort = 0,
    kWaveDirX = 3,
    kWaveDirY = 7,
    kWaveSpeed = 11,
    kLightingWaveScale = 15,
    kLightingScaleBias = 19,
    kWaveFrequency = 23,
    kWindChangeFrequency = 24,
    kWindMaxScale = 25,
    kWindMinScale = 26,
    kLeafConstantCount = 27,
};

constexpr std::array<LeafKey, kLeafConstantCount> kLeafKeys = {{
    {".WaveDistort.X", 1.0f},        {".WaveDistort.Y", 1.0f},       {".WaveDistort.Z", 1.0f},
    {".WaveDirX.X", -0.004f},        {".WaveDirX.Y", 0.021f},        {".WaveDirX.Z", 0.025f},
    {".WaveDirX.W", 0.048f},         {".WaveDirY.X", 0.044f},        {".WaveDirY.Y", -0.119f},
    {".WaveDirY.Z", 0.015f},         {".WaveDirY.W", -0.052f},       {".WaveSpeed.X", 1.0f},
    {".WaveSpeed.Y", 1.0f},          {".WaveSpeed.Z", 1.0f},         {".WaveSpeed.W", 1.0f},
    {".LightingWaveScale.X", 0.0f},  {".LightingWaveScale.Y", 0.0f}, {".LightingWaveScale.Z", 0.0f},
    {".LightingWaveScale.W", 0.0f},  {".LightingScaleBias.X", 0.2f}, {".LightingScaleBias.Y", 0.7f},
    {".LightingScaleBias.Z", 0.2f},  {".LightingScaleBias.W", 0.0f}, {".WaveFrequency", 0.02f},
    {".Wind.ChangeFrequency", 1.0f}, {".Wind.MaxScale", 0.5f},       {".Wind.MinScale", 0.1f},
}};

using LeafValues = std::array<float, kLeafConstantCount>;

D3DXVECTOR4 VectorAt(const LeafValues& values, size_t first)
{
    return D3DXVECTOR4(values[first], values[first + 1], values[first + 2], values[first + 3]);
}

void CopyIntoLeaves(const LeafValues& values, Leaves& leaves)
{
    // Each distortion value fills all four components of its constant.
    leaves.SetWaveDistort(
        D3DXVECTOR3(values[kWaveDistort], values[kWaveDistort + 1], values[kWaveDistort + 2]));
    leaves.SetWaveDirX(VectorAt(values, kWaveDirX));
    leaves.SetWaveDirY(VectorAt(values, kWaveDirY));
    leaves.SetWaveSpeed(VectorAt(values, kWaveSpeed));
    leaves.SetLightingWaveScale(VectorAt(values, kLightingWaveScale));
    leaves.SetLightingScaleBias(VectorAt(values, kLightingScaleBias));
    leaves.SetWaveFrequency(values[kWaveFrequency]);
    leaves.SetWindChangeFrequency(values[kWindChangeFrequency]);
    leaves.SetWindMaxScale(values[kWindMaxScale]);
    leaves.SetWindMinScale(values[kWindMinScale]);
}

using TLeafGroup = CGlimmWyldraApp::TLeafGroup;

void AddGroup(TLeafGroup& current, std::vector<TLeafGroup>& groups)
{
    // A header with nothing below it before the next one names no group.
    if (!current.objects.empty())
        groups.push_back(std::move(current));
    current = TLeafGroup{};
}

// The list's groups: objects before any header form the group "".
std::vector<TLeafGroup> ReadLeafGroups(const Scene& scene)
{
    std::vector<TLeafGroup> groups;
    const std::vector<std::string> lines = LoadStringsFile(kLeavesList);
    if (lines.empty())
        return groups;
    const std::vector<GeomObject*> objects = GeometryObjects(scene);
    TLeafGroup current;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        if (line[0] != kHeaderStart) {
            AppendObjectsNamedByLine(line, kLeavesList, objects, current.objects);
            continue;
        }
        if (line.size() < kShortestHeader)
            continue;
        AddGroup(current, groups);
        current.name = line.substr(1, line.size() - 2);
    }
    AddGroup(current, groups);
    return groups;
}

} // namespace

void CGlimmWyldraApp::InitLeaves()
{
    m_pLeavesController = std::make_unique<LeavesController>(m_pMainScene);
    m_LeafGroups = ReadLeafGroups(*m_pMainScene);
    // Refused objects (no meshes) are logged by the controller and get no constants.
    for (const TLeafGroup& group : m_LeafGroups)
        for (GeomObject* object : group.objects)
            m_pLeavesController->AddLeaves(object->GetName());
    ApplyLeafConstants();
}

void CGlimmWyldraApp::ApplyLeafConstants()
{
    if (m_pLeavesController == nullptr)
        return;
    for (const TLeafGroup& group : m_LeafGroups)
        for (GeomObject* object : group.objects)
            ApplyLeafObjectConstants(*m_pLeavesController, object->GetName(), group);
}

void CGlimmWyldraApp::ApplyLeafObjectConstants(LeavesController& controller, const std::string& objectName,
                                               const TLeafGroup& group)
{
    Leaves* leaves = controller.FindLeaves(objectName);
    if (leaves == nullptr)
        return;
    const std::string prefix = kLeavesPrefix + group.name;
    LeafValues values;
    for (size_t i = 0; i < kLeafConstantCount; ++i)
        values[i] = *m_Tuning.GetValue(prefix + kLeafKeys[i].suffix, 0.0f);
    // A group nobody tuned: the defaults go into the tree and into the leaves at once,
    // rather than leaving them still for the run.
    if (std::all_of(values.begin(), values.end(), [](float value) { return value == 0.0f; })) {
        for (size_t i = 0; i < kLeafConstantCount; ++i) {
            values[i] = kLeafKeys[i].defaultValue;
            *m_Tuning.GetValue(prefix + kLeafKeys[i].suffix, 0.0f) = values[i];
        }
    }
    CopyIntoLeaves(values, *leaves);
}

void CGlimmWyldraApp::DrawLeaves()
{
    if (m_pLeavesController == nullptr)
        return;
    if (!m_LeavesFog)
        m_LeavesFog = FogTuning::ReadFogRecord(m_Tuning, kLeavesFogDensity, FogTuning::kDefaultLeavesDensity);
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    deviceManager->PushStates();
    deviceManager->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    deviceManager->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    deviceManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    deviceManager->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pLeavesController->SetFog(*m_LeavesFog);
    // The water's passes clip; the leaves are drawn whole.
    deviceManager->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    // Far to near, so that nearer leaves blend over farther ones.
    m_pLeavesController->Render();
    deviceManager->PopStates();
}

void CGlimmWyldraApp::ReleaseLeavesAndGrass()
{
    m_pLeavesController.reset();
    m_LeafGroups.clear();
    m_pGrassController.reset();
}
