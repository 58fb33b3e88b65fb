// TuningControl: lookups, handlers, link rules, loading and the selection.
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "TuningTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using TuningTest::FindLeaf;
using TuningTest::LogCapture;
using TuningTest::ParseLines;
using TuningTest::RecordingApp;
using Triple = std::array<float, 3>;

// Keeps the order in which the branch hands out its leaves; nothing is sorted here.
std::vector<std::string> LeafNames(Tuning::CBranch& branch)
{
    std::vector<std::string> names;
    for (const auto& [name, leaf] : branch.GetLeaves())
        names.push_back(name);
    return names;
}

// Each test gets a fresh control. The capture is declared after it, so logging is recorded once
// the control exists and until just before it is destroyed.
class TuningControlTest : public testing::Test {
protected:
    TuningControl tuning;
    LogCapture log;
};

TEST_F(TuningControlTest, LookupsCreateMissingParameters)
{
    EXPECT_FALSE(tuning.HasParameter("Scene.Fog.Density"));
    // Asked twice because a lookup that created the parameter would answer true the second time.
    EXPECT_FALSE(tuning.HasParameter("Scene.Fog.Density"));
    float* density = tuning.GetValuePtr("Scene.Fog.Density");
    EXPECT_EQ(*density, 0.0f);
    EXPECT_TRUE(tuning.HasParameter("Scene.Fog.Density"));
    // Asking again gives the same address, so callers can keep the pointer.
    EXPECT_EQ(tuning.GetValuePtr("Scene.Fog.Density"), density);

    // Empty parts of a path are real names: this makes branch A, a branch with an empty name below
    // it, and leaf B in that.
    tuning.GetLeaf("A..B");
    Tuning::CBranch* empty = tuning.GetRoot().FindBranch("A")->FindBranch("");
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty->FindLeaf("B"), nullptr);
    tuning.GetLeaf("");
    EXPECT_NE(tuning.GetRoot().FindLeaf(""), nullptr);
}

TEST_F(TuningControlTest, DefaultsApplyOnlyToNewParameters)
{
    float* x = tuning.GetValue("X", 1.5f);
    EXPECT_EQ(*x, 1.5f);
    // The default becomes the current value only. The saved value stays 0, and that difference is
    // what HasChanges reports.
    EXPECT_EQ(tuning.GetLeaf("X").GetFirstValue().GetSavedValue(), 0.0f);
    EXPECT_TRUE(tuning.HasChanges());
    // X exists by now, so the new default of 7 is ignored.
    EXPECT_EQ(*tuning.GetValue("X", 7.0f), 1.5f);

    // The leading # loads the parameter as unused. Asking for its entry makes it used and keeps
    // the loaded 2, but does not count as reading the value.
    ASSERT_TRUE(ParseLines(tuning, {"#Y 2"}));
    Tuning::CValue* y = tuning.GetValueEntry("Y", 9.0f);
    EXPECT_EQ(y->GetValue(), 2.0f);
    EXPECT_FALSE(tuning.GetLeaf("Y").IsUnused());
    EXPECT_FALSE(y->WasRead());
    EXPECT_EQ(tuning.GetValueEntry("Z", 4.0f)->GetValue(), 4.0f);
}

TEST_F(TuningControlTest, GetValuesReadsEveryElement)
{
    ASSERT_TRUE(ParseLines(tuning, {"#L[] 1;2;3"}));
    std::vector<float> values;
    tuning.GetValues("L", values);
    // Unlike GetValueEntry, GetValues marks the elements as read, besides making the parameter
    // used.
    EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
    for (const Tuning::CValue& value : tuning.GetLeaf("L").PeekValues())
        EXPECT_TRUE(value.WasRead());
    EXPECT_FALSE(tuning.GetLeaf("L").IsUnused());
    // A missing parameter is created as an array with one zero. The three values from the first
    // call must be replaced, not added to.
    tuning.GetValues("New", values);
    EXPECT_TRUE(tuning.GetLeaf("New").IsArray());
    EXPECT_EQ(values, std::vector<float>{0.0f});
}

TEST_F(TuningControlTest, AHandlerRunsAtOnceWithTheCurrentValue)
{
    std::vector<float> calls;
    tuning.AddHandler("Grass.Height", [&](float v) { calls.push_back(v); });
    // Registering creates the parameter with 0 and calls the handler right away, so the receiver
    // starts from the current state.
    EXPECT_EQ(calls, std::vector<float>{0.0f});
    EXPECT_TRUE(tuning.GetLeaf("Grass.Height").GetFirstValue().WasRead());

    *tuning.GetValuePtr("Grass.Height") = 3.0f;
    // Writing through the pointer tells nobody. The handler sees 3 only because of this call.
    tuning.CallHandlers("Grass.Height");
    EXPECT_EQ(calls, (std::vector<float>{0.0f, 3.0f}));
}

TEST_F(TuningControlTest, AColourHandlerCreatesItsLeavesLastFirst)
{
    std::vector<Triple> calls;
    tuning.AddHandler3("A.r", "A.g", "A.b", [&](float r, float g, float b) { calls.push_back({r, g, b}); });
    EXPECT_EQ(LeafNames(*tuning.GetRoot().FindBranch("A")), (std::vector<std::string>{"b", "g", "r"}));
    ASSERT_EQ(calls, (std::vector<Triple>{Triple{0, 0, 0}}));

    *tuning.GetValuePtr("A.r") = 0.5f;
    *tuning.GetValuePtr("A.g") = 0.25f;
    // An edit of one component passes all three. Red and green come from the writes above, and
    // blue is still 0.
    tuning.NotifyChange("A.g", 0.25f);
    EXPECT_EQ(calls.back(), (Triple{0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    tuning.CallAllHandlers();
    // The handler is filed under each of its three names, so a pass over all handlers runs it
    // three times.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(TuningControlTest, HandlersOfTwoToFiveValuesGetTheirValuesInNameOrder)
{
    ASSERT_TRUE(ParseLines(tuning, {"V1 1", "V2 2", "V3 3", "V4 4", "V5 5"}));
    std::vector<float> got;
    // Arguments follow the order of the names given here, not their sorted order, so V2 comes
    // first and the result is 2, 1.
    tuning.AddHandler2("V2", "V1", [&](float a, float b) { got = {a, b}; });
    EXPECT_EQ(got, (std::vector<float>{2, 1}));
    tuning.AddHandler4("V4", "V3", "V2", "V1", [&](float a, float b, float c, float d) {
        got = {a, b, c, d};
    });
    EXPECT_EQ(got, (std::vector<float>{4, 3, 2, 1}));
    tuning.AddHandler5("V1", "V2", "V3", "V4", "V5", [&](float a, float b, float c, float d, float e) {
        got = {a, b, c, d, e};
    });
    EXPECT_EQ(got, (std::vector<float>{1, 2, 3, 4, 5}));
    *tuning.GetValuePtr("V5") = 50.0f;
    // Only the five-value handler is filed under V5, so no other handler overwrites got.
    tuning.CallHandlers("V5");
    EXPECT_EQ(got, (std::vector<float>{1, 2, 3, 4, 50}));
}

TEST_F(TuningControlTest, AnEditReachesTheApplicationFirst)
{
    std::vector<std::string> journal;
    RecordingApp app(&journal);
    tuning.SetChangeHandler(&app);
    tuning.AddHandler("X", [&](float v) { journal.push_back("one " + std::to_string(v)); });
    tuning.AddHandler2("X", "Y", [&](float x, float) { journal.push_back("two " + std::to_string(x)); });
    // Registration has already run both handlers; their entries would spoil the order checked
    // next.
    journal.clear();

    *tuning.GetValuePtr("X") = 5.0f;
    // The stored value is 5 and the reported one is 2. The application and the one-value handler
    // get the reported 2, while the two-value handler reads the stored values and gets 5. An
    // editor therefore has to store a value before it reports it.
    tuning.NotifyChange("X", 2.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"app X", "one 2.000000", "two 5.000000"}));
    ASSERT_EQ(app.changes.size(), 1u);
    EXPECT_EQ(app.changes[0].second, 2.0f);

    // Reloads, calls of all handlers and writes through pointers are not edits.
    journal.clear();
    ASSERT_TRUE(ParseLines(tuning, {"X 7"}));
    tuning.CallAllHandlers();
    // The two-value handler is filed under both its names and runs once for each.
    EXPECT_EQ(journal, (std::vector<std::string>{"one 7.000000", "two 7.000000", "two 7.000000"}));
}

TEST_F(TuningControlTest, TheSceneApplicationHearsEditsBeforeTheRenderers)
{
    std::vector<std::string> journal;
    TuningTest::GlimmWyldraAppDouble app(&journal);
    // The start leaves Tuning.Pos.x at 30, as the first call of its handler shows. The density has
    // no value yet and starts at 0.
    ASSERT_TRUE(app.Start(tuning));
    tuning.AddHandler("Grass.Generation.Density",
                      [&](float v) { journal.push_back("density " + std::to_string(v)); });
    tuning.AddHandler("Tuning.Pos.x", [&](float v) { journal.push_back("x " + std::to_string(v)); });
    EXPECT_EQ(journal, (std::vector<std::string>{"density 0.000000", "x 30.000000"}));
    journal.clear();

    tuning.NotifyChange("Grass.Generation.Density", 2.0f);
    // No handler is registered for this name, so only the application adds an entry. For
    // Tuning.Pos.x it is the other way round.
    tuning.NotifyChange("Butterflies.Count", 3.0f);
    tuning.NotifyChange("Tuning.Pos.x", 40.0f);
    // Goes round the application and passes the stored values. They are still 0 and 30, because
    // NotifyChange reports a value without storing it.
    tuning.CallAllHandlers();
    EXPECT_EQ(journal, (std::vector<std::string>{"regenerate grass", "density 2.000000", "butterflies",
                                                 "x 40.000000", "density 0.000000", "x 30.000000"}));
}

TEST_F(TuningControlTest, AnEditWithoutAChangeHandlerStillReachesTheHandlers)
{
    std::vector<float> calls;
    tuning.AddHandler("X", [&](float v) { calls.push_back(v); });
    // With no change handler set, the application's step is skipped and the handler still gets the
    // reported 4.
    tuning.NotifyChange("X", 4.0f);
    EXPECT_EQ(calls, (std::vector<float>{0.0f, 4.0f}));
}

TEST_F(TuningControlTest, LoadingCallsNoHandler)
{
    int calls = 0;
    tuning.AddHandler("Tuning.Pos.x", [&](float) { ++calls; });
    float* x = tuning.GetValuePtr("Tuning.Pos.x");
    ASSERT_TRUE(tuning.LoadDefaults());
    // The single call is the one made by AddHandler. The load changes the value behind the pointer
    // without telling anyone, so handlers have to be called separately afterwards.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(*x, 30.0f);
}

TEST_F(TuningControlTest, BumpMaterialHandlersShareOneParameter)
{
    // The first group stops at the underscore after the material, the second takes the last part
    // of the name. Scene.Materials.Bump_Rock_01.Strength becomes BumpMaterials.Rock.Strength, and
    // so does bump_Rock_02.
    const std::string pattern = ".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)";
    ASSERT_TRUE(ParseLines(tuning, {"BumpMaterials.Rock.Strength 0.5"}));
    std::vector<std::string> calls;
    tuning.AddHandler("Scene.Materials.Bump_Rock_01.Strength",
                      [&](float v) { calls.push_back("rock1 " + std::to_string(v)); });
    tuning.AddHandler("Scene.Materials.bump_Rock_02.Strength",
                      [&](float v) { calls.push_back("rock2 " + std::to_string(v)); });
    tuning.AddHandler("Scene.Materials.Bump_Moss_01.Scale",
                      [&](float v) { calls.push_back("moss " + std::to_string(v)); });
    tuning.AddHandler("Scene.Materials.Stone.Strength",
                      [&](float v) { calls.push_back("stone " + std::to_string(v)); });
    calls.clear();

    // Linking moves the matching handlers to the shared name and calls them at once with its
    // value: the loaded 0.5 for both rocks, and 0 for moss, whose parameter is created here. They
    // run in order of their old names, not of registration.
    tuning.LinkHandlers(pattern, "BumpMaterials.\\1.\\2");
    EXPECT_EQ(calls, (std::vector<std::string>{"moss 0.000000", "rock1 0.500000", "rock2 0.500000"}));
    // The old parameter no longer feeds a handler and is marked unused. Stone does not match the
    // pattern and stays as it was.
    EXPECT_TRUE(tuning.GetLeaf("Scene.Materials.Bump_Rock_01.Strength").IsUnused());
    EXPECT_FALSE(tuning.GetLeaf("Scene.Materials.Stone.Strength").IsUnused());
    EXPECT_TRUE(tuning.HasParameter("BumpMaterials.Moss.Scale"));

    calls.clear();
    tuning.NotifyChange("BumpMaterials.Rock.Strength", 0.75f);
    EXPECT_EQ(calls, (std::vector<std::string>{"rock1 0.750000", "rock2 0.750000"}));
    calls.clear();
    // The handlers have left this name, so an edit of it reaches nobody.
    tuning.NotifyChange("Scene.Materials.Bump_Rock_01.Strength", 1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TuningControlTest, LinkRuleReplacements)
{
    // An empty result means that no rule applies.
    EXPECT_EQ(tuning.ApplyLinkRules("A.B"), "");
    // For A.B the groups are A and B. \3 has no group and gives nothing, & stands for the whole
    // match, \x gives x, and the last backslash is dropped, which makes B-A--A.B-x.
    tuning.LinkHandlers("(\\w+)\\.(\\w+)", "\\2-\\1-\\3-&-\\x\\");
    tuning.LinkHandlers("(.*)", "never");
    // Not a valid regular expression; adding it must neither throw nor disturb the other rules.
    tuning.LinkHandlers("[", "broken");
    EXPECT_EQ(tuning.ApplyLinkRules("A.B"), "B-A--A.B-x");
    // Rules are tried in the order added and must match the whole name. The second dot rules out
    // the first pattern, so the catch-all answers.
    EXPECT_EQ(tuning.ApplyLinkRules("A.B.C"), "never");
    EXPECT_EQ(tuning.ApplyLinkRules("xA.B"), "B-xA--xA.B-x");
}

TEST_F(TuningControlTest, ARuleThatKeepsTheNameLeavesItsHandlers)
{
    std::vector<float> calls;
    tuning.AddHandler("Same", [&](float v) { calls.push_back(v); });
    // The replacement is the name itself. Treating this as a move would mark the parameter unused
    // although its handler still stands there. The handler is not called again either, as the two
    // entries below show.
    tuning.LinkHandlers("Same", "&");
    EXPECT_FALSE(tuning.GetLeaf("Same").IsUnused());
    tuning.NotifyChange("Same", 1.0f);
    EXPECT_EQ(calls, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(TuningControlTest, RemoveHandlersErasesEveryKindByWholeName)
{
    int calls = 0;
    const auto count1 = [&](float) { ++calls; };
    const auto count5 = [&](float, float, float, float, float) { ++calls; };
    tuning.AddHandler("Grass.Height", count1);
    tuning.AddHandler("Grass.HeightScale", count1);
    tuning.AddHandler2("Grass.Height", "B", [&](float, float) { ++calls; });
    tuning.AddHandler3("Grass.Height", "B", "C", [&](float, float, float) { ++calls; });
    tuning.AddHandler4("Grass.Height", "B", "C", "D", [&](float, float, float, float) { ++calls; });
    tuning.AddHandler5("Grass.Height", "B", "C", "D", "E", count5);
    // Each registration above ran its handler once, so the count starts over.
    calls = 0;

    // The expression has to cover the whole name, so Grass.HeightScale keeps its handler.
    tuning.RemoveHandlers("Grass\\.Height");
    // Records filed under Grass.Height are gone for each number of values, yet the same handlers
    // remain under B, C, D and E.
    tuning.CallHandlers("Grass.Height");
    EXPECT_EQ(calls, 0);
    tuning.CallHandlers("Grass.HeightScale");
    EXPECT_EQ(calls, 1);
    tuning.CallHandlers("E");
    EXPECT_EQ(calls, 2); // the five-value record still stands under its other names
}

TEST_F(TuningControlTest, AHandlerMayRegisterAndRemoveHandlers)
{
    int inner = 0;
    // The first call comes from AddHandler with 0 and skips the branch. Later the handler removes
    // its own record and then goes on to use its captures, so the control must keep the function
    // alive until it returns.
    tuning.AddHandler("X", [&](float v) {
        if (v > 0.0f) {
            tuning.RemoveHandlers("X");
            tuning.AddHandler("X", [&](float) { ++inner; });
        }
    });
    *tuning.GetValuePtr("X") = 1.0f;
    tuning.CallAllHandlers();
    // The replacement runs once, when it is registered; the pass already under way does not call
    // it a second time.
    EXPECT_EQ(inner, 1);
}

TEST_F(TuningControlTest, TheBuiltInDefaultsLoadWhole)
{
    ASSERT_TRUE(tuning.LoadDefaults());
    // An empty log shows that no line of the defaults was rejected.
    EXPECT_EQ(log.Text(), "");
    // FindLeaf and PeekValues are used for looking only: GetLeaf would create a missing parameter
    // and hide the fault.
    const Tuning::CLeaf& active = *FindLeaf(tuning, "Tuning.Colors.ActiveAdd.r");
    EXPECT_FLOAT_EQ(active.PeekValues().front().GetValue(), 0.79f);
    EXPECT_EQ(active.GetInfo().stepExponent, -2);
    EXPECT_EQ(active.GetInfo().precisionExponent, -3);
    EXPECT_TRUE(active.GetInfo().hasMinimum && active.GetInfo().hasMaximum);
    const Tuning::CLeaf& x = *FindLeaf(tuning, "Tuning.Pos.x");
    EXPECT_EQ(x.GetInfo().type, Tuning::TYPE_INT);
    EXPECT_EQ(x.GetInfo().stepExponent, 1);
    EXPECT_FALSE(x.GetInfo().hasMaximum);
    EXPECT_EQ(FindLeaf(tuning, "Tuning.EnableBackground")->GetInfo().type, Tuning::TYPE_BOOL);
    EXPECT_EQ(FindLeaf(tuning, "ControlledCamera.AspectRatio")->PeekValues().front().GetText(), "AR_16_10");
    EXPECT_TRUE(FindLeaf(tuning, "ControlledCamera.fRollRotationSpeed")->IsUnused());
    EXPECT_EQ(FindLeaf(tuning, "EnableControl")->PeekValues().front().GetValue(), 0.0f);
    EXPECT_TRUE(tuning.GetRoot()
                    .FindBranchByPath(std::vector<std::string>{"Tuning", "Colors", "ActiveAdd"})
                    ->IsExpanded());
    EXPECT_TRUE(tuning.GetRoot().IsExpanded());
    EXPECT_EQ(tuning.GetLoader().GetSelection(), std::vector<std::string>{"BrillianceBlur"});
    // The editor opens on the glow's branch.
    const std::vector<std::string> glow = {"BrillianceBlur"};
    ASSERT_NE(tuning.GetRoot().FindBranchByPath(glow), nullptr);
    // The selected line number is turned back into a node, so the number and the open branches
    // have to agree with the selection read from the text.
    EXPECT_EQ(tuning.GetRoot().GetLine(tuning.GetSelectedLine(), std::string()).node,
              tuning.GetRoot().FindBranchByPath(glow));
    // Loaded values are also the saved ones, unlike defaults given in code, so nothing counts as
    // changed.
    EXPECT_FALSE(tuning.HasChanges());
}

TEST_F(TuningControlTest, PointersSurviveAReloadOfTheSameText)
{
    ASSERT_TRUE(tuning.LoadDefaults());
    float* x = tuning.GetValuePtr("Tuning.Pos.x");
    Tuning::CValue* entry = tuning.GetValueEntry("Tuning.Colors.ActiveAdd.r", 0.0f);
    *x = 99.0f;
    // Loading again writes into the existing values: 99 turns back into 30 behind the same
    // pointer. Code that keeps such pointers depends on this.
    ASSERT_TRUE(tuning.LoadDefaults());
    EXPECT_EQ(*x, 30.0f);
    EXPECT_FLOAT_EQ(entry->GetValue(), 0.79f);

    // Changing from one value to an array and back must keep the first element where it is, since
    // x points at it.
    ASSERT_TRUE(ParseLines(tuning, {"Tuning.Pos.x[] 1;2;3"}));
    EXPECT_EQ(*x, 1.0f);
    ASSERT_TRUE(ParseLines(tuning, {"Tuning.Pos.x 4"}));
    EXPECT_EQ(*x, 4.0f);
}

TEST_F(TuningControlTest, LoadFileFallsBackToTheResource)
{
    TestSupport::TempDir dir;
    // The file does not exist, so the resource is loaded instead, and that counts as success.
    EXPECT_TRUE(tuning.LoadFile(dir / "missing.txt", TuningControl::kDefaultsResourceId,
                                TuningControl::LOAD_SKIP_UNUSED));
    EXPECT_TRUE(tuning.HasParameter("Tuning.Pos.x"));
    // Parameters marked unused in the text are left out under this flag, while a plain
    // LoadDefaults keeps them.
    EXPECT_FALSE(tuning.HasParameter("ControlledCamera.fRollRotationSpeed"));
    EXPECT_FALSE(tuning.LoadFile(dir / "missing.txt", 999, TuningControl::LOAD_SKIP_UNUSED));

    TestSupport::WriteFile(dir.Path() / "t.txt", "A 1\r\nB\r\nC 3\r\n");
    // B has no value, and loading stops there: A stays loaded and C is not reached. A failed load
    // is not rolled back.
    EXPECT_FALSE(tuning.LoadFile(dir / "t.txt", 999, TuningControl::LOAD_MARK_UNUSED));
    EXPECT_TRUE(tuning.HasParameter("A"));
    EXPECT_FALSE(tuning.HasParameter("C"));
}

TEST_F(TuningControlTest, LoadValuesFileReportsEveryFailingLine)
{
    TestSupport::TempDir dir;
    EXPECT_FALSE(tuning.LoadValuesFile(dir / "none.txt", TuningControl::LOAD_MARK_UNUSED));
    EXPECT_EQ(log.Text(), "ERROR: File '" + (dir / "none.txt") + "' not found\n");

    TestSupport::WriteFile(dir.Path() / "values.txt", "A 1\nB\nC 3\n   \n(C) \n");
    // A second capture keeps the message about the missing file out of the text compared below.
    LogCapture capture;
    EXPECT_FALSE(tuning.LoadValuesFile(dir / "values.txt", TuningControl::LOAD_MARK_UNUSED));
    EXPECT_TRUE(tuning.HasParameter("A"));
    EXPECT_TRUE(tuning.HasParameter("C"));
    // Lines are counted from 1 and quoted with their line break, so the closing quote lands on the
    // next line.
    EXPECT_EQ(capture.Text(), "ошибка описания параметра в строке 2 'B\n'\n"
                              "ошибка описания параметра в строке 4 '   \n'\n");
    EXPECT_EQ(tuning.GetSelectedPath(), "C");

    TestSupport::WriteFile(dir.Path() / "good.txt", "D 1\n");
    EXPECT_TRUE(tuning.LoadValuesFile(dir / "good.txt", TuningControl::LOAD_MARK_UNUSED));
    EXPECT_EQ(tuning.GetSelectedPath(), "C"); // the loader keeps the last selection
}

TEST_F(TuningControlTest, LoadStorageFileReadsThroughTheMainStorage)
{
    TestSupport::TempDir dir;
    TestSupport::WriteFile(dir.Path() / "scene_tuning.txt", "Fog.Density 0.5\r\n\r\nFog\r\nFog.Color 1\r\n");
    Storage::CDiskStorage folder;
    folder.SetRoot(dir.Path().string().c_str());
    Storage::GetMainStorage()->AddStorage(&folder, true);
    const bool loaded = tuning.LoadStorageFile("scene_tuning.txt", TuningControl::LOAD_MARK_UNUSED);
    // Taken out before the checks, because the shared main storage must not keep a pointer to this
    // local folder.
    Storage::GetMainStorage()->RemoveStorage(&folder);

    EXPECT_FALSE(loaded);
    // What was read ahead of the failure stays, and Fog.Color after it is missing, so a false
    // result can still leave new values behind.
    EXPECT_EQ(*tuning.GetValuePtr("Fog.Density"), 0.5f);
    EXPECT_FALSE(tuning.HasParameter("Fog.Color"));
}

TEST_F(TuningControlTest, SelectionStaysInsideTheVisibleLines)
{
    ASSERT_TRUE(ParseLines(tuning, {"A.X 1", "A.Y 2", "B 3", "(A.Y) "}));
    tuning.GetRoot().SetExpanded(true);
    tuning.SelectLine(-5);
    EXPECT_EQ(tuning.GetSelectedLine(), 0);
    EXPECT_EQ(tuning.GetSelectedNode(), &tuning.GetRoot());
    EXPECT_TRUE(tuning.GetRoot().IsActive());
    // With the root open and A closed, the lines are 0 for the root, 1 for A and 2 for B, so 1000
    // is cut to 2. Likewise -5 becomes 0.
    tuning.SelectLine(1000);
    EXPECT_EQ(tuning.GetSelectedLine(), 2);
    EXPECT_EQ(tuning.GetSelectedPath(), "B");
    EXPECT_FALSE(tuning.GetRoot().IsActive());

    tuning.SelectByPath(tuning.GetLoader().GetSelection(), -1);
    EXPECT_EQ(tuning.GetSelectedPath(), "A.Y");
    EXPECT_EQ(tuning.GetSelectedLine(), 3);
    EXPECT_EQ(tuning.GetSelectedElement(), 0);
    EXPECT_TRUE(tuning.GetLeaf("A.Y").IsActive());
    EXPECT_FALSE(tuning.GetLeaf("B").IsActive());

    tuning.GetLeaf("A.Y").SetUnused();
    tuning.SelectByPath(tuning.GetLoader().GetSelection(), -1);
    EXPECT_EQ(tuning.GetSelectedLine(), 0);
}

} // namespace
