/*
 * Exercises how the effect manager chooses an effect by maps and name pattern, loads it, caches
 * composed effects and reloads changed files. Descriptions are put into an in-memory storage
 * first, and the manager is then asked for effects, whose source file tells which description won.
 * The map comparison is tested directly on file entries, without the manager. The reload test
 * needs a real working folder as well, because changes are noticed by the modification time of a
 * disk file.
 */
#include "EffectManagerTestStorage.h"
#include "Effects/EffectFileInfo.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "support/TestSandbox.h"

#include <chrono>
#include <filesystem>
#include <fstream>

using EffectsTest::EffectManagerTest;

namespace {

// "Basic.*" fits both a.xml and c.xml, and the earlier one in the listing wins. Once the set name
// is S, the pattern with "S\." in front is preferred, so b.xml wins although it is listed after
// a.xml.
TEST_F(EffectManagerTest, SetNamePrefixBeatsGeneralNameAndListingOrderDecidesAmongEquals)
{
    storage.Add("a.xml", Header("BasicDiffuse", {"Diffuse"}));
    storage.Add("b.xml", Header("S.BasicDiffuse", {"Diffuse"}));
    storage.Add("c.xml", Header("BasicDiffuse2", {"Diffuse"}));
    Effect* general = Manager().FindEffect({"Diffuse"}, "Basic.*");
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->GetSourceFile(), "a.xml");
    Manager().SetMaterialSetName("S");
    Effect* prefixed = Manager().FindEffect({"Diffuse"}, "Basic.*");
    ASSERT_NE(prefixed, nullptr);
    EXPECT_EQ(prefixed->GetSourceFile(), "b.xml");
    EXPECT_EQ(Manager().FindEffect({"Diffuse"}, "Nothing"), nullptr);
    // The listing asked for every description by whole-name pattern.
    EXPECT_EQ(storage.patterns.front(), ".*\\.xml");
}

// "Tree[" and "Set(" are broken regular expressions because of their unclosed brackets. The calls
// are repeated to show that a bad pattern is reported once and not on each lookup.
TEST_F(EffectManagerTest, MalformedPatternOrSetNameMatchesNothingAndIsLoggedOnce)
{
    storage.Add("a.xml", Header("BasicDiffuse", {"Diffuse"}));
    // The log may already hold earlier text, so only what is added from here on is searched.
    const size_t logStart = GetProgramLog().GetText().size();
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(Manager().FindEffect({"Diffuse"}, "Tree["), nullptr);
    // A set name that spoils the prefixed pattern leaves the general one.
    Manager().SetMaterialSetName("Set(");
    for (int call = 0; call < 3; ++call) {
        Effect* effect = Manager().FindEffect({"Diffuse"}, "Basic.*");
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetSourceFile(), "a.xml");
    }
    const std::string log = GetProgramLog().GetText().substr(logStart);
    // The second pattern is the joined one: set name, escaped dot, then the pattern asked for. The
    // set name goes in unescaped, which is why its parenthesis can spoil the whole expression.
    for (const char* pattern : {"\"Tree[\"", "\"Set(\\.Basic.*\""}) {
        const std::string message = std::string("EffectManager: invalid effect name pattern ") + pattern;
        const size_t first = log.find(message);
        ASSERT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(message, first + 1), std::string::npos) << pattern;
    }
}

// Order is free, but letter case and repeats count. The second case needs Diffuse twice and is
// asked for it once, which a comparison of plain sets would wrongly accept.
TEST_F(EffectManagerTest, MapListMustNameExactlyTheRequiredMaps)
{
    struct Case {
        std::vector<std::string> required;
        std::vector<std::string> asked;
        bool fits;
    };
    const Case cases[] = {
        {{"Bump", "Diffuse"}, {"Diffuse", "Bump"}, true},
        {{"Bump", "Diffuse", "Diffuse"}, {"Diffuse", "Bump"}, false},
        {{"Bump", "Diffuse"}, {"Diffuse"}, false},
        {{"Bump"}, {"bump"}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        EffectsTest::MemoryStorage local;
        local.Add("x.xml", Header("E", c.required));
        EffectFileInfo entry(&local, "x.xml", nullptr);
        // The required maps come from the description's header, so it has to be read before
        // HasMaps is asked.
        entry.ReadHeader();
        EXPECT_EQ(entry.HasMaps(c.asked), c.fits) << c.asked.size();
    }
}

TEST_F(EffectManagerTest, WaterDepthPrefersSetNameThenPlainName)
{
    storage.Add("w.xml", Header("WaterDepth", {}));
    storage.Add("sw.xml", Header("S.WaterDepth", {}));
    ASSERT_NE(Manager().GetWaterDepthEffect(), nullptr);
    EXPECT_EQ(Manager().GetWaterDepthEffect()->GetSourceFile(), "w.xml");
    Manager().SetMaterialSetName("S");
    // The same question gets a new answer after the set name changes, so an effect found earlier
    // must not be kept as the fixed result.
    EXPECT_EQ(Manager().GetWaterDepthEffect()->GetSourceFile(), "sw.xml");
}

// A missing file still yields an effect, just one without techniques, so callers cannot detect the
// failure by testing for null. A lua element in the description makes the effect a meta effect.
TEST_F(EffectManagerTest, LoadEffectGivesEmptyEffectForMissingFileAndMetaEffectForLuaText)
{
    storage.Add("meta.xml", "<Effect><Name>M</Name><lua>print('')</lua></Effect>");
    const auto missing = Manager().LoadEffect("none.xml");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetTechniqueCount(), 0);
    const auto meta = Manager().LoadEffect("meta.xml");
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->IsMeta());
    EXPECT_EQ(meta->GetName(), "M");
    // The meta text runs on the manager's own Lua state, not on a private one.
    EXPECT_EQ(meta->GetMetaText().GetLuaState(), &Manager().GetLuaState());
}

TEST_F(EffectManagerTest, CompiledCacheKeysBySourceAndEveryValue)
{
    Effect effect;
    effect.SetName("Composed");
    Manager().AddCompiledMetaEffect("m.xml", {{"A", 1}, {"B", 2}}, effect);
    Effect* cached = Manager().FindCompiledMetaEffect("m.xml", {{"A", 1}, {"B", 2}});
    ASSERT_NE(cached, nullptr);
    // The cache hands out an object of its own, not the one passed in.
    EXPECT_NE(cached, &effect);
    EXPECT_EQ(cached->GetName(), "Composed");
    EXPECT_EQ(Manager().FindCompiledMetaEffect("m.xml", {{"A", 1}}), nullptr);
    EXPECT_EQ(Manager().FindCompiledMetaEffect("m.xml", {{"A", 1}, {"B", 3}}), nullptr);
    EXPECT_EQ(Manager().FindCompiledMetaEffect("n.xml", {{"A", 1}, {"B", 2}}), nullptr);
    // A list that is the beginning of a longer one sorts before it. B is 0 here to show that a
    // value left out is not the same as a value of zero.
    EXPECT_TRUE(CompiledMetaEffectKey({"m", {{"A", 1}}}) <
                CompiledMetaEffectKey({"m", {{"A", 1}, {"B", 0}}}));
}

// The tests never register an observer explicitly; constructing one is enough to be notified.
class CountingObserver : public EffectUpdateObserver {
public:
    void OnEffectUpdated(const std::shared_ptr<Effect>& effect) override
    {
        ++calls;
        last = effect;
    }
    int calls = 0;
    std::shared_ptr<Effect> last;
};

TEST_F(EffectManagerTest, ReloadOfChangedDiskFileNotifiesEveryObserverOnceAndEmptiesCache)
{
    TestSupport::TempDir folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    // This file only supplies a modification time. Its content is no description; the text of the
    // effect comes from the storage entry of the same name.
    std::ofstream("disk.xml") << "x";
    storage.Add("disk.xml", Header("OnDisk", {}));
    storage.Add("resource.xml", Header("InResources", {}));
    Manager().AddCompiledMetaEffect("m.xml", {}, Effect());
    // The lookup makes the manager list its files before the time is changed below.
    ASSERT_NE(Manager().FindEffect({}, "OnDisk"), nullptr);
    CountingObserver first;
    CountingObserver second;

    Manager().UpdateEffectFiles();
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(Manager().GetCompiledMetaEffectCount(), 1u);

    // Moving the time forward by five seconds marks the file as changed without waiting for the
    // clock. resource.xml has no disk file and stays unchanged, hence one call per observer.
    std::filesystem::last_write_time("disk.xml",
                                     std::filesystem::last_write_time("disk.xml") + std::chrono::seconds(5));
    Manager().UpdateEffectFiles();
    std::filesystem::current_path(previous);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    ASSERT_TRUE(first.last);
    EXPECT_EQ(first.last->GetSourceFile(), "disk.xml");
    // The whole cache is emptied, although its entry was made from m.xml and not from the changed
    // file.
    EXPECT_EQ(Manager().GetCompiledMetaEffectCount(), 0u);
}

TEST_F(EffectManagerTest, ObserverOutlivingTheManagerDoesNotCreateANewOne)
{
    auto observer = std::make_unique<CountingObserver>();
    ASSERT_NE(EffectManager::PeekInstance(), nullptr);
    EffectManager::DestroyInstance();
    // Destroying an observer after the manager must not bring a manager back to life, which
    // PeekInstance can check because it does not create one itself.
    observer.reset();
    EXPECT_EQ(EffectManager::PeekInstance(), nullptr);
}

} // namespace
