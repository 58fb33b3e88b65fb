// The dialog's settings store: its own defaults from the adapter, the video memory
// of the stored monitor's adapter, stored values over the defaults, and the whole
// tree written back, with the box a refused write shows.
#include "SettingsDlgTestSupport.h"

#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/WindowClass.h"

namespace {

using SettingsTest::SettingsDlgFixture;

constexpr DWORD kNvidia = 0x10DE;
constexpr DWORD kAti = 0x1002;
constexpr DWORD kOtherVendor = 0x8086;
constexpr ULONGLONG kMiB = 1024 * 1024;

// One row's hardware. The memory is in MiB and becomes bytes in UseAdapter.
struct AdapterDesc {
    DWORD vendor;
    DWORD shaderMajor;
    DWORD shaderMinor;
    ULONGLONG memoryMiB;
    DWORD maxTextureWidth;
};

// The settings that depend on the adapter, gathered in one value so that a table row can be
// compared in a single check.
struct DisplayDefaults {
    int quality;
    int desktop;
    int width;
    int height;
    int format;
};

class SettingsStoreTest : public SettingsDlgFixture {
protected:
    // Starts from the default single adapter and changes only what a row varies. It has to run
    // before LoadSettings or GetVideoMemory, which measure the machine as it is configured at that
    // moment.
    static void UseAdapter(const AdapterDesc& desc)
    {
        Platform::ReferenceDeviceConfig config = Adapters(1);
        Platform::ReferenceAdapterConfig& adapter = config.adapters[0];
        adapter.identifier.VendorId = desc.vendor;
        adapter.caps.PixelShaderVersion = D3DPS_VERSION(desc.shaderMajor, desc.shaderMinor);
        adapter.caps.MaxTextureWidth = desc.maxTextureWidth;
        adapter.videoMemory = desc.memoryMiB * kMiB;
        Platform::SetReferenceDeviceConfig(config);
    }

    // Two adapters of 128 and 512 MiB that WMI tells apart.
    static void UseTwoAdapters()
    {
        Platform::ReferenceDeviceConfig config = Adapters(2);
        config.adapters[0].videoMemory = 128 * kMiB;
        config.adapters[1].videoMemory = 512 * kMiB;
        // Both adapters start out with the same identifier, so the second needs a device id of its
        // own to be matched to its own memory.
        config.adapters[1].identifier.DeviceId = 0x1051;
        Platform::SetReferenceDeviceConfig(config);
    }

    // Reads the dialog's tree, not the registry, so it is meaningful only after LoadSettings.
    DisplayDefaults Defaults()
    {
        Node& settings = m_Dialog->m_Settings;
        return {settings.Get("GraphicsQuality").GetInt(), settings.Get("UseDesktopRes").GetInt(),
                settings.Get("ModeWidth").GetInt(), settings.Get("ModeHeight").GetInt(),
                settings.Get("ModeFormat").GetInt()};
    }
};

// EXPECT_EQ needs this comparison, and it uses PrintTo below to show readable values when a row
// fails. Both stand in the namespace of the type so that the lookup by argument finds them.
bool operator==(const DisplayDefaults& a, const DisplayDefaults& b)
{
    return a.quality == b.quality && a.desktop == b.desktop && a.width == b.width && a.height == b.height &&
           a.format == b.format;
}

void PrintTo(const DisplayDefaults& d, std::ostream* out)
{
    *out << "quality " << d.quality << ", desktop " << d.desktop << ", " << d.width << "x" << d.height
         << ", format " << d.format;
}

TEST_F(SettingsStoreTest, HardwareDefaultsFollowTheAdapter)
{
    struct Case {
        AdapterDesc adapter;
        DisplayDefaults expected;
    };
    // Neighbouring rows differ in little, to pin the limits. With NVIDIA and shader 2.0, 257 MiB
    // gives quality 4 and 256 MiB gives 3, so the top level starts above 256. At 128 MiB the
    // quality drops to 2 and the desktop resolution is no longer used. The 15 MiB rows change the
    // format from 22 to 23. Shader 1.4 holds even a 512 MiB card at quality 1 and 800x600. With
    // 128 MiB and shader 2.0 the other vendor gets 1 where NVIDIA gets 2.
    const Case cases[] = {
        {{kNvidia, 2, 0, 512, 8192}, {4, 1, 1024, 768, 22}},
        {{kAti, 2, 0, 512, 4096}, {3, 1, 1024, 768, 22}},
        {{kNvidia, 2, 0, 257, 8192}, {4, 1, 1024, 768, 22}},
        {{kNvidia, 2, 0, 256, 8192}, {3, 1, 1024, 768, 22}},
        {{kNvidia, 2, 0, 128, 8192}, {2, 0, 1024, 768, 22}},
        {{kNvidia, 2, 0, 64, 8192}, {1, 0, 1024, 768, 22}},
        {{kNvidia, 2, 0, 15, 8192}, {1, 0, 1024, 768, 23}},
        {{kNvidia, 1, 4, 512, 8192}, {1, 0, 800, 600, 22}},
        {{kOtherVendor, 2, 0, 128, 8192}, {1, 0, 800, 600, 22}},
        {{kOtherVendor, 2, 0, 64, 8192}, {0, 0, 800, 600, 22}},
        {{kOtherVendor, 1, 3, 128, 8192}, {0, 0, 800, 600, 22}},
        {{kOtherVendor, 2, 0, 15, 8192}, {0, 0, 800, 600, 23}},
        {{kOtherVendor, 3, 0, 512, 8192}, {4, 1, 1024, 768, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vendor " << c.adapter.vendor << ", ps " << c.adapter.shaderMajor
                                        << "." << c.adapter.shaderMinor << ", " << c.adapter.memoryMiB
                                        << " MiB, width " << c.adapter.maxTextureWidth);
        UseAdapter(c.adapter);
        // A new dialog for each row keeps the values loaded for the previous row out of this one.
        m_Dialog = std::make_unique<CSettingsDlg>();
        EXPECT_EQ(m_Dialog->LoadSettings(), 0);
        EXPECT_EQ(Defaults(), c.expected);
    }
}

TEST_F(SettingsStoreTest, FixedDefaultsAreTheSettingsProgramsOwn)
{
    // SetUp has emptied the product key, so whatever the tree holds after this call is a default.
    ASSERT_EQ(m_Dialog->LoadSettings(), 0);
    const std::pair<const char*, int> expected[] = {
        {"EnableMultiMonitorMode", 1}, {"ShowBlackScreens", 1},       {"ShowFPS", 0},
        {"GammaControl", 50},          {"DisableOnMouseActivate", 1}, {"SoundsVolumePercentage", 70},
        {"MusicVolumePercentage", 50}, {"DisableSound", 0},           {"DisableMusic", 0},
        {"MonitorAspectRatio", 4},     {"WidescreenMode", 0},
    };
    for (const auto& [name, value] : expected) {
        // The kind is checked as well as the number, because a stored value carries its kind in
        // its text.
        EXPECT_EQ(m_Dialog->m_Settings.Get(name).GetKind(), NodeValue::KIND_INT) << name;
        EXPECT_EQ(m_Dialog->m_Settings.Get(name).GetInt(), value) << name;
    }
    // These two get no default: they are missing from the tree until the registry supplies them.
    EXPECT_FALSE(m_Dialog->m_Settings.Has("CurMonitor", NodeValue::KIND_INT));
    EXPECT_FALSE(m_Dialog->m_Settings.Has("UsePlaylist", NodeValue::KIND_INT));
}

TEST_F(SettingsStoreTest, WithoutAdaptersOrMemoryTheDefaultsAreTheLowest)
{
    // No adapter means no shader version and no memory to measure, so the result joins the lowest
    // quality with the format of the 15 MiB rows.
    Platform::SetReferenceDeviceConfig(Adapters(0));
    ASSERT_EQ(m_Dialog->LoadSettings(), 0);
    EXPECT_EQ(m_Dialog->m_Caps.PixelShaderVersion, 0u);
    EXPECT_EQ(Defaults(), (DisplayDefaults{0, 0, 800, 600, 23}));
}

TEST_F(SettingsStoreTest, TheStoredMonitorsAdapterIsMeasured)
{
    UseTwoAdapters();
    struct Case {
        const char* stored; // null: no value
        DWORD expectedMiB;
    };
    // A stored text is a kind, a colon and the value; kind 2 is a whole number. Only index 1
    // selects the 512 MiB adapter. The space, a plus sign and trailing letters do not matter, so
    // "2:1", "2: +1" and "2: 1x" all select it. An index outside the two adapters, such as 5, -1
    // or one too large for an int, falls back to the first adapter, as does a text without a
    // number.
    const Case cases[] = {
        {nullptr, 128}, {"2: 1", 512},  {"2: 0", 128},
        {"2: 5", 128},  {"2: -1", 128}, {"2: 99999999999", 128},
        {"2:1", 512},   {"2: +1", 512}, {"2: 1x", 512},
        {"2", 128},     {"2: x", 128},  {"2: -99999999999", 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Without this the value of the previous row would still be stored when the next one is
        // measured.
        ClearProductKey();
        if (c.stored)
            Store("CurMonitor", c.stored);
        EXPECT_EQ(GetVideoMemory(), c.expectedMiB * kMiB);
    }
}

TEST_F(SettingsStoreTest, DirectDrawMeasuresWhenWmiCannot)
{
    UseTwoAdapters();
    Store("CurMonitor", "2: 1");
    // Monitor 1 is stored and has 512 MiB, yet the fallback answers 128: it does not follow the
    // stored monitor. The WMI fault stays set for the rest of the test, so each later call also
    // reaches DirectDraw.
    Platform::Wmi::ConfigureFaults().failEnumeration = true;
    EXPECT_EQ(GetVideoMemory(), 128 * kMiB); // the primary display driver's
    Platform::DirectDraw::ConfigureFaults().failVideoMemory = true;
    EXPECT_EQ(GetVideoMemory(), 0u);
    // The first fault is cleared so that the second zero can come only from the failed creation.
    Platform::DirectDraw::ConfigureFaults() = {};
    Platform::DirectDraw::ConfigureFaults().failCreate = true;
    EXPECT_EQ(GetVideoMemory(), 0u);
}

TEST_F(SettingsStoreTest, StoredValuesReplaceTheDefaults)
{
    // The prefix sets the kind of the loaded value: 2 gives an int and 3 a string. A stored string
    // therefore replaces even a default that was an int, as GammaControl shows, while
    // MusicVolumePercentage, which is not stored, keeps its 50.
    Store("SoundsVolumePercentage", "2: 30");
    Store("GammaControl", "3: bright");
    ASSERT_EQ(m_Dialog->LoadSettings(), 0);
    EXPECT_EQ(m_Dialog->m_Settings.Get("SoundsVolumePercentage").GetInt(), 30);
    EXPECT_EQ(m_Dialog->m_Settings.Get("GammaControl").GetString(), "bright");
    EXPECT_EQ(m_Dialog->m_Settings.Get("MusicVolumePercentage").GetInt(), 50);
}

TEST_F(SettingsStoreTest, SavingWritesEveryEntryAndKeepsWhatOnlyTheRendererReads)
{
    // Neither value is among the defaults, and the second has no kind prefix. Both must come
    // through loading and saving with their text unchanged.
    Store("SoundsInWallpaper", "2: 1");
    Store("PlayList", "C:\\Music\\evening.m3u");
    ASSERT_EQ(m_Dialog->LoadSettings(), 0);
    // Get returns a reference into the tree, so this changes only the dialog's copy; the registry
    // gets it with SaveSettings.
    m_Dialog->m_Settings.Get("ShowFPS") = NodeValue(1);

    EXPECT_EQ(m_Dialog->SaveSettings(), 0);

    EXPECT_EQ(Stored("ShowFPS"), "2: 1");
    EXPECT_EQ(Stored("GammaControl"), "2: 50");
    EXPECT_EQ(Stored("SoundsVolumePercentage"), "2: 70");
    // The width depends on the adapter, so it is compared with what the tree holds rather than
    // with a fixed number.
    EXPECT_EQ(Stored("ModeWidth"),
              std::to_string(2) + ": " + std::to_string(m_Dialog->m_Settings.Get("ModeWidth").GetInt()));
    EXPECT_EQ(Stored("SoundsInWallpaper"), "2: 1");
    EXPECT_EQ(Stored("PlayList"), "C:\\Music\\evening.m3u");
    EXPECT_TRUE(Platform::RecordedMessageBoxes().empty());
}

LRESULT PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// The save meets many entries that cannot be written, but the user must see a single box, not one
// for each entry.
TEST_F(SettingsStoreTest, ARefusedWriteShowsOneErrorBoxOwnedByTheDialog)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PlainWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "Glimm Settings Store Test";
    RegisterClassA(&windowClass);
    // The dialog gets a real window, so that the owner of the recorded box can be told from a box
    // without one. It has no WS_VISIBLE style and is not shown.
    m_Dialog->m_hWnd = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(m_Dialog->m_hWnd, nullptr);
    // Loading comes before the registry is locked, so that only the save meets the refusal.
    ASSERT_EQ(m_Dialog->LoadSettings(), 0);
    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, true);

    // The result is 0 even though the writes were refused; the box is the only sign of the
    // failure.
    EXPECT_EQ(m_Dialog->SaveSettings(), 0);

    Platform::RegistryTestHooks::SetReadOnly(HKEY_LOCAL_MACHINE, false);
    const std::vector<Platform::MessageBoxRecord> boxes = Platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error writing to the system registry. Please NOTE: You need to have sufficient "
                             "administrative rights to run this program successfully.");
    EXPECT_EQ(boxes[0].caption, "Error!");
    EXPECT_EQ(boxes[0].type, MB_ICONERROR);
    EXPECT_EQ(boxes[0].owner, m_Dialog->m_hWnd);
    // The window goes last, because the owner check above still needs its handle.
    DestroyWindow(m_Dialog->m_hWnd);
}

} // namespace
