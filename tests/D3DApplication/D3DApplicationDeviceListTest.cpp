// The adapter table on scripted adapters: which modes are listed and in what order,
// vertex processing, depth-stencil formats, windowed rendering, skipped adapters and
// the table capacities.
#include "D3DAppTestSupport.h"

#include <string>
#include <vector>

namespace {

using D3DAppTest::D3DAppFixture;
using D3DAppTest::Mode;
using D3DAppTest::ScriptedAdapter;
using Platform::ReferenceFormatSupport;

// The modes of a device record as (width, height, format) triples.
struct ListedMode {
    // Listed in the order of the braces used in ListedModes and in the expected tables, since both
    // fill the struct by position.
    DWORD width, height;
    D3DFORMAT format;
    // Lets EXPECT_EQ compare whole vectors, so a wrong order fails just as a missing mode does.
    bool operator==(const ListedMode&) const = default;
};
// Reads only the first dwNumModes entries and keeps their order, so a comparison with the result
// checks the sorting as well.
std::vector<ListedMode> ListedModes(const D3DDeviceInfo& device)
{
    std::vector<ListedMode> modes;
    for (DWORD i = 0; i < device.dwNumModes; ++i)
        modes.push_back({device.modes[i].Width, device.modes[i].Height, device.modes[i].Format});
    return modes;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ListedMode. The format prints as its number: 800x600 in X8R8G8B8 reads "800x600/22".
void PrintTo(const ListedMode& mode, std::ostream* out)
{
    *out << mode.width << "x" << mode.height << "/" << mode.format;
}

// Only the listed depth-stencil formats are supported.
void SetDepthFormats(Platform::ReferenceAdapterConfig& adapter, std::vector<D3DFORMAT> depthFormats)
{
    // Erasing invalidates the iterator, so the step forward is taken from what erase returns and
    // the loop header has no increment.
    for (auto it = adapter.formats.begin(); it != adapter.formats.end();)
        it = it->second.depthStencil ? adapter.formats.erase(it) : std::next(it);
    // A new entry replaces whatever was stored under the format, with depthStencil as the only
    // support set here. An empty list leaves the adapter without a depth-stencil format.
    ReferenceFormatSupport depth;
    depth.depthStencil = true;
    for (D3DFORMAT format : depthFormats)
        adapter.formats[format] = depth;
}

class DeviceListTest : public D3DAppFixture {};

TEST_F(DeviceListTest, ModesAreDistinctSortedAndWithoutRefreshRates)
{
    // Eight modes shrink to five: the 60 and 75 Hz entries of 1024x768 X8R8G8B8 merge, and 320x240
    // and 800x400 drop out. The 800x400 entry shows that height has its own minimum, because
    // 800x600 stays.
    Config().adapters = {
        ScriptedAdapter(0, Mode(1024, 768, D3DFMT_X8R8G8B8),
                        {Mode(1024, 768, D3DFMT_X8R8G8B8, 60), Mode(1024, 768, D3DFMT_X8R8G8B8, 75),
                         Mode(1024, 768, D3DFMT_R5G6B5, 60), Mode(800, 600, D3DFMT_X8R8G8B8),
                         Mode(1280, 600, D3DFMT_R5G6B5), Mode(320, 240, D3DFMT_X8R8G8B8),
                         Mode(800, 400, D3DFMT_X8R8G8B8), Mode(1024, 600, D3DFMT_X8R8G8B8)})};
    CD3DApplication& app = AppWithDirect3D();
    ASSERT_EQ(app.BuildDeviceList(), 0);
    ASSERT_EQ(app.m_dwNumAdapters, 1u);
    const D3DDeviceInfo& device = app.m_Adapters[0].devices[0];
    // Sorted by width, then height, then format. 1024x600 therefore comes before 1024x768, R5G6B5
    // comes before X8R8G8B8 at the same size, and 1280x600 is last although it is a 16-bit mode.
    const std::vector<ListedMode> expected = {
        {800, 600, D3DFMT_X8R8G8B8},  {1024, 600, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_R5G6B5},
        {1024, 768, D3DFMT_X8R8G8B8}, {1280, 600, D3DFMT_R5G6B5},
    };
    EXPECT_EQ(ListedModes(device), expected) << "small modes dropped, refresh rates merged, 16-bit first";
    EXPECT_EQ(app.m_Adapters[0].dwNumDevices, 1u);
    EXPECT_EQ(device.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_STREQ(device.strDesc, "HAL");
    EXPECT_TRUE(device.bCanDoWindowed);
    EXPECT_TRUE(device.bWindowed);
    // Index 2 has the same size in 16 bits, so the search for the desktop mode has to compare the
    // format too.
    EXPECT_EQ(device.dwCurrentMode, 3u) << "the desktop mode";
    EXPECT_TRUE(app.m_bWindowed);
    EXPECT_EQ(app.m_dwAdapter, 0u);
    EXPECT_STREQ(app.m_Adapters[0].d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(app.m_Adapters[0].d3ddmDesktop.Width, 1024u);
}

TEST_F(DeviceListTest, TheCurrentModeIsTheFirstWhenTheDesktopModeIsNotListed)
{
    // The desktop size of 1366x768 matches neither entry. The index then falls back to 0, which is
    // 1024x768, and not to the wider 1280x720.
    Config().adapters = {
        ScriptedAdapter(0, Mode(1366, 768, D3DFMT_X8R8G8B8),
                        {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1280, 720, D3DFMT_X8R8G8B8)})};
    CD3DApplication& app = AppWithDirect3D();
    ASSERT_EQ(app.BuildDeviceList(), 0);
    EXPECT_EQ(app.m_Adapters[0].devices[0].dwNumModes, 2u);
    EXPECT_EQ(app.m_Adapters[0].devices[0].dwCurrentMode, 0u);
}

TEST_F(DeviceListTest, ADesktopFormatThatCannotBeConfirmedLeavesModesButNoWindowedRendering)
{
    Config().adapters = {ScriptedAdapter(0, Mode(1024, 768, D3DFMT_X8R8G8B8),
                                         {Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5)})};
    // The application is prepared before the failure is armed, so that the refusal is used up by a
    // check inside BuildDeviceList and not by one made during preparation.
    CD3DApplication& app = AppWithDirect3D();
    // The desktop format is the first one checked.
    Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::CheckDeviceType, D3DERR_NOTAVAILABLE);
    ASSERT_EQ(app.BuildDeviceList(), 0);
    const D3DDeviceInfo& device = app.m_Adapters[0].devices[0];
    // One refusal removes the whole X8R8G8B8 format, while R5G6B5 passes its own check and keeps
    // its mode. A window has to run in the desktop format, so both windowed flags go false
    // although the device stays listed.
    EXPECT_EQ(ListedModes(device), (std::vector<ListedMode>{{1024, 768, D3DFMT_R5G6B5}}));
    EXPECT_FALSE(device.bCanDoWindowed);
    EXPECT_FALSE(device.bWindowed);
}

TEST_F(DeviceListTest, VertexProcessingFollowsTheCapsAndTheApplication)
{
    struct Case {
        const char* name;
        bool hardwareTransform;
        DWORD vertexShaderVersion;
        BOOL hardwareShadersRequired;
        bool refuseHardware;
        DWORD expected;
    };
    // Rows three and four have the same caps: shader version 0 forces software processing only
    // when hardware shaders are required. The last row has full caps, so its software result can
    // come only from the refusal in ConfirmDevice.
    const Case cases[] = {
        {"full hardware", true, D3DVS_VERSION(3, 0), TRUE, false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {"no transform and lighting", false, D3DVS_VERSION(3, 0), TRUE, false,
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"no vertex shaders, required", true, 0, TRUE, false, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"no vertex shaders, not required", true, 0, FALSE, false, D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {"hardware refused", true, D3DVS_VERSION(3, 0), TRUE, true, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    // Refuses hardware processing and accepts software, so a mode is listed only if the
    // application asks again with the second behaviour. The comparison is for equality, so
    // hardware processing combined with another flag would be accepted.
    struct Chooser : CD3DApplication {
        HRESULT ConfirmDevice(D3DCAPS9*, DWORD behavior, D3DFORMAT) override
        {
            return refuseHardware && behavior == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : 0;
        }
        bool refuseHardware = false;
    };
    for (const Case& c : cases) {
        Platform::ReferenceAdapterConfig adapter = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
        if (!c.hardwareTransform)
            adapter.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        adapter.caps.VertexShaderVersion = c.vertexShaderVersion;
        Config().adapters = {adapter};
        // Set up through its own type before the move, because refuseHardware cannot be reached
        // through the base class pointer in app.
        auto chooser = std::make_unique<Chooser>();
        chooser->refuseHardware = c.refuseHardware;
        chooser->m_bHardwareVertexShadersRequired = c.hardwareShadersRequired;
        app = std::move(chooser);
        CD3DApplication& listed = AppWithDirect3D();
        ASSERT_EQ(listed.BuildDeviceList(), 0) << c.name;
        const D3DDeviceInfo& device = listed.m_Adapters[0].devices[0];
        // Without this guard an empty mode list would pass, since the loop below would check
        // nothing.
        ASSERT_GT(device.dwNumModes, 0u) << c.name;
        for (DWORD i = 0; i < device.dwNumModes; ++i)
            EXPECT_EQ(device.modes[i].dwBehavior, c.expected) << c.name << ", mode " << i;
        // Each round makes its own Direct3D object for the changed configuration, so this one is
        // released first. Clearing the pointer keeps the application from holding a released
        // object while it is destroyed.
        listed.m_pD3D->Release();
        listed.m_pD3D = nullptr;
        app.reset();
    }
}

TEST_F(DeviceListTest, AFormatRefusedWithEitherProcessingIsNotListed)
{
    // Ignores the behaviour argument, so X8R8G8B8 is refused with hardware and with software
    // processing and no second attempt can save it.
    struct SixteenBitOnly : CD3DApplication {
        HRESULT ConfirmDevice(D3DCAPS9*, DWORD, D3DFORMAT format) override
        {
            return format == D3DFMT_R5G6B5 ? 0 : E_FAIL;
        }
    };
    // AppWithDirect3D works on the object already held in app, so the subclass has to be stored
    // before the call.
    app = std::make_unique<SixteenBitOnly>();
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    const D3DDeviceInfo& device = app->m_Adapters[0].devices[0];
    ASSERT_GT(device.dwNumModes, 0u);
    for (DWORD i = 0; i < device.dwNumModes; ++i)
        EXPECT_EQ(device.modes[i].Format, D3DFMT_R5G6B5);
    EXPECT_FALSE(device.bCanDoWindowed) << "the desktop runs in X8R8G8B8";
}

TEST_F(DeviceListTest, DepthStencilFormatsAreChosenDeepestFirstWithinTheRequest)
{
    // The two bit counts are minimums for the search, and supported is what the scripted adapter
    // offers.
    struct Case {
        DWORD depthBits, stencilBits;
        std::vector<D3DFORMAT> supported;
        bool found;
        D3DFORMAT expected;
    };
    const std::vector<D3DFORMAT> all = {D3DFMT_D32,     D3DFMT_D24X8, D3DFMT_D24S8,
                                        D3DFMT_D24X4S4, D3DFMT_D16,   D3DFMT_D15S1};
    // The order inside a supported list carries no preference: row two names D16 first and still
    // gets D24X8, which also goes before the equally deep D24S8. A stencil request passes over
    // deeper formats, so 24/8 skips D32 and D24X8, and 15/1 skips D16 for D15S1. 32/1 finds
    // nothing because D32 has no stencil bits, and 16/0 refuses D15S1 because 15 is below 16.
    const Case cases[] = {
        {16, 0, all, true, D3DFMT_D32},
        {16, 0, {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8}, true, D3DFMT_D24X8},
        {24, 8, all, true, D3DFMT_D24S8},
        {16, 4, {D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}, true, D3DFMT_D24X4S4},
        {16, 0, {D3DFMT_D16, D3DFMT_D15S1}, true, D3DFMT_D16},
        {15, 1, {D3DFMT_D16, D3DFMT_D15S1}, true, D3DFMT_D15S1},
        {32, 1, all, false, D3DFMT_UNKNOWN},
        {16, 0, {D3DFMT_D15S1}, false, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        Platform::ReferenceAdapterConfig adapter = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
        SetDepthFormats(adapter, c.supported);
        Config().adapters = {adapter};
        app = std::make_unique<CD3DApplication>();
        app->m_dwMinDepthBits = c.depthBits;
        app->m_dwMinStencilBits = c.stencilBits;
        CD3DApplication& listed = AppWithDirect3D();
        // Starts as the value that the two rows without a match expect afterwards.
        D3DFORMAT format = D3DFMT_UNKNOWN;
        EXPECT_EQ(listed.FindDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &format), c.found)
            << c.depthBits << "/" << c.stencilBits;
        EXPECT_EQ(format, c.expected) << c.depthBits << "/" << c.stencilBits;

        // The device list gives every mode that format, or lists nothing without one.
        EXPECT_EQ(listed.BuildDeviceList(), c.found ? 0 : D3DAPPERR_NOCOMPATIBLEDEVICES);
        // Without a match the build fails and there is no listed mode to look at.
        if (c.found)
            EXPECT_EQ(listed.m_Adapters[0].devices[0].modes[0].DepthStencilFormat, c.expected);
        listed.m_pD3D->Release();
        listed.m_pD3D = nullptr;
        app.reset();
    }
}

TEST_F(DeviceListTest, WithoutADepthBufferModesCarryNoDepthFormat)
{
    Platform::ReferenceAdapterConfig adapter = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
    // Leaves the adapter without any depth-stencil format. With a depth buffer in use that ends in
    // D3DAPPERR_NOCOMPATIBLEDEVICES, so success here shows that clearing m_bUseDepthBuffer skips
    // the search.
    SetDepthFormats(adapter, {});
    Config().adapters = {adapter};
    app = std::make_unique<CD3DApplication>();
    app->m_bUseDepthBuffer = FALSE;
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    EXPECT_EQ(app->m_Adapters[0].devices[0].modes[0].DepthStencilFormat, D3DFMT_UNKNOWN);
}

TEST_F(DeviceListTest, ADeviceBelowTheMinimumPixelShaderVersionIsNotListed)
{
    Platform::ReferenceAdapterConfig old = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
    old.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    Config().adapters = {old};
    app = std::make_unique<CD3DApplication>();
    // The minimum is written as ten times the major version plus the minor one. Version 1.4 counts
    // as 14, which is below 20.
    app->m_dwMinPixelShaderVersion = 20;
    EXPECT_EQ(AppWithDirect3D().BuildDeviceList(), D3DAPPERR_NOCOMPATIBLEDEVICES);
    EXPECT_EQ(app->m_dwNumAdapters, 0u);

    // The same application is used again, so its first Direct3D object is released before
    // AppWithDirect3D supplies another. The second minimum equals the device's version and shows
    // that the limit is inclusive.
    app->m_pD3D->Release();
    app->m_pD3D = nullptr;
    app->m_dwMinPixelShaderVersion = 14;
    EXPECT_EQ(AppWithDirect3D().BuildDeviceList(), 0) << "ps 1.4 meets a minimum of 14";
}

// An adapter without a usable device before a usable one: the record keeps the
// Direct3D ordinal, which differs from its index in the table.
TEST_F(DeviceListTest, ASkippedAdapterLeavesTheNextRecordItsOwnOrdinal)
{
    Platform::ReferenceAdapterConfig old = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
    old.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    Platform::ReferenceAdapterConfig current =
        ScriptedAdapter(1, Mode(1024, 768, D3DFMT_X8R8G8B8),
                        {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_X8R8G8B8)});
    Config().adapters = {old, current};
    app = std::make_unique<CD3DApplication>();
    app->m_dwMinPixelShaderVersion = 20;
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    ASSERT_EQ(app->m_dwNumAdapters, 1u);
    const D3DAdapterInfo& record = app->m_Adapters[0];
    EXPECT_EQ(record.AdapterOrdinal, 1u);
    EXPECT_STREQ(record.d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY2");
    // The caps have to be read with the Direct3D ordinal. Using the table index 0 would fetch the
    // caps of the skipped adapter.
    EXPECT_EQ(record.devices[0].d3dCaps.AdapterOrdinal, 1u);
    // The default adapter's desktop is 1280 wide, so 1024 proves that the desktop mode came from
    // the second adapter.
    EXPECT_EQ(record.d3ddmDesktop.Width, 1024u);
    // 800x600 sorts first, which puts the 1024x768 desktop at index 1.
    EXPECT_EQ(record.devices[0].dwCurrentMode, 1u);
}

TEST_F(DeviceListTest, EveryAdapterWithADeviceKeepsItsOrdinal)
{
    // The counterpart of the skipped adapter: both adapters are usable, so table index and ordinal
    // agree.
    Config().adapters = {Platform::ReferenceDeviceConfig::DefaultAdapter(0),
                         Platform::ReferenceDeviceConfig::DefaultAdapter(1)};
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    ASSERT_EQ(app->m_dwNumAdapters, 2u);
    EXPECT_EQ(app->m_Adapters[0].AdapterOrdinal, 0u);
    EXPECT_EQ(app->m_Adapters[1].AdapterOrdinal, 1u);
}

TEST_F(DeviceListTest, TablesStopAtTheirCapacity)
{
    std::vector<D3DDISPLAYMODE> manyModes;
    // The widths run from 640 to 769 without repeats, so no entries merge and only the capacity
    // can shorten the list. The first hundred end at 640 + 99 = 739, the width checked last.
    for (UINT i = 0; i < 130; ++i)
        manyModes.push_back(Mode(640 + i, 480, D3DFMT_X8R8G8B8));
    Config().adapters.clear();
    // The number of adapters has to exceed kMaxAdapters, or the count below would not test the
    // limit.
    for (UINT ordinal = 0; ordinal < 12; ++ordinal)
        Config().adapters.push_back(ScriptedAdapter(ordinal, Mode(640, 480, D3DFMT_X8R8G8B8), manyModes));
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    EXPECT_EQ(app->m_dwNumAdapters, kMaxAdapters);
    EXPECT_EQ(app->m_Adapters[kMaxAdapters - 1].AdapterOrdinal, kMaxAdapters - 1);
    const D3DDeviceInfo& device = app->m_Adapters[0].devices[0];
    EXPECT_EQ(device.dwNumModes, 100u) << "at most 100 distinct modes of an adapter are read";
    EXPECT_EQ(device.modes[99].Width, 739u);
}

TEST_F(DeviceListTest, FindModeIndexLooksUpSizeAndFormat)
{
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    // The default adapter: six sizes in both formats, 16-bit first.
    struct Case {
        UINT adapter;
        DWORD width, height;
        D3DFORMAT format;
        DWORD expected;
    };
    // Size number s, counted from 0, holds its 16-bit mode at 2s and its 32-bit mode at 2s + 1.
    // 1024x768 is size 2 and gives 5, and 1920x1080 is size 5 and gives 11. An unknown format,
    // size or adapter also gives 0, so a caller cannot tell a miss from the first mode.
    const Case cases[] = {
        {0, 640, 480, D3DFMT_R5G6B5, 0},    {0, 640, 480, D3DFMT_X8R8G8B8, 1},
        {0, 1024, 768, D3DFMT_X8R8G8B8, 5}, {0, 1920, 1080, D3DFMT_X8R8G8B8, 11},
        {0, 1024, 768, D3DFMT_A8R8G8B8, 0}, {0, 1000, 768, D3DFMT_X8R8G8B8, 0},
        {1, 1024, 768, D3DFMT_X8R8G8B8, 0}, {kMaxAdapters, 1024, 768, D3DFMT_X8R8G8B8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app->FindModeIndex(c.adapter, c.width, c.height, c.format), c.expected)
            << c.adapter << ": " << c.width << "x" << c.height << "/" << c.format;
    EXPECT_EQ(app->m_Adapters[0].devices[0].dwCurrentMode, 7u) << "1280x720 X8R8G8B8, the desktop";
}

TEST_F(DeviceListTest, FindLargestModeWantsStrictlyWiderAndTaller)
{
    // Sorted, the indices are 0 for 800x600, 1 and 2 for 1280x1024 in 16 and 32 bits, and 3 for
    // 1600x900. Index 1 beats 0 in both directions. Index 2 only equals it, and index 3 is wider
    // but has 900 lines against 1024.
    Config().adapters = {
        ScriptedAdapter(0, Mode(1024, 768, D3DFMT_X8R8G8B8),
                        {Mode(800, 600, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_R5G6B5),
                         Mode(1280, 1024, D3DFMT_X8R8G8B8), Mode(1600, 900, D3DFMT_X8R8G8B8)})};
    ASSERT_EQ(AppWithDirect3D().BuildDeviceList(), 0);
    EXPECT_EQ(app->FindLargestMode(0), 1u) << "the 16-bit 1280x1024; 1600x900 is not taller";
    EXPECT_EQ(app->FindLargestMode(1), 0u) << "no such record";
}

TEST_F(DeviceListTest, FormatChecksAskAdapterZerosHalDevice)
{
    // No device list is built here, so these checks need the Direct3D object but not the adapter
    // table.
    CD3DApplication& checker = AppWithDirect3D();
    EXPECT_TRUE(checker.CheckDepthFormat(D3DFMT_X8R8G8B8, D3DFMT_D24S8));
    EXPECT_FALSE(checker.CheckDepthFormat(D3DFMT_X8R8G8B8, D3DFMT_D32));
    EXPECT_FALSE(checker.CheckDepthFormat(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8));
    EXPECT_TRUE(checker.CheckTextureFormat(D3DFMT_X8R8G8B8, 0, D3DFMT_DXT1));
    EXPECT_TRUE(checker.CheckTextureFormat(D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8));
    // The same format passed above without a usage, so the render target usage alone makes the
    // difference.
    EXPECT_FALSE(checker.CheckTextureFormat(D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1));
}

TEST_F(DeviceListTest, WithoutDirect3DNothingIsListed)
{
    // Created without AppWithDirect3D, so it has no Direct3D object. The build reports that with
    // an error code of its own, and the format check answers false instead of failing.
    CD3DApplication bare;
    EXPECT_EQ(bare.BuildDeviceList(), D3DAPPERR_NODIRECT3D);
    EXPECT_FALSE(bare.CheckDepthFormat(D3DFMT_X8R8G8B8, D3DFMT_D24S8));
}

} // namespace
