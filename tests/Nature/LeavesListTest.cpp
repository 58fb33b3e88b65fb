// The self-contained route: the sectioned object list and the tuning registered for
// every listed object.
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "LeavesTestSupport.h"

#include <vector>

namespace {

using namespace LeavesTest;

// The names in list order, so that a section can be compared with plain strings.
std::vector<std::string> Names(const std::vector<GeomObject*>& objects)
{
    std::vector<std::string> names;
    for (const GeomObject* object : objects)
        names.push_back(object->GetName());
    return names;
}

using LeavesListTest = LeavesSceneTest;

TEST_F(LeavesListTest, HeadersPatternsAndSectionsFollowTheListRules)
{
    const TuningTest::LogCapture log;
    // Without tuning the constructor only reads the list and adds each listed object, section by
    // section.
    controller = std::make_unique<LeavesController>(scene.get(), nullptr, "Leaves", "LeavesSections.txt");
    const auto& sections = controller->GetSections();
    // "[]" and "[x" are no headers; "[Leaves] " keeps its bracket; "[Empty]" matched only
    // the camera, which is no geometry object, and is dropped.
    ASSERT_EQ(sections.size(), 3u);
    // A section may have an empty name and still hold objects.
    EXPECT_EQ(sections[0].name, "");
    EXPECT_EQ(Names(sections[0].objects), (std::vector<std::string>{"Trunk01"}));
    EXPECT_EQ(sections[1].name, "Leaves]");
    EXPECT_EQ(Names(sections[1].objects), (std::vector<std::string>{"Branch01", "Branch02"}));
    EXPECT_EQ(sections[2].name, "Third");
    // Sections keep every object they matched: Branch02 is in two of them, and Bare01 stays listed
    // although no Leaves can be made from it.
    EXPECT_EQ(Names(sections[2].objects), (std::vector<std::string>{"Branch02", "Branch03", "Bare01"}));
    // Branch02 twice: the second AddLeaves no longer finds it; Bare01 has no meshes.
    ASSERT_EQ(controller->GetLeavesCount(), 4);
    std::vector<std::string> added;
    for (int i = 0; i < controller->GetLeavesCount(); ++i)
        added.push_back(controller->GetLeaves(i)->GetName());
    // The order of the sections and of the objects within them. Of the six entries, the repeated
    // Branch02 and the empty Bare01 drop out, which leaves four.
    EXPECT_EQ(added, (std::vector<std::string>{"Trunk01", "Branch01", "Branch02", "Branch03"}));
    const std::string text = log.Text();
    EXPECT_NE(text.find("Error while adding leaves. No object with name \"Branch02\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Error while adding leaves. Failed to init leaves based on object \"Bare01\"\n"),
              std::string::npos);
    EXPECT_EQ(scene->GetCamera("Camera"), camera) << "the camera stays the scene's";
}

// A list that cannot be found gives no sections and no Leaves, and the controller is still
// constructed.
TEST_F(LeavesListTest, AMissingListAddsNothing)
{
    controller = std::make_unique<LeavesController>(scene.get(), nullptr, "Leaves", "NoSuchList.txt");
    EXPECT_TRUE(controller->GetSections().empty());
    EXPECT_EQ(controller->GetLeavesCount(), 0);
}

TEST_F(LeavesListTest, RegisteredTuningCreatesTheDefaultsAndDrivesTheLeaves)
{
    // Declared in the test while the controller belongs to the fixture, so the controller has to
    // be destroyed before this goes out of scope.
    TuningControl tuning;
    *tuning.GetValue("Leaves.Leaves.WaveDistort.Y", 7.0f) = 7.0f;
    controller = std::make_unique<LeavesController>(scene.get(), &tuning, "Leaves", "LeavesBranches.txt");
    ASSERT_EQ(controller->GetLeavesCount(), 3);
    struct Default {
        const char* name;
        float value;
    };
    // A selection of the keys. The wave and wind keys are shared by the section, while the ambient
    // colour has a key for each object, here Branch02.
    const Default defaults[] = {
        {"Leaves.Leaves.WaveFrequency", 0.02f},
        {"Leaves.Leaves.Wind.ChangeFrequency", 1.0f},
        {"Leaves.Leaves.Wind.MaxScale", 0.5f},
        {"Leaves.Leaves.Wind.MinScale", 0.1f},
        {"Leaves.Leaves.WaveDistort.X", 1.0f},
        {"Leaves.Leaves.WaveDistort.Y", 7.0f}, // there before: kept
        {"Leaves.Leaves.WaveDirX.X", -0.004f},
        {"Leaves.Leaves.WaveDirX.W", 0.008f},
        {"Leaves.Leaves.WaveDirY.W", -0.002f},
        {"Leaves.Leaves.WaveSpeed.Z", 0.3f},
        {"Leaves.Leaves.LightingWaveScale.W", 0.1f},
        {"Leaves.Leaves.LightingScaleBias.Y", 0.9f},
        {"Ambient.Leaves.Branch02.B", 1.0f},
    };
    for (const Default& d : defaults) {
        // Must hold before the pointer to the value is read in the next check.
        ASSERT_TRUE(tuning.HasParameter(d.name)) << d.name;
        EXPECT_FLOAT_EQ(*tuning.GetValuePtr(d.name), d.value) << d.name;
    }
    Leaves* branch = controller->FindLeaves("Branch03");
    // The Y distortion sits in the w component of its vector. The value 7 was there before the
    // controller, so registering must have applied it without a later change.
    EXPECT_EQ(branch->GetWaveDistortY().w, 7.0f) << "the handlers ran at once";
    *tuning.GetValuePtr("Leaves.Leaves.WaveDistort.Z") = 4.0f;
    // The write above goes straight into the stored value; this call passes it on to the Leaves.
    tuning.CallHandlers("Leaves.Leaves.WaveDistort.Z");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(controller->GetLeaves(i)->GetWaveDistortZ().x, 4.0f) << "one key for the section";
    // The wind: min scale 0.1 at noise 0.
    EXPECT_FLOAT_EQ(branch->WindStrength(0.0f), 0.1f);
    // Destroyed while the tuning still exists, so that its handlers can be taken out and none is
    // left pointing at a dead Leaves.
    controller.reset();
    EXPECT_EQ(tuning.CountHandlers("Leaves.Leaves.WaveDistort.Z"), 0u) << "gone with the controller";
}

} // namespace
