// The adapter identifier lines and the capabilities dump of the start-up log.
#include "D3DApplication/Shared/AdapterLog.h"
#include "Platform/ChildProcessHelper.h"
#include "StartupTestSupport.h"

#include "Platform/Windows/MessageBox.h"
#include "support/TestSandbox.h"

#include <sstream>

namespace {

using D3DAppTest::LogWatch;

// The lines of a log text without the log's own prefix: what follows each label.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline drops the newline, and a newline at the very end of the text adds no empty line, so
    // the number of entries is the number of logged lines.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(AdapterLog, IdentifierLinesSplitTheDriverVersion)
{
    // Zeroed first, so the fields not set below, SubSysId and Revision, are expected in the log as
    // 0(0).
    D3DADAPTER_IDENTIFIER9 identifier{};
    std::strcpy(identifier.Description, "Scripted Adapter");
    std::strcpy(identifier.Driver, "nvldumd.dll");
    // The ids are logged in decimal and then in hexadecimal: 4318 gives "4318(10de)", and 0x1C82
    // gives "7298(1c82)".
    identifier.VendorId = 4318;
    identifier.DeviceId = 0x1C82;
    identifier.WHQLLevel = 1;
    // Four 16-bit words are packed into two DWORDs. The log takes them apart again: the high word
    // 8 is the product, 17 and 12 together are the version "17.12", and the low word 9573 is the
    // build.
    identifier.DriverVersion.HighPart = 8 * 65536 + 17;
    identifier.DriverVersion.LowPart = 12 * 65536 + 9573;
    LogWatch log;
    // The size goes in as bytes and is logged in megabytes: 1536 * 1048576 bytes give "1536MB".
    LogAdapterIdentifier(static_cast<DWORD>(1536u * 1048576u), identifier);
    const std::string text = log.NewText();
    const char* expected[] = {
        "Adapter description: Scripted Adapter\n",
        "Free video memory: 1536MB\n",
        "Chipset VendorId: 4318(10de)\n",
        "Chipset DeviceId: 7298(1c82)\n",
        "Chipset SubSysId: 0(0)\n",
        "Chipset Revision: 0(0)\n",
        "Driver description: nvldumd.dll\n",
        "Driver WHQLLevel: 1\n",
        "Product ID: 8\n",
        "Version: 17.12\n",
        "Build: 9573\n",
    };
    // Each search starts at the previous match, so a line that is logged too early is not found. A
    // missing line leaves the start where it was, and the remaining lines are still checked.
    size_t from = 0;
    for (const char* line : expected) {
        const size_t at = text.find(line, from);
        EXPECT_NE(at, std::string::npos) << line << " in order in\n" << text;
        if (at != std::string::npos)
            from = at;
    }
}

TEST(AdapterLog, CapsDumpHasEveryFieldInOrder)
{
    // The reference values fill most fields. The three set below have known values for the format
    // checks at the end: a float, a version pair and a negative integer.
    D3DCAPS9 caps = Platform::DefaultReferenceCaps(0);
    caps.MaxPointSize = 8192.0f;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    // A negative count shows that the field is printed as signed; as an unsigned 32-bit number it
    // would read 4294967293.
    caps.PS20Caps.NumTemps = -3;
    LogWatch log;
    LogCapsDump(caps);
    const std::vector<std::string> lines = Lines(log.NewText());
    const char* labels[] = {"Caps = ",
                            "Caps2 = ",
                            "Caps3 = ",
                            "CursorCaps = ",
                            "DevCaps = ",
                            "PrimitiveMiscCaps = ",
                            "RasterCaps = ",
                            "ZCmpCaps = ",
                            "SrcBlendCaps = ",
                            "DestBlendCaps = ",
                            "AlphaCmpCaps = ",
                            "ShadeCaps = ",
                            "TextureCaps = ",
                            "TextureFilterCaps = ",
                            "CubeTextureFilterCaps = ",
                            "VolumeTextureFilterCaps = ",
                            "TextureAddressCaps = ",
                            "VolumeTextureAddressCaps = ",
                            "LineCaps = ",
                            "MaxTextureWidth = ",
                            "MaxTextureHeight = ",
                            "MaxVolumeExtent = ",
                            "MaxTextureRepeat = ",
                            "MaxTextureAspectRatio = ",
                            "MaxAnisotropy = ",
                            "MaxVertexW = ",
                            "GuardBand Left,Top,Right,Botton = ",
                            "ExtentsAdjust = ",
                            "StencilCaps = ",
                            "FVFCaps = ",
                            "TextureOpCaps = ",
                            "MaxTextureBlendStages = ",
                            "MaxSimultaneousTextures = ",
                            "VertexProcessingCaps = ",
                            "MaxActiveLights = ",
                            "MaxUserClipPlanes = ",
                            "MaxVertexBlendMatrices = ",
                            "MaxVertexBlendMatrixIndex = ",
                            "MaxPointSize = ",
                            "MaxPrimitiveCount = ",
                            "MaxVertexIndex = ",
                            "MaxStreams = ",
                            "MaxStreamStride = ",
                            "VertexShaderVersion = ",
                            "MaxVertexShaderConst = ",
                            "PixelShaderVersion = ",
                            "PixelShader1xMaxValue = ",
                            "DevCaps2 = ",
                            "MasterAdapterOrdinal = ",
                            "AdapterOrdinalInGroup = ",
                            "NumberOfAdaptersInGroup = ",
                            "DeclTypes = ",
                            "NumSimultaneousRTs = ",
                            "StretchRectFilterCaps = ",
                            "VS20Caps.Caps = ",
                            "VS20Caps.DynamicFlowControlDepth = ",
                            "VS20Caps.NumTemps = ",
                            "VS20Caps.StaticFlowControlDepth = ",
                            "PS20Caps.Caps = ",
                            "PS20Caps.DynamicFlowControlDepth = ",
                            "PS20Caps.NumTemps = ",
                            "PS20Caps.StaticFlowControlDepth = ",
                            "PS20Caps.NumInstructionSlots = ",
                            "VertexTextureFilterCaps = ",
                            "MaxVShaderInstructionsExecuted = ",
                            "MaxPShaderInstructionsExecuted = ",
                            "MaxVertexShader30InstructionSlots = ",
                            "MaxPixelShader30InstructionSlots = "};
    ASSERT_EQ(std::size(labels), 68u);
    // Fatal, because the loop uses one index for both arrays: with more lines than labels it would
    // read past the end of labels. An extra or missing line also shows here first.
    ASSERT_EQ(lines.size(), 68u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // A label ends the log's prefix, so the one before it is no other field's tail.
        const size_t at = lines[i].find(labels[i]);
        // Looking for the label alone is not enough. "Caps = " is also found in "DevCaps = " and
        // in "VS20Caps.Caps = ", but there a 'v' or a '.' stands before it and the check fails.
        // Position 0 is accepted for a line without a prefix.
        EXPECT_TRUE(at != std::string::npos &&
                    (at == 0 || lines[i][at - 1] == ' ' || lines[i][at - 1] == ']' ||
                     lines[i][at - 1] == '\t' || lines[i][at - 1] == ':'))
            << i << ": " << lines[i];
    }
    // The same dump is needed a second time, so this relies on NewText returning the text since
    // the watch began, not just what followed the last call.
    const std::string text = log.NewText();
    EXPECT_TRUE(Contains(text, "MaxPointSize = 8192.000000\n"));
    EXPECT_TRUE(Contains(text, "VertexShaderVersion = 3.0\n"));
    EXPECT_TRUE(Contains(text, "PS20Caps.NumTemps = -3\n"));
    EXPECT_TRUE(Contains(text, "GuardBand Left,Top,Right,Botton = "));
}

class AdapterLogStartupTest : public D3DAppTest::StartupFixture {};

TEST_F(AdapterLogStartupTest, StartUpLogsTheAdapterAndItsCapabilities)
{
    auto& application = NewApp();
    // The watch is made before Create, so that the text it returns takes in what start-up logs.
    LogWatch log;
    ASSERT_EQ(application.Create(nullptr), 0);
    const std::string text = log.NewText();
    const size_t adapter = text.find("Adapter description: ");
    const size_t caps = text.find("MaxPixelShader30InstructionSlots = ");
    ASSERT_NE(adapter, std::string::npos) << text;
    // This check is needed besides the order check below: a missing label gives npos, the largest
    // size_t, and would pass as coming after the adapter.
    EXPECT_NE(caps, std::string::npos);
    // A missing date line fails here too, since npos is not less than any position.
    EXPECT_LT(text.find("Local date/time: "), adapter) << "the system report comes first";
    EXPECT_LT(adapter, caps);
}

// A machine whose only adapter is below the program's minimum: the child logs every
// adapter, shows the message and ends.
void StartWithoutUsableAdapter()
{
    // This body runs in the child process, which learns the log's path from the environment
    // variable that the parent passes to StartChild.
    GetProgramLog().Open(std::getenv("ADAPTER_LOG_FILE"));
    Platform::ReferenceAdapterConfig old = Platform::ReferenceDeviceConfig::DefaultAdapter(0);
    old.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    // The whole list is replaced, so no other adapter is left for Create to choose.
    Platform::GetReferenceDeviceConfig().adapters = {old};
    auto application = std::make_unique<D3DAppTest::StartupApp>();
    application->m_dwMinPixelShaderVersion = 20;
    application->Create(nullptr);
    ExitProcess(3); // Create should have ended the process with 0
}

// The string is the key by which StartChild finds this body, so it must stay the same as the name
// used in the test below.
const TestSupport::ChildProcessBody kStartWithoutUsableAdapter("StartWithoutUsableAdapter",
                                                               StartWithoutUsableAdapter);

TEST(AdapterLogChild, WithoutAUsableAdapterEveryAdapterIsLoggedBeforeTheMessage)
{
    const TestSupport::TempDir folder;
    const std::string file = folder / "adapter.log";
    // Boxes recorded by earlier tests are dropped, so the search at the end sees only those shown
    // from here on.
    Platform::ClearRecordedMessageBoxes();
    PROCESS_INFORMATION child =
        ChildProcessTest::StartChild("StartWithoutUsableAdapter", {{"ADAPTER_LOG_FILE", file}});
    const DWORD childId = child.dwProcessId;
    // Exit code 0 means that Create ended the process itself; had it returned, the code would be
    // 3. Waiting for the end also comes before reading the log, which the child is writing until
    // then.
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);

    std::ifstream stream(file);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const size_t none = text.find("No hardware-accelerated Direct3D devices");
    const size_t device = text.find("Device 0:");
    ASSERT_NE(none, std::string::npos) << text;
    ASSERT_NE(device, std::string::npos) << text;
    // The log states the failure first and lists the devices after it. The adapter lines are then
    // searched from "Device 0:" on, so that they count only as part of that list.
    EXPECT_LT(none, device);
    EXPECT_NE(text.find("Adapter description: ", device), std::string::npos) << text;
    EXPECT_NE(text.find("Build: ", device), std::string::npos) << text;

    // This object is never started; it only composes the expected text, so the test follows the
    // program's own wording.
    CD3DApplication messages;
    const std::string message = messages.ComposeErrorMsg(D3DAPPERR_NOHARDWAREDEVICE);
    bool shown = false;
    // The child's boxes are readable from this process, so a match needs both the child's process
    // id and the full text. A box with the same text from another process does not count.
    for (const Platform::MessageBoxRecord& box : Platform::RecordedMessageBoxes())
        shown = shown || (box.processId == childId && box.text == message);
    EXPECT_TRUE(shown) << "the 0x82000005 message";
}

} // namespace
