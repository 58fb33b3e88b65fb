/*
 * Runs small meta effect texts through the Lua composer and the header reader, and compares the
 * composed text, the reported variable names and the program log with what is expected. Compose
 * drives one CLuaMetaText in the order it needs: Lua state, text, parse, update. The Lua state is
 * the manager's and outlives each call, while the in-memory storage supplies the modules that
 * scripts require. Tests of the log note its length first and look only at what was added since.
 * The later tests feed text to Effect directly, first reading the header and then making the
 * effect.
 */
#include "EffectManagerTestStorage.h"

#include "Engine/Effects/MetaEffect.h"
#include "Engine/Utils/Log/LogPrintf.h"

using EffectsTest::EffectManagerTest;

namespace {

class MetaEffectTest : public EffectManagerTest {
protected:
    // Composes text in the manager's Lua state with the given variables.
    std::string Compose(const std::string& text, const MetaVariableSet& variables = {})
    {
        CLuaMetaText meta;
        meta.SetLuaState(&Manager().GetLuaState());
        meta.SetText(text.data(), text.size());
        meta.Parse();
        std::string composed;
        meta.Update(variables, newNames, composed);
        EXPECT_TRUE(meta.IsUpToDate());
        EXPECT_EQ(composed, meta.GetComposedText());
        return composed;
    }
    // Kept in the fixture so that a test can read, after Compose has returned, which names a
    // script asked for without being given them.
    std::set<std::string> newNames;
};

// How often text occurs in what the program log received since start.
size_t LogCount(size_t start, const std::string& text)
{
    // The start must be a log length taken earlier; a value past the end would make substr throw.
    const std::string log = GetProgramLog().GetText().substr(start);
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

TEST_F(MetaEffectTest, BlocksAreReplacedByWhatTheyPrint)
{
    // Printed arguments are joined without separator or line end, so print(1,2) gives "12". Line
    // ends come out as "\r\n", and one that already has this form is not doubled. An error ends
    // only its own block: what was printed before it stays, and the next block still runs. Blocks
    // of one text share their globals, as the case with x shows.
    const struct {
        const char* text;
        const char* composed;
    } cases[] = {
        {"a<lua>print('x')</lua>b<lua>print(1,2)</lua>", "axb12"},
        {"<lua>print('l1\\nl2\\r\\n')</lua>", "l1\r\nl2\r\n"},
        {"plain only", "plain only"},
        {"", ""},
        {"<lua>print('a') error('stop') print('b')</lua>|<lua>print('c')</lua>", "a|c"},
        {"<lua>this is not lua</lua>|<lua>print('later')</lua>", "|later"},
        {"<lua>print({})</lua>", ""},
        {"<lua>x = 1</lua><lua>print(tostring(x))</lua>", "1"},
        {"<lua>\nprint('multi')\n</lua>", "multi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compose(c.text), c.composed) << c.text;
}

TEST_F(MetaEffectTest, EveryRunStartsWithFreshGlobals)
{
    Compose("<lua>leftover = 'old'</lua>");
    // The Lua state is the same as in the call above, so only a reset of the globals between runs
    // makes this print "nil".
    EXPECT_EQ(Compose("<lua>print(tostring(leftover))</lua>"), "nil");
}

TEST_F(MetaEffectTest, VariablesReadAsSignedIntegersAndAbsentNamesAreReported)
{
    uint32_t allBits = 0xFFFFFFFFu;
    uint32_t four = 4;
    // All bits set reads as -1, then comes 4, and a name bound to a null pointer reads as 0, which
    // together print "-140". Unbound is still part of the set, so it is not reported. A name that
    // is missing from the set also reads as 0, but is added to newNames.
    const MetaVariableSet variables{{"SpecularPow", &allBits}, {"Four", &four}, {"Unbound", nullptr}};
    EXPECT_EQ(Compose("<lua>print(Variable.SpecularPow, Variable.Four, Variable.Unbound)</lua>", variables),
              "-140");
    EXPECT_TRUE(newNames.empty());
    EXPECT_EQ(Compose("<lua>print(Variable.SpecularPow)</lua>"), "0");
    EXPECT_EQ(newNames, std::set<std::string>{"SpecularPow"});
}

TEST_F(MetaEffectTest, UnsafeLibrariesAreAbsentAndHarmlessOnesStay)
{
    // A removed function is nil, so calling it raises a Lua error: "before" stays in the output
    // and "after" is never reached. The extra parentheses around load keep only its first result
    // and drop the error message that follows the nil.
    const struct {
        const char* code;
        const char* printed;
    } cases[] = {
        {"print(type(os.execute), type(os.remove), type(os.rename), type(os.exit))", "nilnilnilnil"},
        {"print(type(os.tmpname), type(os.getenv), type(os.setlocale))", "nilnilnil"},
        {"print(type(os.time), type(os.clock), type(os.date), type(os.difftime))",
         "functionfunctionfunctionfunction"},
        {"print(type(io), type(dofile), type(loadfile), type(package))", "nilnilnilnil"},
        {"print('before') os.execute('echo hacked') print('after')", "before"},
        {"print(string.format('%d', math.floor(2.5)), table.concat({'a','b'}))", "2ab"},
        // Source text still loads; precompiled chunks never do.
        {"print(loadstring('return 7')(), load('return 8')())", "78"},
        {"local f = function() return 1 end print(type(loadstring(string.dump(f))), "
         "type((load(string.dump(f)))))",
         "nilnil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compose(std::string("<lua>") + c.code + "</lua>"), c.printed) << c.code;
}

TEST_F(MetaEffectTest, RequireMatchesModuleNamesLiterallyAndOncePerRun)
{
    // The module counts its own loads in a global, so the second require in the same run must not
    // execute it again. Globals are fresh for each case, which is why the count does not carry
    // over.
    storage.Add("BumpVS.lua", "loads = (loads or 0) + 1 function BumpVS() return 'vs' end");
    const struct {
        const char* code;
        const char* printed;
    } cases[] = {
        {"require('Bump.*') print(type(BumpVS))", "nil"},
        {"require('bumpvs') print(BumpVS())", "vs"},
        {"require('BumpVS.lua') print(BumpVS())", "vs"},
        {"require('BumpVS') require('BumpVS') print(loads)", "1"},
        {"require() print('none')", "none"},
        {"require({}) print('unreached')", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compose(std::string("<lua>") + c.code + "</lua>"), c.printed) << c.code;
    // The name is escaped before the search: 'Bump.*' becomes a pattern for a file literally
    // called "Bump.*.lua", which does not match BumpVS.lua.
    EXPECT_EQ(storage.patterns.front(), "Bump\\.\\*\\.lua");
}

TEST_F(MetaEffectTest, ModuleThatFailsToLoadIsLoggedAndRequireGoesOn)
{
    storage.Add("Broken.lua", "this is not lua");
    // Both files answer to the module name. The first does not compile, so it is logged and the
    // search moves on to this one, which defines the function.
    storage.Add("Broken", "function Broken() return 'second' end");
    const size_t logStart = GetProgramLog().GetText().size();
    EXPECT_EQ(Compose("<lua>require('Broken') print(Broken())</lua>"), "second");
    EXPECT_EQ(LogCount(logStart, "Error LoadLuaLibraries in file 'Broken.lua' = 1 \n"), 1u);
    // The shorter text would also count an error about the second file, so a count of 1 shows that
    // only Broken.lua was reported.
    EXPECT_EQ(LogCount(logStart, "Error LoadLuaLibraries"), 1u);
}

TEST_F(MetaEffectTest, NativeExceptionBecomesALuaError)
{
    // The storage now throws a C++ exception inside require. It has to be turned into a Lua error,
    // so that pcall returns false with the exception's text, and an unprotected call ends only its
    // own block.
    storage.throwOnFind = true;
    EXPECT_EQ(Compose("<lua>local ok, message = pcall(require, 'BumpVS') print(tostring(ok), message)</lua>"),
              "falsestorage fault");
    EXPECT_EQ(Compose("<lua>print('a') require('BumpVS') print('b')</lua><lua>print('c')</lua>"), "ac");
}

TEST_F(MetaEffectTest, SetMetaTextReadsSingleLineHeaderBlocks)
{
    Effect effect;
    effect.SetName("Old");
    const std::string plain = "<Effect><Name>Plain</Name></Effect>";
    // Text without a Lua block is no meta effect: the call returns false and the earlier name
    // stays.
    EXPECT_FALSE(effect.SetMetaText(plain.data(), plain.size()));
    EXPECT_EQ(effect.GetName(), "Old");
    EXPECT_FALSE(effect.IsMeta());

    const std::string meta = "<Effect><Name>Meta</Name>\n<Condition><Texture Type='2D'>Diffuse</Texture>"
                             "<Texture>Bump</Texture></Condition>\n<lua>print('')</lua></Effect>";
    ASSERT_TRUE(effect.SetMetaText(meta.data(), meta.size()));
    EXPECT_TRUE(effect.IsMeta());
    EXPECT_EQ(effect.GetName(), "Meta");
    EXPECT_TRUE(effect.HasConditions({"Bump", "Diffuse"}));
    // The header gives the name and conditions before any script has run; techniques exist only
    // once the effect has been made.
    EXPECT_EQ(effect.GetTechniqueCount(), 0);

    Effect spread;
    // Condition opens and closes on different lines here, so its textures are not read, yet the
    // text is still accepted as a meta effect.
    const std::string multiLine =
        "<Name>N</Name><Condition>\n<Texture>Diffuse</Texture>\n</Condition><lua></lua>";
    ASSERT_TRUE(spread.SetMetaText(multiLine.data(), multiLine.size()));
    EXPECT_TRUE(spread.GetConditions().empty());
}

TEST_F(MetaEffectTest, SecondConditionAndUnknownBlockAreReportedOnce)
{
    const size_t logStart = GetProgramLog().GetText().size();
    Effect effect;
    const std::string text = "<Name>Twice</Name>\n<Condition><Texture>Diffuse</Texture></Condition>\n"
                             "<Condition><Texture>Bump</Texture></Condition>\n<Other>x</Other><lua></lua>";
    ASSERT_TRUE(effect.SetMetaText(text.data(), text.size()));
    EXPECT_EQ(LogCount(logStart, "Error: second Condition block in meta effect \n"), 1u);
    // Only the first block is read.
    ASSERT_EQ(effect.GetConditions().size(), 1u);
    EXPECT_TRUE(effect.HasConditions({"Diffuse"}));

    // Reading the header did not report Other by itself; the single message comes from this direct
    // request.
    effect.ReadMetaBlock("Other");
    EXPECT_EQ(LogCount(logStart, "Error: unknown block name 'Other' in meta effect \n"), 1u);
    // Name has no second-block check; a block that is absent reports nothing.
    effect.ReadMetaBlock("Missing");
    EXPECT_EQ(LogCount(logStart, "Error:"), 2u);
}

TEST_F(MetaEffectTest, MakeWithoutVariablesComposesAndLoadsOnce)
{
    Effect effect;
    // The script cannot run without a Lua state, so it must be set before the effect is made. The
    // name is itself printed by a script and is known only afterwards.
    effect.GetMetaText().SetLuaState(&Manager().GetLuaState());
    const std::string text = "<Effect><Name><lua>print('Made')</lua></Name></Effect>";
    ASSERT_TRUE(effect.SetMetaText(text.data(), text.size()));
    EXPECT_FALSE(effect.IsMade());
    MakeMetaEffectWithoutStaticVariables(&effect, nullptr);
    EXPECT_TRUE(effect.IsMade());
    EXPECT_EQ(effect.GetName(), "Made");
    EXPECT_TRUE(effect.GetMetaText().IsUpToDate());
    Effect copy = effect;
    EXPECT_EQ(copy.GetMetaText().GetComposedText(), effect.GetMetaText().GetComposedText());
    // A null effect is accepted and nothing is made.
    MakeMetaEffectWithoutStaticVariables(nullptr, nullptr);
}

} // namespace

TEST_F(MetaEffectTest, APrecompiledBlockIsRefusedAndLogged)
{
    // The block starts with the escape byte that marks a precompiled Lua chunk. It is refused on
    // loading, so it prints nothing and the failure goes to the log.
    const std::string bytecode = "\x1bLJ\x02\x00";
    const size_t logStart = GetProgramLog().GetText().size();
    EXPECT_EQ(Compose("<lua>" + bytecode + "</lua>"), "");
    EXPECT_NE(GetProgramLog().GetText().find("Error CLuaMetaText::Update in block", logStart),
              std::string::npos);
}
