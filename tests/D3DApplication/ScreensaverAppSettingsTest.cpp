// The shell's settings: base defaults under the stored values, the maker's
// language setting and the translation of the shell's texts.
#include "ShellTestSupport.h"

#include "Platform/ChildProcessHelper.h"

#include "Engine/Utils/Localization/Localization.h"

namespace {

using ShellTest::ShellFixture;

// Adds nothing to ShellFixture except a suite name for the settings tests.
class ScreensaverSettingsTest : public ShellFixture {};

TEST_F(ScreensaverSettingsTest, WithoutASettingsKeyEveryEntryKeepsItsBaseDefault)
{
    // No setting is stored before this call, so what ReadSettings finds here are the base defaults
    // alone.
    auto& shell = NewShell();
    D3DAppTest::LogWatch log;
    // A missing key is no failure: the call still returns 0, and only the log tells of it through
    // the warning checked below.
    EXPECT_EQ(shell.ReadSettings(), 0);
    const struct {
        const char* name;
        int value;
    } defaults[] = {
        {"EnableMultiMonitorMode", 1},  {"ShowBlackScreens", 1},       {"ShowFPS", 0},
        {"GammaControl", 50},           {"DisableOnMouseActivate", 1}, {"SoundsVolumePercentage", 100},
        {"MusicVolumePercentage", 100}, {"DisableSound", 0},           {"DisableMusic", 0},
        {"MonitorAspectRatio", 4},      {"WidescreenMode", 0},         {"HighQualityTextures", 1}};
    for (const auto& entry : defaults) {
        // The kind is asserted before the value, so an absent entry or one of another kind ends
        // the test here instead of being compared as a number.
        ASSERT_TRUE(shell.m_Settings.Has(entry.name, NodeValue::KIND_INT)) << entry.name;
        EXPECT_EQ(shell.m_Settings.Get(entry.name).GetInt(), entry.value) << entry.name;
    }
    EXPECT_EQ(log.NewText().find("Reading m_Settings\n") != std::string::npos, true);
    EXPECT_NE(log.NewText().find("Warning: Can't load m_Settings!\n"), std::string::npos);
}

TEST_F(ScreensaverSettingsTest, StoredValuesReplaceDefaultsAndAStringReadsAsZero)
{
    // A stored value carries its type in front: "2: 70" reads as the integer 70. "3: 16:9" is a
    // string, so GetInt gives 0 for it, neither 16 nor the default 4.
    SetSetting("GammaControl", "2: 70");
    SetSetting("MonitorAspectRatio", "3: 16:9");
    auto& shell = NewShell();
    D3DAppTest::LogWatch log;
    shell.ReadSettings();
    EXPECT_EQ(shell.m_Settings.Get("GammaControl").GetInt(), 70);
    EXPECT_EQ(shell.m_Settings.Get("MonitorAspectRatio").GetInt(), 0);
    EXPECT_EQ(shell.m_Settings.Get("ShowBlackScreens").GetInt(), 1) << "not stored: the default stays";
    EXPECT_EQ(log.NewText().find("Warning"), std::string::npos);
}

TEST_F(ScreensaverSettingsTest, TheLanguageIsTheStoredTagOnlyInItsFullForm)
{
    // The first three rows are accepted. The others fall back to "en": "de" lacks the type prefix,
    // "it" is no language the shell takes, and "de " has a blank at its end.
    const struct {
        const char* stored;
        const char* language;
    } cases[] = {{"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"},
                 {"de", "en"},    {"3: it", "en"}, {"3: de ", "en"}};
    auto& shell = NewShell();
    // Has to come before the loop, which leaves a stored value behind.
    EXPECT_EQ(shell.GetLanguage(), "en") << "no value";
    for (const auto& c : cases) {
        SetSetting("Language", c.stored);
        EXPECT_EQ(shell.GetLanguage(), c.language) << c.stored;
    }
}

// Localize fixes the language once per process, so it runs in a child of its own.
const TestSupport::ChildProcessBody kLocalizeChild("LocalizeInGerman", [] {
    CLocalization::GetInstance().Init(std::string(), CLocalization::kRendererResourceId);
    ShellTest::TestShell shell;
    const std::string first = shell.Localize("- Help");
    // The stored language changes between the two calls. If Localize read it again, the second
    // text would be French and the child would exit with 1.
    WriteRegistryString(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, "Language", "3: fr", true);
    const std::string second = shell.Localize("- Show FPS");
    // The exit code is all the parent gets to see: 0 only when both texts are German. ExitProcess
    // ends the child here, so the destructor of the local shell does not run.
    ExitProcess(first == "- Hilfe" && second == "- FPS anzeigen" ? 0 : 1);
});

TEST_F(ScreensaverSettingsTest, LocalizeAnswersInTheLanguageStoredAtItsFirstCall)
{
    // Stored before the child starts, because the child reads the language from the registry at
    // its first Localize call.
    SetSetting("Language", "3: de");
    PROCESS_INFORMATION child = ChildProcessTest::StartChild("LocalizeInGerman");
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
}

} // namespace
