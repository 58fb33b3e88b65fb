// The tuning file: the line parser with its messages, the written lines, and saving
// with backups.
#include "Platform/ChildProcessHelper.h"
#include "Platform/Files/FileCallHook.h"
#include "TuningTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using TuningTest::FindLeaf;
using TuningTest::LogCapture;
using TuningTest::ParseLines;

// Logged for every value after the first on a line without "[]", so three values give two copies.
constexpr const char* kNonVector =
    "Ошибка файла настроек: невекторный параметр содержит более одного значения.\n";

// Gives each test its own tree and a log capture. The capture notes the log's length when it is
// constructed, so Text() returns only what was logged after that, even though the program log is
// shared.
class TuningFile : public testing::Test {
protected:
    TuningControl tuning;
    LogCapture log;

    bool Parse(const std::string& line, int mode = TuningControl::LOAD_MARK_UNUSED)
    {
        return tuning.GetLoader().ParseLine(line, mode);
    }
    // The lookup does not create the leaf and its result is dereferenced unchecked, so the name
    // must have been parsed before; the same holds for ValuesOf and Written.
    const Tuning::CLeafInfo& InfoOf(const std::string& name) { return FindLeaf(tuning, name)->GetInfo(); }
    std::vector<float> ValuesOf(const std::string& name)
    {
        std::vector<float> values;
        for (const Tuning::CValue& value : FindLeaf(tuning, name)->PeekValues())
            values.push_back(value.GetValue());
        return values;
    }
    // The parameter line the leaf writes.
    std::string Written(const std::string& name)
    {
        TestSupport::TempDir dir;
        const std::string path = dir / "line.txt";
        FILE* file = Tuning::GetRuntimeFileSystem().OpenForWriting(path);
        {
            // The inner scope ends the writer's life while the file is still open; the file is
            // closed only after it.
            Tuning::CTuningFileWriter writer(Tuning::GetRuntimeFileSystem(), file);
            FindLeaf(tuning, name)->WriteValues(writer, name);
        }
        // Closing flushes the stream's buffer; reading the path before this could return an
        // incomplete line.
        Tuning::GetRuntimeFileSystem().Close(file);
        return TestSupport::ReadFile(path);
    }
};

TEST_F(TuningFile, KindsOfLinesAcceptedAndRejected)
{
    // Accepted means that the line's beginning parsed, not that all of it was used. A line that is
    // empty or holds just a line end passes, while blanks alone fail. A name needs a value: "A"
    // and "A -" fail, and so does "A .5", because the dot continues the name and a digit group
    // then takes the place of the value.
    struct Case {
        const char* line;
        bool accepted;
    } cases[] = {
        {"", true},          {"\r\n", true},        {"\n", true},    {"\\ comment", true},
        {"/ comment", true}, {"  ; comment", true}, {"A 1", true},   {"#A 1\r", true},
        {"1A.2b_ 1", true},  {"A . B 2", true},     {"%A ", true},   {"%A[] ", true},
        {"(A.B) ", true},    {"(A) rest", true},    {"A", false},    {"   ", false},
        {"\t", false},       {"A x", false},        {"%", false},    {"(A", false},
        {"A 1e", false},     {"A .", false},        {"A -", false},  {"A; 1", false},
        {"A inf", true},     {"A 1.", true},        {"A .5", false}, {"A\xc0 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.line), c.accepted) << '"' << c.line << '"';
}

TEST_F(TuningFile, NumbersOfEverySyntax)
{
    // "inf" is accepted as a number but stored as 0, so no infinity gets into the tree from such a
    // line.
    struct Case {
        const char* text;
        float value;
    } cases[] = {{"1.", 1.0f},   {".5", 0.5f},  {"-2.5e1", -25.0f}, {"+3", 3.0f},
                 {"7E-1", 0.7f}, {"inf", 0.0f}, {"-.25", -0.25f},   {"0.790000", 0.79f}};
    // After a name, ".5" would continue the name; after "[]" it is a number.
    for (const Case& c : cases) {
        // Each round redefines the same leaf N, and its old values are replaced rather than
        // extended; otherwise the one-element comparison would fail from the second case on.
        ASSERT_TRUE(Parse(std::string("N[] ") + c.text)) << c.text;
        EXPECT_EQ(ValuesOf("N"), std::vector<float>{c.value}) << c.text;
    }
    // Blanks around the dot are dropped, so the leaf is found under "A.B".
    ASSERT_TRUE(Parse("A . B 2"));
    EXPECT_EQ(ValuesOf("A.B"), std::vector<float>{2.0f});
}

TEST_F(TuningFile, ArrayLineAndTheNonVectorMessage)
{
    // Semicolons join the values; the number after a mere blank is the step, here 0.1, stored as
    // the power of ten -1.
    ASSERT_TRUE(Parse("A.B[] 1;2;3 0.1"));
    EXPECT_TRUE(InfoOf("A.B").isArray);
    EXPECT_EQ(ValuesOf("A.B"), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(InfoOf("A.B").stepExponent, -1);
    EXPECT_EQ(log.Text(), "");

    // Without "[]" each further value overwrites the one before: 1 is stored, 2 replaces it with a
    // message, 3 replaces that with a second message. The line still counts as accepted.
    ASSERT_TRUE(Parse("A.C 1; 2 ;3 0.1"));
    EXPECT_FALSE(InfoOf("A.C").isArray);
    EXPECT_EQ(ValuesOf("A.C"), std::vector<float>{3});
    EXPECT_EQ(log.Text(), std::string(kNonVector) + kNonVector);
}

TEST_F(TuningFile, StepsBecomeExponents)
{
    // The step is kept only as a power of ten, and the expected values match its logarithm cut
    // toward zero: 0.05 has about -1.3 and gives -1, 99 has about 1.99 and gives 1. Zero and
    // negative steps have no logarithm and give 0, as do the extremes 1e-12 and 1e400.
    struct Case {
        const char* step;
        int exponent;
    } cases[] = {{"0.05", -1},
                 {"0.5", 0},
                 {"0", 0},
                 {"-5", 0},
                 {"10", 1},
                 {"0.01", -2},
                 {"1e-12", 0},
                 {"0.0099999998", -2},
                 {"0.1000000015", -1}, // how a step of 0.1 is written
                 {"0.001", -3},
                 {"1e400", 0},
                 {"99", 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(std::string("S 1 ") + c.step));
        EXPECT_EQ(InfoOf("S").stepExponent, c.exponent) << c.step;
    }
}

TEST_F(TuningFile, RangesTypesAndPrecision)
{
    // Either bound of a range may be left empty, which leaves that side unlimited; "<,>" is valid
    // and sets neither. A number in parentheses is the precision exponent, a word there is the
    // type.
    ASSERT_TRUE(ParseLines(tuning, {"Max 1 <, 5>", "Min 1 <2,>", "None 1 <,>", "P 1 (-3)", "I 1 0.01 (int)",
                                    "B 1 (bool)", "F 1 (float)", "Byte 1 (byte)"}));
    EXPECT_FALSE(InfoOf("Max").hasMinimum);
    EXPECT_TRUE(InfoOf("Max").hasMaximum);
    EXPECT_EQ(InfoOf("Max").maximum, 5.0f);
    EXPECT_TRUE(InfoOf("Min").hasMinimum);
    EXPECT_FALSE(InfoOf("Min").hasMaximum);
    EXPECT_EQ(InfoOf("Min").minimum, 2.0f);
    EXPECT_FALSE(InfoOf("None").hasMinimum || InfoOf("None").hasMaximum);
    EXPECT_EQ(InfoOf("P").precisionExponent, -3);
    EXPECT_EQ(InfoOf("I").type, Tuning::TYPE_INT);
    // The int type overrides the fractional step: 0.01 alone would give -2, but here the exponent
    // is 0. A whole step such as 10 survives, as the read-back test shows.
    EXPECT_EQ(InfoOf("I").stepExponent, 0);
    EXPECT_EQ(InfoOf("I").precisionExponent, 0);
    EXPECT_EQ(InfoOf("B").type, Tuning::TYPE_BOOL);
    EXPECT_EQ(InfoOf("F").type, Tuning::TYPE_FLOAT);
    // An unknown type word is logged and the leaf stays a float; the line is still accepted.
    EXPECT_EQ(InfoOf("Byte").type, Tuning::TYPE_FLOAT);
    EXPECT_EQ(log.Text(), "Ошибка файла настроек: неизвестный тип параметра: byte \n");
}

TEST_F(TuningFile, TextAfterTheLineIsReportedAndTheParameterKept)
{
    // The range has to come before the type. After "(int)" the parser expects nothing more, so
    // "<0,1>" is reported and sets no bounds. Column 10 is the blank right after the closing
    // parenthesis, where the accepted part ends.
    ASSERT_TRUE(Parse("A 1 (int) <0,1>"));
    EXPECT_EQ(InfoOf("A").type, Tuning::TYPE_INT);
    EXPECT_FALSE(InfoOf("A").hasMinimum || InfoOf("A").hasMaximum);
    EXPECT_EQ(log.Text(), "Get : Error: Expected command or object tag [Line: 1; Column: 10]\n");
}

TEST_F(TuningFile, ReportedColumnsCountTabStops)
{
    // Columns start at 1 and a tab jumps to the next stop, four columns apart: in the first case A
    // is in column 1, the tab moves the digit to column 5, "(int)" fills 7 to 11, and the rest
    // starts at 12. An unfinished part is reported from its start, so the broken range gives
    // column 4, just after the value.
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"A\t1 (int) x", "Get : Error: Expected command or object tag [Line: 1; Column: 12]\n"},
        {"A 1 <2,3 {N = 4 x", "Get : Error: Expected command or object tag [Line: 1; Column: 4]\n"},
        {"A 1\r x", "Get : Error: Expected command or object tag [Line: 1; Column: 4]\n"},
        {"A 1 ;", "Get : Error: Expected command or object tag [Line: 1; Column: 4]\n"},
    };
    for (const Case& c : cases) {
        // A new tree per case keeps the repeated name A from logging the non-unique name message
        // as well, and a new capture leaves out the messages of earlier cases.
        TuningControl fresh;
        LogCapture capture;
        ASSERT_TRUE(fresh.GetLoader().ParseLine(c.line, TuningControl::LOAD_MARK_UNUSED)) << c.line;
        EXPECT_EQ(capture.Text(), c.message) << c.line;
    }
}

TEST_F(TuningFile, ActionsOfAFailedPartStay)
{
    // The bounds are stored as soon as they are read and are not rolled back when the closing ">"
    // is missing. The text after that point is not parsed.
    ASSERT_TRUE(Parse("A 1 <2,3 {N = 4 x"));
    EXPECT_TRUE(InfoOf("A").hasMinimum && InfoOf("A").hasMaximum);
    EXPECT_EQ(InfoOf("A").maximum, 3.0f);
    ASSERT_EQ(InfoOf("A").namedValues.size(), 0u); // the named value came after the failed range
    // An unclosed named value is likewise already added when its "}" turns out to be missing.
    ASSERT_TRUE(Parse("B 1 {N = 4 x"));
    ASSERT_EQ(InfoOf("B").namedValues.size(), 1u);
    EXPECT_EQ(InfoOf("B").namedValues[0].value, 4.0f);
}

TEST_F(TuningFile, UnusedMarkPerLoaderMode)
{
    // A skipped line still returns true; only the missing parameter shows that nothing was loaded.
    ASSERT_TRUE(Parse("#Skip 1", TuningControl::LOAD_SKIP_UNUSED));
    EXPECT_FALSE(tuning.HasParameter("Skip"));
    ASSERT_TRUE(Parse("#Used 1", TuningControl::LOAD_IGNORE_UNUSED));
    EXPECT_FALSE(InfoOf("Used").unused);
    ASSERT_TRUE(Parse("#Marked 1", TuningControl::LOAD_MARK_UNUSED));
    EXPECT_TRUE(InfoOf("Marked").unused);
    // The skip mode affects only lines marked with "#".
    ASSERT_TRUE(Parse("Plain 1", TuningControl::LOAD_SKIP_UNUSED));
    EXPECT_TRUE(tuning.HasParameter("Plain"));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(TuningFile, ALaterLineRedefinesTheLeaf)
{
    // The second line does not merge with the first: the old range is gone and the branch still
    // holds one leaf, so a redefinition must repeat every setting it wants to keep.
    ASSERT_TRUE(ParseLines(tuning, {"Fog.Density 0.5 0.1 <0,1>", "Fog.Density 2"}));
    EXPECT_EQ(ValuesOf("Fog.Density"), std::vector<float>{2.0f});
    EXPECT_FALSE(InfoOf("Fog.Density").hasMaximum);
    EXPECT_EQ(tuning.GetRoot().FindBranch("Fog")->GetLeaves().size(), 1u);
    EXPECT_EQ(log.Text(), "ошибка файла настроек: неуникальное имя параметра ...Fog.Density\n");
}

TEST_F(TuningFile, ExpansionLinesMarkExistingNodesOnly)
{
    // Lines for unknown nodes are accepted too, and create nothing. Marking A.B leaves its parent
    // A collapsed. An array leaf is addressed with "[]".
    ASSERT_TRUE(ParseLines(tuning, {"A.B.C 1", "A.L[] 1;2", "%A.B ", "%A.L[] ", "%Missing.X ", "%A.L "}));
    EXPECT_FALSE(tuning.GetRoot().FindBranch("A")->IsExpanded());
    EXPECT_TRUE(tuning.GetRoot().FindBranch("A")->FindBranch("B")->IsExpanded());
    EXPECT_TRUE(FindLeaf(tuning, "A.L")->IsExpanded());
    EXPECT_FALSE(tuning.HasParameter("Missing.X"));
}

TEST_F(TuningFile, LeafLinesAsWritten)
{
    // Values and steps are written with ten decimals, so the float nearest to 1.6 appears as
    // 1.6000000238; named values get six. Parts that were not given are left out, and the
    // precision -5 is not written, whereas -3 is.
    ASSERT_TRUE(ParseLines(tuning, {"A 1.6 0.01", "F 0.25 (-5)", "P 0.25 0.1 <0,> (-3)", "I 2 10 <,8> (int)",
                                    "B 1 (bool)", "L[] 1;2", "N 1.6 {AR_4_3 = 1.33} {AR_16_10 = 1.6}"}));
    EXPECT_EQ(Written("A"), "#A 1.6000000238 0.0099999998\n");
    // Asking for the value's address marks the parameter as used, which removes the "#" from the
    // next written line.
    FindLeaf(tuning, "A")->GetValueAddress();
    EXPECT_EQ(Written("A"), "A 1.6000000238 0.0099999998\n");
    EXPECT_EQ(Written("F"), "#F 0.2500000000\n");
    EXPECT_EQ(Written("P"), "#P 0.2500000000 0.1000000015 <0.0000000000, > (-3)\n");
    EXPECT_EQ(Written("I"), "#I 2.0000000000 10.0000000000 <, 8.0000000000> (int)\n");
    EXPECT_EQ(Written("B"), "#B 1.0000000000 (bool)\n");
    EXPECT_EQ(Written("L"), "#L[] 1.0000000000; 2.0000000000\n");
    EXPECT_EQ(Written("N"), "#N 1.6000000238 {AR_4_3 = 1.330000} {AR_16_10 = 1.600000}\n");
}

TEST_F(TuningFile, WrittenLinesReadBackTheSame)
{
    // The written step of A is 0.0099999998, a little under 0.01. It must come back as -2, or
    // steps would change with every save and load.
    ASSERT_TRUE(ParseLines(tuning, {"A 1.6 0.01", "P 0.25 0.1 <0,> (-3)", "I 2 10 <,8> (int)"}));
    TuningControl again;
    for (const char* name : {"A", "P", "I"})
        ASSERT_TRUE(again.GetLoader().ParseLine(Written(name), TuningControl::LOAD_MARK_UNUSED)) << name;
    EXPECT_EQ(again.GetLeaf("A").GetInfo().stepExponent, -2);
    EXPECT_EQ(again.GetLeaf("P").GetInfo().stepExponent, -1);
    EXPECT_EQ(again.GetLeaf("P").GetInfo().precisionExponent, -3);
    EXPECT_EQ(again.GetLeaf("I").GetInfo().stepExponent, 1);
    EXPECT_EQ(again.GetLeaf("I").GetInfo().maximum, 8.0f);
    EXPECT_TRUE(again.GetLeaf("A").GetInfo().unused);
}

// Saving ---------------------------------------------------------------------------

class TuningSave : public testing::Test {
protected:
    TestSupport::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string path = dir / "values.txt";
    TuningControl tuning;

    std::string Read(const std::string& suffix = "") const { return TestSupport::ReadFile(path + suffix); }
    bool Exists(const std::string& suffix) const { return std::filesystem::exists(path + suffix); }
};

TEST_F(TuningSave, TreeExpansionAndSelectionInOrder)
{
    // Z is parsed first but written last, because a branch's sub-branches come before its own
    // leaves. Parameter lines are followed by the expanded nodes and then the selection.
    ASSERT_TRUE(
        ParseLines(tuning, {"Z 1", "Tuning.Colors.ActiveAdd.r 0.79 0.01 <0,1> (-3)", "Tuning.Pos.x 30",
                            "Tuning.L[] 1;2", "%Tuning.Colors ", "%Tuning.L[] ", "(Tuning.Colors) "}));
    // Marks the parameter as used, so it is the one line expected without "#".
    tuning.GetValuePtr("Tuning.Pos.x");
    tuning.GetRoot().SetExpanded(true);
    // The loader only remembers the path from the "(...)" line; this call makes it the tree's
    // selection, which Save then writes.
    tuning.SelectByPath(tuning.GetLoader().GetSelection(), -1);
    ASSERT_TRUE(tuning.Save(path));
    EXPECT_EQ(Read(),
              "#Tuning.Colors.ActiveAdd.r 0.7900000215 0.0099999998 <0.0000000000, 1.0000000000> (-3)\n"
              "Tuning.Pos.x 30.0000000000\n"
              "#Tuning.L[] 1.0000000000; 2.0000000000\n"
              "#Z 1.0000000000\n"
              "%Tuning \n"
              "%Tuning.Colors \n"
              "%Tuning.L[] \n"
              "(Tuning.Colors) \n");
    EXPECT_FALSE(Exists(".tmp"));
}

TEST_F(TuningSave, TwoSavesKeepTheEarlierFilesAsBackups)
{
    TestSupport::WriteFile(path, "Before 1\n");
    ASSERT_TRUE(ParseLines(tuning, {"A 1"}));
    ASSERT_TRUE(tuning.Save(path));
    const std::string first = Read();
    // Drops the "#" from the second save, so that the current file and its backup have different
    // texts and cannot be confused.
    tuning.GetValuePtr("A");
    ASSERT_TRUE(tuning.Save(path));
    EXPECT_EQ(Read(), "A 1.0000000000\n");
    EXPECT_EQ(Read(".bak1"), first);
    EXPECT_EQ(first, "#A 1.0000000000\n");
    EXPECT_EQ(Read(".bak2"), "Before 1\n");
    EXPECT_FALSE(Exists(".bak3"));
}

TEST_F(TuningSave, FiveBackupsAndTheOldestIsDropped)
{
    // The tree is empty, but Save still writes a file and moves the backups: "current" becomes
    // .bak1, backup n becomes n + 1, and the old "backup 5" is gone.
    TestSupport::WriteFile(path, "current");
    for (int n = 1; n <= 5; ++n)
        TestSupport::WriteFile(path + ".bak" + std::to_string(n), "backup " + std::to_string(n));
    ASSERT_TRUE(tuning.Save(path));
    EXPECT_EQ(Read(".bak1"), "current");
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(Read(".bak" + std::to_string(n)), "backup " + std::to_string(n - 1));
    EXPECT_FALSE(Exists(".bak6"));
    EXPECT_FALSE(Exists(".tmp"));
}

TEST_F(TuningSave, AFailedStepLeavesTheFileAndItsBackups)
{
    using Step = TuningTest::FailingFileSystem::Step;
    ASSERT_TRUE(ParseLines(tuning, {"A 1", "B 2"}));
    // Writing fails before any backup moves: everything stays. The final rename fails after
    // the oldest backup was dropped: the file and backups 1 to 4 come back.
    for (Step step : {Step::Open, Step::Write, Step::Close, Step::FinalRename}) {
        // Written anew in each round, because the round with the failed rename loses the fifth
        // backup.
        TestSupport::WriteFile(path, "current");
        for (int n = 1; n <= 5; ++n)
            TestSupport::WriteFile(path + ".bak" + std::to_string(n), "backup " + std::to_string(n));
        TuningTest::FailingFileSystem failing(step);
        // The tree keeps using this local object, so the pointer has to be replaced before the
        // next Save once the round is over.
        tuning.SetFileSystem(&failing);

        EXPECT_FALSE(tuning.Save(path)) << static_cast<int>(step);
        EXPECT_EQ(Read(), "current");
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Read(".bak" + std::to_string(n)), "backup " + std::to_string(n))
                << static_cast<int>(step);
        // The oldest backup is deleted to make room before the final rename, so undoing the shift
        // cannot bring it back.
        if (step == Step::FinalRename)
            EXPECT_FALSE(Exists(".bak5"));
        else
            EXPECT_EQ(Read(".bak5"), "backup 5") << static_cast<int>(step);
        EXPECT_FALSE(Exists(".tmp"));
        EXPECT_FALSE(Exists(".bak6"));
    }
    // Null brings back the ordinary file operations; the tree must also still be complete after
    // four failed saves.
    tuning.SetFileSystem(nullptr);
    EXPECT_TRUE(tuning.Save(path));
    EXPECT_EQ(Read(), "#A 1.0000000000\n#B 2.0000000000\n");
}

TEST_F(TuningSave, AUserFileNamedLikeASixthBackupIsNeverTouched)
{
    TestSupport::WriteFile(path + ".bak6", "mine");
    ASSERT_TRUE(ParseLines(tuning, {"A 1"}));
    // The first save finds no earlier file and makes no backup; the second moves the first one's
    // text to .bak1.
    ASSERT_TRUE(tuning.Save(path));
    ASSERT_TRUE(tuning.Save(path));
    EXPECT_EQ(Read(".bak6"), "mine");
    EXPECT_EQ(Read(".bak1"), "#A 1.0000000000\n");
}

TEST_F(TuningSave, AFailedFinalRenameWithoutEarlierFilesLeavesNone)
{
    TuningTest::FailingFileSystem failing(TuningTest::FailingFileSystem::Step::FinalRename);
    tuning.SetFileSystem(&failing);
    EXPECT_FALSE(tuning.Save(path));
    // An empty folder means that the temporary file was removed as well.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(TuningSave, AFolderThatDoesNotExistFailsAtOnce)
{
    EXPECT_FALSE(tuning.Save(dir / "missing/values.txt"));
}

// The child half of the crash test: saves a tree of one value to the file the parent
// names and dies, as kill -9 would end it, just before the file call the parent names.
const TestSupport::ChildProcessBody kSaveCrashChild("TuningSaveCrash", [] {
    const std::string path = ChildProcessTest::Setting("GLIMM_SAVE_PATH");
    const int crashAt = std::stoi(ChildProcessTest::Setting("GLIMM_SAVE_CRASH_AT"));
    TuningControl tuning;
    ASSERT_TRUE(ParseLines(tuning, {"A 2"}));
    int calls = 0;
    // The hook runs before each file call, so crashAt 1 dies before the first one. _exit skips
    // destructors and the flushing of stdio buffers, so unwritten data is lost as in a real kill.
    // When crashAt exceeds the number of calls, Save completes and the child ends normally.
    Platform::SetFileCallHook([&calls, crashAt](const char*, const char*) {
        if (++calls == crashAt)
            _exit(9);
    });
    ASSERT_TRUE(tuning.Save(path));
});

TEST_F(TuningSave, ASaveThatDiesAtAnyStepLeavesTheOldOrTheNewFileUnderItsName)
{
    const std::string before = "Before 1\n";
    const std::string saved = "#A 2.0000000000\n";
    bool finished = false;
    // Moves the crash one file call further each round until a child gets through the whole save,
    // so new steps in Save are covered without a change here. The limit of 50 stops the loop if
    // that does not happen.
    for (int crashAt = 1; !finished && crashAt < 50; ++crashAt) {
        // A child that died may leave a temporary file or half-shifted backups, which must not
        // affect the next round.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        TestSupport::WriteFile(path, before);
        for (int n = 1; n <= 5; ++n)
            TestSupport::WriteFile(path + ".bak" + std::to_string(n), "backup " + std::to_string(n));
        PROCESS_INFORMATION child = ChildProcessTest::StartChild(
            "TuningSaveCrash", {{"GLIMM_SAVE_PATH", path}, {"GLIMM_SAVE_CRASH_AT", std::to_string(crashAt)}});
        const DWORD exitCode = ChildProcessTest::FinishChild(child);
        // 9 is the planned crash and 0 a finished save; any other code means the child failed in
        // another way.
        ASSERT_TRUE(exitCode == 0 || exitCode == 9) << exitCode;
        finished = exitCode == 0;
        // The name must exist at every crash point, so Save may not move the old file away before
        // the new one takes its place.
        ASSERT_TRUE(Exists("")) << "died before file call " << crashAt;
        const std::string text = Read();
        EXPECT_TRUE(text == before || text == saved) << "died before file call " << crashAt << ": " << text;
        if (finished) {
            EXPECT_EQ(text, saved);
            EXPECT_EQ(Read(".bak1"), before);
            EXPECT_EQ(Read(".bak5"), "backup 4");
        }
    }
    // Without this check the test would pass even if no child had ever finished its save.
    EXPECT_TRUE(finished);
}

} // namespace
