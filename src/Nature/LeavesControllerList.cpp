// The self-contained route: the sectioned object list and the tuning of each listed
// object with its default values.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/System/StringsFile.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"

namespace {

// "[" + at least one character + "]": shorter headers are ignored.
constexpr size_t kShortestHeader = 3;
constexpr char kHeaderStart = '[';

constexpr const char* kLanes[] = {".X", ".Y", ".Z", ".W"};
constexpr const char* kColorLanes[] = {".R", ".G", ".B"};

using ScalarSetter = void (Leaves::*)(float);
using VectorSetter = void (Leaves::*)(const D3DXVECTOR4&);

// One row gives a key's name ending, its default and the Leaves setter its handler calls, so a
// further float setting needs only a new row.
struct ScalarKey {
    const char* suffix;
    float defaultValue;
    ScalarSetter setter;
};
constexpr ScalarKey kScalarKeys[] = {
    {".WaveFrequency", 0.02f, &Leaves::SetWaveFrequency},
    {".Wind.ChangeFrequency", 1.0f, &Leaves::SetWindChangeFrequency},
    {".Wind.MaxScale", 0.5f, &Leaves::SetWindMaxScale},
    {".Wind.MinScale", 0.1f, &Leaves::SetWindMinScale},
};

// Kept out of the tables because its setter takes three components instead of one or four.
constexpr const char* kWaveDistort = ".WaveDistort";
constexpr float kWaveDistortDefault = 1.0f;

struct VectorKey {
    const char* suffix;
    float defaults[4];
    VectorSetter setter;
};
constexpr VectorKey kVectorKeys[] = {
    {".WaveDirX", {-0.004f, 0.001f, 0.005f, 0.008f}, &Leaves::SetWaveDirX},
    {".WaveDirY", {0.004f, 0.001f, 0.005f, -0.002f}, &Leaves::SetWaveDirY},
    {".WaveSpeed", {0.3f, 0.3f, 0.3f, 0.3f}, &Leaves::SetWaveSpeed},
    {".LightingWaveScale", {0.1f, 0.1f, 0.1f, 0.1f}, &Leaves::SetLightingWaveScale},
    {".LightingScaleBias", {0.5f, 0.9f, 0.4f, 0.4f}, &Leaves::SetLightingScaleBias},
};

// Ambient keys hang on the object name alone, outside the controller's prefix and the section.
constexpr const char* kAmbientPrefix = "Ambient.Leaves.";
constexpr float kAmbientDefault = 1.0f;

} // namespace

void LeavesController::AddSection(Section& section)
{
    // A section without matched objects is dropped, which also covers the empty one held before
    // the first header.
    if (!section.objects.empty())
        m_Sections.push_back(std::move(section));
    // The caller goes on filling the same variable, so it must start again without a name or
    // objects.
    section = Section{};
}

void LeavesController::LoadList(const std::string& fileName)
{
    Section current;
    for (const std::string& line : LoadStringsFile(fileName.c_str())) {
        if (line.empty())
            continue;
        if (line[0] == kHeaderStart) {
            // A header that is too short does not end the running section: patterns below "[]"
            // still add to the one before it.
            if (line.size() < kShortestHeader)
                continue;
            AddSection(current);
            // Cuts the first and last characters: "[Oak]" has 5, so substr(1, 3) gives "Oak".
            current.name = line.substr(1, line.size() - 2);
            continue;
        }
        // Geometry objects only, whole names, in the scene's name order; a pattern that
        // does not compile is logged by the scene and matches nothing.
        m_pScene->ForEachObject(line, [&current](Object* object) {
            // The type test is what makes the downcast valid, as the scene passes plain Object
            // pointers.
            if (object->GetType() == Object::kTypeGeomObject)
                current.objects.push_back(static_cast<GeomObject*>(object));
        });
    }
    // No header follows the last section, so it is stored here.
    AddSection(current);
    // Leaves are added only after all patterns have run, because AddLeaves removes objects from
    // the scene being matched. An object matched twice stays listed twice, but its second
    // AddLeaves no longer finds the name, logs that and adds nothing.
    for (const Section& section : m_Sections)
        for (GeomObject* object : section.objects)
            AddLeaves(object->GetName());
}

void LeavesController::RegisterTuning(const std::string& section, const std::string& objectName)
{
    Leaves* leaves = FindLeaves(objectName);
    // A listed object may have no Leaves, for instance when its Init failed.
    if (leaves == nullptr || m_pTuning == nullptr)
        return;
    TuningControl& tuning = *m_pTuning;
    // With prefix "P" and section "Oak" the first key is "P.Oak.WaveFrequency"; all objects of a
    // section register under the same names.
    const std::string base = m_Prefix + "." + section;
    for (const ScalarKey& key : kScalarKeys) {
        const std::string name = base + key.suffix;
        // The result is not used; the call is made for the default it passes, before the handler
        // is added.
        tuning.GetValue(name, key.defaultValue);
        // Copied so that the handler, which outlives this loop, captures the setter by value. The
        // last argument of AddHandler marks the controller as owner, which the destructor's
        // RemoveHandlersOf relies on.
        const ScalarSetter setter = key.setter;
        tuning.AddHandler(
            name, [leaves, setter](float value) { (leaves->*setter)(value); }, this);
    }
    const std::string distort = base + kWaveDistort;
    for (int lane = 0; lane < 3; ++lane)
        tuning.GetValue(distort + kLanes[lane], kWaveDistortDefault);
    tuning.AddHandler3(
        distort + kLanes[0], distort + kLanes[1], distort + kLanes[2],
        [leaves](float x, float y, float z) { leaves->SetWaveDistort(D3DXVECTOR3(x, y, z)); }, this);
    for (const VectorKey& key : kVectorKeys) {
        const std::string name = base + key.suffix;
        // Lane order matches the vector's components: for ".WaveDirX", lane 3 is
        // "P.Oak.WaveDirX.W" with default 0.008.
        for (int lane = 0; lane < 4; ++lane)
            tuning.GetValue(name + kLanes[lane], key.defaults[lane]);
        const VectorSetter setter = key.setter;
        tuning.AddHandler4(
            name + kLanes[0], name + kLanes[1], name + kLanes[2], name + kLanes[3],
            [leaves, setter](float x, float y, float z, float w) {
                (leaves->*setter)(D3DXVECTOR4(x, y, z, w));
            },
            this);
    }
    // An object named "Oak01" gets "Ambient.Leaves.Oak01.R", ".G" and ".B", each 1 by default.
    const std::string ambient = kAmbientPrefix + objectName;
    for (const char* lane : kColorLanes)
        tuning.GetValue(ambient + lane, kAmbientDefault);
    // The fourth component repeats blue.
    tuning.AddHandler4(
        ambient + kColorLanes[0], ambient + kColorLanes[1], ambient + kColorLanes[2],
        ambient + kColorLanes[2],
        [leaves](float r, float g, float b, float a) { leaves->SetAmbientColor(D3DXVECTOR4(r, g, b, a)); },
        this);
}

void LeavesController::RegisterAllTuning()
{
    if (m_pTuning == nullptr)
        return;
    for (const Section& section : m_Sections)
        for (GeomObject* object : section.objects)
            RegisterTuning(section.name, object->GetName());
}
