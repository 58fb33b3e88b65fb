// The effect manager lists every embedded description with the name and required maps
// of its header, so that materials find them by name pattern and map set.
#include "BuiltInEffectTestSupport.h"

#include <algorithm>

namespace {

using BuiltInEffectsTest::BuiltInEffects;
using BuiltInEffectsTest::BuiltInEffectTest;
using BuiltInEffectsTest::LoadedEffect;

TEST_F(BuiltInEffectTest, EveryBuiltInIsListedUnderItsNameAndMaps)
{
    for (const auto& row : BuiltInEffects()) {
        SCOPED_TRACE(row.resource);
        Effect* effect = FindListed(row.name, row.maps);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetSourceFile(), row.resource);
        // A meta effect keeps the header it read from the raw text until composed;
        // a plain one has the name and maps its loader read.
        EXPECT_EQ(effect->GetName(), row.name);
        std::vector<std::string> maps;
        effect->GetConditionNames(maps);
        EXPECT_EQ(maps, row.maps);
    }
}

TEST_F(BuiltInEffectTest, MapSetsSelectOnlyTheExactBuiltIn)
{
    // One map more or fewer than a built-in requires finds nothing under its name.
    for (const auto& row : BuiltInEffects()) {
        SCOPED_TRACE(row.resource);
        std::vector<std::string> more = row.maps;
        more.push_back("Diffuse3");
        EXPECT_EQ(FindListed(row.name, more), nullptr);
        if (!row.maps.empty()) {
            std::vector<std::string> fewer(row.maps.begin(), row.maps.end() - 1);
            EXPECT_EQ(FindListed(row.name, fewer), nullptr);
        }
    }
}

TEST_F(BuiltInEffectTest, TheDefaultPatternFindsTheBasicEffectsByMapsAlone)
{
    // A material's default pattern; the map set alone decides among the basic effects.
    const struct {
        std::vector<std::string> maps;
        const char* name;
    } cases[] = {
        {{"Diffuse"}, "BasicDiffuse"},
        {{}, "BasicEmpty"},
        {{"Alpha", "Diffuse"}, "BasicDiffuseAlpha"},
        {{"Light", "Diffuse"}, "BasicDiffuseLight"},
        {{"Environment"}, "BasicEnvironment"},
        {{"Projection"}, "BasicProjection"},
        {{"Diffuse", "Environment", "EnvironmentAlpha"}, "BasicDiffuseEnvironmentAlpha"},
    };
    for (const auto& c : cases) {
        Effect* effect = FindListed("Basic.*", c.maps);
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->GetName(), c.name);
    }
}

TEST_F(BuiltInEffectTest, TheWaterDepthEffectIsTheBuiltInOne)
{
    Effect* effect = Manager().GetWaterDepthEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetSourceFile(), "WATERDEPTH.XML");
}

TEST_F(BuiltInEffectTest, EveryBuiltInIsAsciiWithADeclaredEncoding)
{
    for (const auto& row : BuiltInEffects()) {
        SCOPED_TRACE(row.resource);
        const std::string text = ReadStorageFile(row.resource);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }));
        const bool utf8 = text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0) == 0;
        const bool cyrillic = text.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", 0) == 0;
        EXPECT_TRUE(utf8 || cyrillic);
    }
}

// The meta tests compose through this helper as a material would; it must keep the
// raw header, rerun the blocks until they read no new name and load the result.
TEST_F(BuiltInEffectTest, ComposingReadsTheHeaderFirstAndRerunsUntilEveryNameIsKnown)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Effect>\n"
        "  <Name>Composed</Name>\n  <Condition><Texture>Diffuse</Texture></Condition>\n"
        "  <Technique><Name><lua>print('T' .. Variable.Known .. Variable.Unknown)</lua></Name>"
        "<Pass><Stage><Texture Value='Variable:Diffuse'/></Stage></Pass></Technique>\n</Effect>\n";
    const LoadedEffect loaded = LoadText("composed.xml", text, {{"Known", 7}});
    EXPECT_TRUE(loaded.meta);
    EXPECT_EQ(loaded.headerName, "Composed");
    EXPECT_EQ(loaded.headerMaps, std::vector<std::string>{"Diffuse"});
    EXPECT_EQ(loaded.unboundNames, std::set<std::string>{"Unknown"});
    EXPECT_TRUE(loaded.messages.empty()) << BuiltInEffectsTest::JoinMessages(loaded.messages);
    EXPECT_EQ(BuiltInEffectsTest::TechniqueNames(loaded.effect), std::vector<std::string>{"T70"});
    EXPECT_EQ(loaded.effect.GetName(), "Composed");
    EXPECT_TRUE(loaded.effect.IsMade());
}

} // namespace
