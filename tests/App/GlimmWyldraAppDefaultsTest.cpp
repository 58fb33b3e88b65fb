// The scene application's settings defaults: quality and full-screen mode by the
// adapter's maker, pixel-shader version and memory; the sound levels; and the stored
// settings read over them.
#include "App/GlimmWyldraApp.h"
#include "D3DApplication/ShellTestSupport.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Registry/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks how the application chooses graphics quality, screen mode and sound levels from the
// adapter, and that values stored in the registry win over that choice. The first fixture writes
// the adapter's facts straight into an application object and calls SetDefaultSettings or
// ReadSettings, so these tests need no device. The last test goes through the real start-up
// instead, with a subclass that records the quality after each settings read and then makes the
// start-up fail. It shows why the settings are read twice: at the first read the adapter is still
// unknown.
constexpr DWORD kMiB = 1024 * 1024;
constexpr DWORD kNvidia = 0x10DE;
constexpr DWORD kAti = 0x1002;
// Any number other than the two above would do: the table uses it for adapters that have to
// qualify by their shader version alone.
constexpr DWORD kOtherVendor = 0x8086;

// The order of the fields matters, as the tables fill them by position. The memory is a 32-bit
// count of bytes, so 512 MiB fits but 4 GiB would wrap to 0.
struct Adapter {
    DWORD vendorId;
    DWORD shaderMajor;
    DWORD shaderMinor;
    DWORD memoryBytes;
};

class GlimmWyldraAppDefaultsTest : public ::testing::Test {
protected:
    // Goes by the names that Store noted, so a test that stores nothing leaves the registry alone.
    // The values are deleted before their key, and the application must still exist because it
    // supplies the key's path.
    void TearDown() override
    {
        for (const std::string& name : m_StoredNames)
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, app->SettingsKey().c_str(), name.c_str(), true);
        if (!m_StoredNames.empty())
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, app->SettingsKey().c_str());
    }

    // The facts as the start-up leaves them: the memory query's answer, the caps of
    // the first device and the first adapter's identifier.
    void UseAdapter(const Adapter& adapter)
    {
        app->m_nVideoMemory = adapter.memoryBytes;
        // Marks the memory as already queried, so that the size set above is the one the defaults
        // use.
        app->m_bVideoMemoryAsked = true;
        app->m_d3dCaps.PixelShaderVersion = D3DPS_VERSION(adapter.shaderMajor, adapter.shaderMinor);
        app->m_Adapters[0].d3dAdapterIdentifier.VendorId = adapter.vendorId;
    }

    int Setting(const char* name) const
    {
        // A plain expectation, because the fatal assertions of the test library can only be used
        // in functions that return void.
        EXPECT_TRUE(app->m_Settings.Has(name, NodeValue::KIND_INT)) << name;
        return app->m_Settings.Get(name).GetInt();
    }

    void Store(const std::string& name, const std::string& text)
    {
        // Noted before the write, so that TearDown also covers a write that fails. The assertion
        // below leaves only this helper, not the calling test.
        m_StoredNames.push_back(name);
        ASSERT_EQ(
            WriteRegistryString(HKEY_LOCAL_MACHINE, app->SettingsKey().c_str(), name.c_str(), text, true),
            S_OK);
    }

    // Large: on the heap.
    std::unique_ptr<CGlimmWyldraApp> app = std::make_unique<CGlimmWyldraApp>("");

private:
    std::vector<std::string> m_StoredNames;
};

TEST_F(GlimmWyldraAppDefaultsTest, QualityAndModeFollowTheAdapter)
{
    // In the rows that get 1024 by 768, memory above 256 MiB gives quality 4, above 128 gives 3,
    // above 64 gives 2, and the rest 1. Whole MiB count: one byte less than 257 MiB is still 256
    // and gives 3. The desktop resolution goes with qualities 3 and 4. Formats 22 and 23 are
    // Direct3D's 32-bit and 16-bit modes, the latter for the 12 MiB rows.
    const struct {
        const char* adapter;
        Adapter facts;
        int quality;
        int desktopResolution;
        int width;
        int height;
        int format;
    } cases[] = {
        {"nvidia ps 2.0, 512 MiB", {kNvidia, 2, 0, 512 * kMiB}, 4, 1, 1024, 768, 22},
        {"other ps 2.0, 512 MiB: no ladder", {kOtherVendor, 2, 0, 512 * kMiB}, 1, 0, 800, 600, 22},
        {"other ps 3.0, 96 MiB", {kOtherVendor, 3, 0, 96 * kMiB}, 2, 0, 1024, 768, 22},
        {"ati ps 1.4, 257 MiB", {kAti, 1, 4, 257 * kMiB}, 4, 1, 1024, 768, 22},
        {"capable, 256 MiB", {kNvidia, 2, 0, 256 * kMiB}, 3, 1, 1024, 768, 22},
        {"capable, 256 MiB and a fraction", {kNvidia, 2, 0, 257 * kMiB - 1}, 3, 1, 1024, 768, 22},
        {"capable, 129 MiB", {kAti, 2, 0, 129 * kMiB}, 3, 1, 1024, 768, 22},
        {"capable, 128 MiB", {kAti, 2, 0, 128 * kMiB}, 2, 0, 1024, 768, 22},
        {"capable, 65 MiB", {kOtherVendor, 3, 0, 65 * kMiB}, 2, 0, 1024, 768, 22},
        {"capable, 64 MiB", {kOtherVendor, 3, 0, 64 * kMiB}, 1, 0, 1024, 768, 22},
        {"capable, 16 MiB", {kNvidia, 2, 0, 16 * kMiB}, 1, 0, 1024, 768, 22},
        {"capable, 12 MiB: 16-bit mode", {kNvidia, 2, 0, 12 * kMiB}, 1, 0, 1024, 768, 23},
        {"nvidia ps 1.3: not capable", {kNvidia, 1, 3, 512 * kMiB}, 0, 0, 800, 600, 22},
        {"other ps 1.4, 65 MiB", {kOtherVendor, 1, 4, 65 * kMiB}, 1, 0, 800, 600, 22},
        {"other ps 1.4, 64 MiB", {kOtherVendor, 1, 4, 64 * kMiB}, 0, 0, 800, 600, 22},
        {"other, 12 MiB: 16-bit mode", {kOtherVendor, 1, 1, 12 * kMiB}, 0, 0, 800, 600, 23},
        {"not enumerated yet: vendor and caps 0", {0, 0, 0, 512 * kMiB}, 0, 0, 800, 600, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter);
        // A new application for each row, so that no setting or adapter fact of the row before can
        // show through.
        app = std::make_unique<CGlimmWyldraApp>("");
        UseAdapter(c.facts);
        app->SetDefaultSettings();
        EXPECT_EQ(Setting("GraphicsQuality"), c.quality);
        EXPECT_EQ(Setting("UseDesktopRes"), c.desktopResolution);
        EXPECT_EQ(Setting("ModeWidth"), c.width);
        EXPECT_EQ(Setting("ModeHeight"), c.height);
        EXPECT_EQ(Setting("ModeFormat"), c.format);
        // Always, over the shell's 100.
        EXPECT_EQ(Setting("MusicVolumePercentage"), 50);
        EXPECT_EQ(Setting("SoundsVolumePercentage"), 60);
        // The shell's own defaults are still there.
        EXPECT_EQ(Setting("ShowBlackScreens"), 1);
        EXPECT_EQ(Setting("GammaControl"), 50);
        EXPECT_EQ(Setting("DisableSound"), 0);
        EXPECT_EQ(Setting("HighQualityTextures"), 1);
    }
}

TEST_F(GlimmWyldraAppDefaultsTest, StoredValuesWinOverTheDetectedDefaults)
{
    UseAdapter({kNvidia, 2, 0, 512 * kMiB});
    // The text has a number in front of the value: "2: 80" is read back as the integer 80.
    Store("GraphicsQuality", "2: 2");
    Store("MusicVolumePercentage", "2: 80");
    // The log may already hold lines from earlier tests, so the search starts at its present end.
    const size_t logStart = GetProgramLog().GetText().size();
    EXPECT_EQ(app->ReadSettings(), 0);
    // The detected 4 is logged although the stored 2 wins. The line break in the searched text
    // keeps a longer number that begins with 4 from matching.
    EXPECT_NE(GetProgramLog().GetText().find("Autodetected graphics quality: 4\n", logStart),
              std::string::npos)
        << "the log names the detected quality";
    EXPECT_EQ(Setting("GraphicsQuality"), 2);
    EXPECT_EQ(Setting("MusicVolumePercentage"), 80);
    EXPECT_EQ(Setting("UseDesktopRes"), 1) << "not stored: the default stays";
    EXPECT_EQ(Setting("SoundsVolumePercentage"), 60);

    // A second read (the start-up reads again after the adapters are enumerated)
    // still ends with the stored values.
    app->ReadSettings();
    // The second read sets the detected defaults again, and without reading the stored values
    // after them the quality would be back at 4.
    EXPECT_EQ(Setting("GraphicsQuality"), 2);
    EXPECT_EQ(Setting("MusicVolumePercentage"), 80);
}

// The start-up up to the second settings read, which comes after the adapters are
// enumerated and the adapter memory is queried; then it stops.
class StopAfterVideoSettings : public CGlimmWyldraApp {
public:
    int ReadSettings() override
    {
        // The base class's read still gets its defaults from the adapter rules, which is why the
        // recorded qualities can differ between the two reads.
        CScreensaverApp::ReadSettings();
        detectedQualities.push_back(m_Settings.Get("GraphicsQuality").GetInt());
        return 0;
    }
    HRESULT ConfigureBeforeDevice() override
    {
        // This call makes the second read. The failure returned after it ends Create with a
        // negative result before a device is made.
        PrepareVideoSettings();
        return E_FAIL;
    }

    std::vector<int> detectedQualities;
};

class DefaultsAtStartUpTest : public D3DAppTest::StartupFixture {
protected:
    void TearDown() override
    {
        // The shell's objects are closed while the application still exists. If a test stopped
        // before handing one over, the cast of a null pointer gives null and this is skipped.
        if (auto* shell = dynamic_cast<CScreensaverApp*>(app.get()))
            ShellTest::CloseShellObjects(*shell);
        StartupFixture::TearDown();
    }
};

TEST_F(DefaultsAtStartUpTest, TheSecondReadSeesTheEnumeratedAdapter)
{
    // The adapter is described before Create runs, because the enumeration takes its facts from
    // this configuration.
    Platform::ReferenceAdapterConfig& adapter = Config().adapters.at(0);
    adapter.identifier.VendorId = kNvidia;
    adapter.caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
    adapter.videoMemory = 512ull * kMiB;
    auto created = std::make_unique<StopAfterVideoSettings>();
    // Taken before the pointer moves into the fixture. The move leaves the object where it is, so
    // the reference stays valid.
    StopAfterVideoSettings& started = *created;
    app = std::move(created);

    EXPECT_LT(started.Create(nullptr), 0);
    // Before the enumeration vendor and caps read 0: an unknown adapter, quality 0.
    EXPECT_EQ(started.detectedQualities, (std::vector<int>{0, 4}));
    EXPECT_EQ(started.m_Settings.Get("UseDesktopRes").GetInt(), 1);
    EXPECT_EQ(started.m_Settings.Get("ModeWidth").GetInt(), 1024);
}

} // namespace
