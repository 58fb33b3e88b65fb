// Video modes per monitor, texture filtering, mip counts and texture sizes.
#include "ShellTestSupport.h"

#include "Engine/D3DApplication/D3DFormatLog.h"
#include "Engine/Effects/MapLoadSettings.h"

#include <cmath>
#include <limits>

namespace {

using D3DAppTest::LogWatch;
using D3DAppTest::Mode;
using D3DAppTest::ScriptedAdapter;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

class ScreensaverVideoTest : public ShellFixture {
protected:
    // A shell with its device list over one adapter (desktop 1280x720) and the
    // settings read.
    TestShell& ListedShell(const char* commandLine = "")
    {
        // The adapter is described before Direct3DCreate9, so that the object made below shows
        // these modes.
        Config().adapters = {
            ScriptedAdapter(0, Mode(1280, 720, D3DFMT_X8R8G8B8),
                            {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1280, 720, D3DFMT_X8R8G8B8),
                             Mode(1280, 1024, D3DFMT_X8R8G8B8)})};
        TestShell& shell = NewShell(commandLine);
        shell.m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        // BuildDeviceList needs m_pD3D and fills m_Adapters, which ChooseVideoMode and ChosenMode
        // then index. The settings must be stored before this helper is called, because it reads
        // them as its last step.
        EXPECT_EQ(shell.BuildDeviceList(), 0);
        shell.EnumerateMonitors();
        shell.ReadSettings();
        return shell;
    }

    // dwCurrentMode is an index into the device's own mode list, so this needs a shell whose
    // device list has been built.
    static const D3DModeInfo& ChosenMode(TestShell& shell, UINT adapter = 0)
    {
        const D3DDeviceInfo& device = shell.m_Adapters[adapter].devices[0];
        return device.modes[device.dwCurrentMode];
    }
};

TEST_F(ScreensaverVideoTest, ThePlainEntryServesAMonitorWithoutItsOwn)
{
    // Each value is looked up by itself: the width has only the plain entry, the height has both.
    // 1280x1024 and 1280x720 are both listed, so the result shows which height was taken.
    SetSetting("ModeWidth", "2: 1280");
    SetSetting("ModeHeight", "2: 1024");
    SetSetting("ModeHeight0", "2: 720");
    // 22 is the number of D3DFMT_X8R8G8B8, the format of the listed modes.
    SetSetting("ModeFormat", "2: 22");
    TestShell& shell = ListedShell();
    LogWatch log;
    shell.ChooseVideoMode(0);
    EXPECT_EQ(ChosenMode(shell).Width, 1280u);
    EXPECT_EQ(ChosenMode(shell).Height, 720u) << "the numbered entry wins";
    EXPECT_NE(log.NewText().find("Setting video mode: 1280x720xD3DFMT_X8R8G8B8\n"), std::string::npos);
}

TEST_F(ScreensaverVideoTest, AModeNotListedGivesTheFirstMode)
{
    // No listed mode is 1600 wide, so the search finds nothing and the index ends at 0.
    SetSetting("ModeWidth0", "2: 1600");
    TestShell& shell = ListedShell();
    shell.ChooseVideoMode(0);
    EXPECT_EQ(shell.m_Adapters[0].devices[0].dwCurrentMode, 0u);
}

TEST_F(ScreensaverVideoTest, WallpaperModeUsesTheDesktopModeWindowedWithTheVideoModeLine)
{
    // These entries ask for 1024x768, which is listed and would be found. The wallpaper passes
    // over them and takes the desktop's 1280x720.
    SetSetting("UseDesktopRes0", "2: 0");
    SetSetting("ModeWidth0", "2: 1024");
    SetSetting("ModeHeight0", "2: 768");
    SetSetting("ModeFormat0", "2: 22");
    TestShell& shell = ListedShell("/w");
    LogWatch log;
    EXPECT_EQ(shell.PrepareVideoSettings(), 0);
    EXPECT_TRUE(shell.m_bWindowed);
    EXPECT_EQ(ChosenMode(shell).Width, 1280u);
    EXPECT_EQ(ChosenMode(shell).Height, 720u);
    const std::string text = log.NewText();
    EXPECT_NE(text.find("Switching to windowed mode\n"), std::string::npos);
    // The wallpaper logs its mode as a video mode, although it is the desktop's; the desktop line
    // belongs to the UseDesktopRes setting tested below.
    EXPECT_NE(text.find("Setting video mode: 1280x720xD3DFMT_X8R8G8B8\n"), std::string::npos);
    EXPECT_NE(text.find("Supported texture formats for D3DFMT_X8R8G8B8:\n"), std::string::npos);
    EXPECT_NE(text.find("Supported depth/stencil buffer formats for D3DFMT_X8R8G8B8:\n"), std::string::npos);
    EXPECT_NE(text.find("Supported render target texture formats for D3DFMT_X8R8G8B8:\n"), std::string::npos);
}

TEST_F(ScreensaverVideoTest, TheDesktopSettingLogsTheDesktopLineAndFullScreenFollowsTuning)
{
    // The entry without a number serves adapter 0 here, as the plain mode entries do.
    SetSetting("UseDesktopRes", "2: 1");
    TestShell& shell = ListedShell();
    LogWatch log;
    shell.PrepareVideoSettings();
    EXPECT_FALSE(shell.m_bWindowed) << "\"Windowed\" of the built-in tuning is 0";
    EXPECT_NE(log.NewText().find("Setting desktop resolution: 1280x720xD3DFMT_X8R8G8B8\n"),
              std::string::npos);
}

TEST_F(ScreensaverVideoTest, FormatNamesAndTheFormatListsFollowTheDevice)
{
    EXPECT_STREQ(D3DFormatName(D3DFMT_A8R8G8B8), "D3DFMT_A8R8G8B8");
    EXPECT_STREQ(D3DFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
    EXPECT_STREQ(D3DFormatName(D3DFMT_A2R10G10B10), "UNKNOWN FORMAT");
    EXPECT_STREQ(D3DFormatName(D3DFMT_D24FS8), "UNKNOWN FORMAT") << "named only in the depth list";

    Config().adapters = {
        ScriptedAdapter(0, Mode(1280, 720, D3DFMT_X8R8G8B8), {Mode(1280, 720, D3DFMT_X8R8G8B8)})};
    // With no format supported the function returns 0 and logs nothing, not even a heading.
    Config().adapters[0].formats.clear();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    LogWatch none;
    EXPECT_EQ(LogSupportedDepthFormats(d3d, D3DFMT_X8R8G8B8), 0);
    EXPECT_EQ(none.NewText(), "");
    // The object is released and made anew after the formats change, so that the second call sees
    // the new support.
    d3d->Release();

    Platform::ReferenceFormatSupport depth;
    depth.depthStencil = true;
    // D24FS8 is entered before D16, yet the log has to name D16 first.
    Config().adapters[0].formats[D3DFMT_D24FS8] = depth;
    Config().adapters[0].formats[D3DFMT_D16] = depth;
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    LogWatch two;
    EXPECT_EQ(LogSupportedDepthFormats(d3d, D3DFMT_X8R8G8B8), 2);
    const std::string text = two.NewText();
    // Asserted first because of the comparison below: a missing text has the position npos, the
    // largest value there is, and D24FS8 missing would pass as "later". If D16 is missing, the
    // comparison fails by itself.
    ASSERT_NE(text.find("D3DFMT_D24FS8\n"), std::string::npos);
    EXPECT_LT(text.find("D3DFMT_D16\n"), text.find("D3DFMT_D24FS8\n")) << "in the list's order";
    d3d->Release();
}

class ScreensaverFilteringTest : public ShellFixture {};

TEST_F(ScreensaverFilteringTest, FiltersFollowTheCapsTheSettingAndTheAdapter)
{
    const DWORD allMinMag = D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MAGFLINEAR |
                            D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFANISOTROPIC |
                            D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFPOINT;
    const DWORD bothMips = D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MIPFPOINT;
    // The "old adapter" row has the same caps as the first and differs only in its device id,
    // which brings the mip filter down from linear to point. The setting in the second row takes
    // anisotropic filtering away and leaves linear.
    const struct {
        const char* label;
        int disableAnisotropic;
        DWORD filterCaps;
        DWORD deviceId;
        DWORD mag, min, mip;
    } cases[] = {
        {"anisotropic", 0, allMinMag | bothMips, 0x1234, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC,
         D3DTEXF_LINEAR},
        {"anisotropic off", 1, allMinMag | bothMips, 0x1234, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
        {"old adapter", 0, allMinMag | bothMips, 0x0028, D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC,
         D3DTEXF_POINT},
        {"point only", 0, D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MIPFPOINT,
         0x1234, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT},
    };
    for (const auto& c : cases) {
        // Stored before the shell is made, so that Create finds it.
        SetSetting("DisableAnisotropicFilter", "2: " + std::to_string(c.disableAnisotropic));
        TestShell& shell = NewShell();
        ASSERT_EQ(shell.Create(nullptr), 0) << c.label;
        // Changed after Create, which has filled in the real caps by then. SetTextureFiltering is
        // then called again and decides by the values given here.
        shell.m_d3dCaps.TextureFilterCaps = c.filterCaps;
        shell.m_d3dCaps.TextureCaps |= D3DPTEXTURECAPS_MIPMAP;
        shell.m_Adapters[0].d3dAdapterIdentifier.DeviceId = c.deviceId;
        shell.SetTextureFiltering();
        // A sampler other than the first is checked too, so a filter set for one stage alone would
        // show.
        for (DWORD sampler : {0u, 7u}) {
            DWORD value = 0;
            shell.m_pd3dDevice->GetSamplerState(sampler, D3DSAMP_MAGFILTER, &value);
            EXPECT_EQ(value, c.mag) << c.label << " sampler " << sampler;
            shell.m_pd3dDevice->GetSamplerState(sampler, D3DSAMP_MINFILTER, &value);
            EXPECT_EQ(value, c.min) << c.label << " sampler " << sampler;
            shell.m_pd3dDevice->GetSamplerState(sampler, D3DSAMP_MIPFILTER, &value);
            EXPECT_EQ(value, c.mip) << c.label << " sampler " << sampler;
        }
        DWORD state = 0;
        shell.m_pd3dDevice->GetRenderState(D3DRS_ALPHAFUNC, &state);
        EXPECT_EQ(state, static_cast<DWORD>(D3DCMP_GREATER));
        shell.m_pd3dDevice->GetRenderState(D3DRS_DESTBLEND, &state);
        EXPECT_EQ(state, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        // Ends this row's shell and device. The framework calls TearDown once more at the end, so
        // the fixture's TearDown has to stand repeated calls.
        TearDown();
    }
}

TEST_F(ScreensaverFilteringTest, MipCountsComeFromTuningAndSmallQualityHalvesTextures)
{
    TestShell& shell = NewShell();
    ASSERT_EQ(shell.Create(nullptr), 0);
    shell.SetTextureFiltering();
    EXPECT_EQ(g_MipLevelCounts, (std::array<UINT, 4>{11, 11, 11, 11})) << "the built-in value";
    *shell.m_Tuning.GetValuePtr("MipMapNumber") = 0.0f;
    shell.SetTextureFiltering();
    EXPECT_EQ(g_MipLevelCounts, (std::array<UINT, 4>{0, 0, 0, 0}));
    // The counts are global and keep their last values. 1 is expected by none of the rows below,
    // so the first row can't pass on a leftover.
    g_MipLevelCounts.fill(1);

    // Values a hand-edited tuning file can hold: whole numbers at the ends of the range.
    const struct {
        float value;
        UINT mipLevels;
    } extremes[] = {
        {1e20f, 2147483647u},
        {-1e20f, 0x80000000u},
        {std::numeric_limits<float>::infinity(), 2147483647u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
    };
    for (const auto& extreme : extremes) {
        *shell.m_Tuning.GetValuePtr("MipMapNumber") = extreme.value;
        shell.SetTextureFiltering();
        EXPECT_EQ(g_MipLevelCounts[0], extreme.mipLevels) << extreme.value;
        *shell.m_Tuning.GetValuePtr("Windowed") = extreme.value;
        shell.PrepareVideoSettings();
        // "Windowed" goes through the same kind of conversion: a number that isn't 0 means
        // windowed. NaN turns into 0 and gives full screen.
        EXPECT_EQ(shell.m_bWindowed != FALSE, !std::isnan(extreme.value)) << extreme.value;
    }
    // Puts a plain value back into the global, so the extreme counts don't reach later tests.
    g_MipLevelCounts.fill(1);

    UINT width = 512, height = 256;
    // Width and height are passed by reference and changed in place, so the later calls work on
    // what this one leaves: 512x256, unchanged.
    shell.ModifyTextureSize("bark.dds", width, height);
    EXPECT_EQ(width, 512u) << "full-size textures";
    shell.m_bFullSizeTextures = FALSE;
    // Both sides are halved, 512x256 to 256x128, which keeps the proportions.
    shell.ModifyTextureSize("bark.dds", width, height);
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 128u);
    // The halving is a whole-number division with no lower limit of 1, so a side of 1 comes out as
    // 0.
    width = height = 1;
    shell.ModifyTextureSize("dot.dds", width, height);
    EXPECT_EQ(width, 0u);
}

} // namespace
