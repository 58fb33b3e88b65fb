// The wallpaper's desktop output on the overlay route: its set-up, the overlay
// shader, the frames handed to the desktop renderer, the key colour and the
// per-frame errors.
#include "WallpaperTestSupport.h"

#include "D3DApplication/Desktop/OverlayRenderer.h"

#include "Engine/Graphics/ManagedTexture.h"
#include "Platform/ChildProcessHelper.h"
#include "Platform/D3DX9Shader.h"
#include "support/BuiltInText.h"
#include "support/ChildProcessBody.h"
#include "support/TestSandbox.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace WallpaperTest;
using D3DAppTest::LogWatch;

class WallpaperOutputTest : public WallpaperFixture {};

// Moves on by one character after a hit, so overlapping hits count: "aa" is found twice in "aaa".
// An empty part would count once for each position, the end included.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Copies the bytes, so the result outlives the buffer it came from; size is in bytes.
std::vector<BYTE> Tokens(const void* code, size_t size)
{
    const auto* bytes = static_cast<const BYTE*>(code);
    return std::vector<BYTE>(bytes, bytes + size);
}

// The first GetFunction call, without a buffer, only asks for the size in bytes; the second fills
// the vector. The shader must not be null.
std::vector<BYTE> ShaderTokens(IDirect3DPixelShader9* shader)
{
    UINT size = 0;
    shader->GetFunction(nullptr, &size);
    std::vector<BYTE> tokens(size);
    shader->GetFunction(tokens.data(), &size);
    return tokens;
}

// Gives the byte code to compare a device's shader with, or an empty vector when the text does not
// assemble. The tokens are copied before the buffer's reference is released on return.
std::vector<BYTE> Assembled(const std::string& text)
{
    ComReference<ID3DXBuffer> code;
    D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, code.Receive(),
                       nullptr);
    return code ? Tokens(code->GetBufferPointer(), code->GetBufferSize()) : std::vector<BYTE>{};
}

TEST_F(WallpaperOutputTest, SetUpSwitchesCompositionOffRecordsTheBackgroundAndOpensTheOverlayAtTheFrameSize)
{
    // Not the default 64 x 48, so a size that is fixed somewhere instead of taken from the monitor
    // shows up below.
    ClearingApp& application = StartWallpaper(96, 64);
    EXPECT_FALSE(application.m_bEmbeddedRoute);
    EXPECT_TRUE(application.m_bDesktopOutputReady);
    // Starts as TRUE so that a query that writes nothing fails the test.
    BOOL composition = TRUE;
    DwmIsCompositionEnabled(&composition);
    EXPECT_FALSE(composition);

    ASSERT_NE(application.m_pRenderToDesktop, nullptr);
    RenderToDesktop& output = *application.m_pRenderToDesktop;
    EXPECT_TRUE(output.IsInitialized());
    // Read before any frame is presented, so these are the values recorded by the set-up itself.
    const DesktopBackground& saved = output.Background();
    EXPECT_TRUE(saved.m_bSaved);
    EXPECT_EQ(saved.m_SavedColor, kUserColor);
    EXPECT_EQ(saved.m_strSavedWallpaper, kUserWallpaper);
    EXPECT_EQ(saved.m_strSavedStyle, kUserStyle);
    EXPECT_TRUE(saved.m_bChangesSystemColor);
    EXPECT_EQ(saved.m_KeyColor, 0u) << "no key colour before the second frame";

    ASSERT_NE(output.m_pOverlayRenderer, nullptr);
    // Frames go through m_pActiveRenderer, the pointer that Spy redirects in other tests; after
    // the set-up it has to point at the overlay renderer.
    EXPECT_EQ(output.m_pActiveRenderer, output.m_pOverlayRenderer.get());
    EXPECT_EQ(output.m_pOverlayRenderer->m_nWidth, 96);
    EXPECT_EQ(output.m_pOverlayRenderer->m_nHeight, 64);
    EXPECT_TRUE(output.m_pOverlayRenderer->m_bShaderFrames) << "the built-in shader";
    ASSERT_TRUE(application.m_pOverlayShader);
    // Compares byte code with byte code: the built-in text is assembled here the same way, so
    // layout and comments in the source do not matter.
    EXPECT_EQ(ShaderTokens(application.m_pOverlayShader.Get()),
              Assembled(TestSupport::BuiltInText("OVERLAY.PSH")));

    // GetRenderTargetData copies only into a system-memory surface of the same size and format as
    // the render target, so pool, format and width all matter to the read-back.
    D3DSURFACE_DESC lockable{};
    application.m_pWallpaperLockableTexture->GetLevelDesc(0, &lockable);
    EXPECT_EQ(lockable.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(lockable.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(lockable.Width, 96u);
    EXPECT_EQ(application.m_pWallpaperFrameTarget->GetWidth(), 96u);
    EXPECT_EQ(application.m_pWallpaperYuvTarget->GetHeight(), 64u);
}

// The overlay shader of the working folder comes before the built-in one; with
// neither usable the frames go out as RGB and the processor converts them.
TEST_F(WallpaperOutputTest, TheWorkingFoldersShaderWinsAndWithoutOneTheFramesStayRgb)
{
    // Valid, and plainly different from the built-in shader: it returns constant red, so its
    // tokens show which source was used.
    const std::string redShader = "ps.1.1\ndef c0, 1.0, 0.0, 0.0, 1.0\nmov r0, c0\n";
    struct ShaderCase {
        const char* file;     // text of "Overlay.psh" in the working folder, null for none
        const char* resource; // replaces the built-in resource, null keeps it
        bool shaderFrames;
    };
    // The first case leaves the built-in shader usable, so the file has to win over it. The other
    // two leave nothing usable, once without a file and once with a broken one.
    const ShaderCase cases[] = {
        {redShader.c_str(), nullptr, true},
        {nullptr, "not a shader\n", false},
        {"not a shader either\n", "not a shader\n", false},
    };
    // The working folder belongs to the whole process, so it is kept here and put back right after
    // the start, before the temporary folder is removed at the end of the pass.
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const ShaderCase& test : cases) {
        SCOPED_TRACE(test.file != nullptr ? test.file : "no file");
        const TestSupport::TempDir folder;
        std::filesystem::current_path(folder.Path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the application looks for it.
        if (test.file != nullptr)
            std::ofstream(folder / "Overlay.psh") << test.file;
        if (test.resource != nullptr)
            Platform::OverrideResource(RT_RCDATA, "OVERLAY.PSH", test.resource);
        // Made before the start, because the assembly failure is logged during the set-up.
        LogWatch log;
        ClearingApp& application = StartWallpaper();
        std::filesystem::current_path(previous);

        RenderToDesktop& output = *application.m_pRenderToDesktop;
        // The renderer's flag and the application's shader have to agree: with the flag set and no
        // shader, RGB pixels would be read as YUV.
        EXPECT_EQ(output.m_pOverlayRenderer->m_bShaderFrames, test.shaderFrames);
        EXPECT_EQ(static_cast<bool>(application.m_pOverlayShader), test.shaderFrames);
        if (test.shaderFrames)
            EXPECT_EQ(ShaderTokens(application.m_pOverlayShader.Get()), Assembled(redShader));
        else
            EXPECT_NE(log.NewText().find("Failed to assemble overlay shader.\n"), std::string::npos);
        EXPECT_TRUE(application.m_bDesktopOutputReady) << "a shader problem does not fail the set-up";
        // Also drops this case's resource override, which would otherwise reach into the next one.
        TearDown();
        SetUp();
    }
}

// Rows the lockable texture lays out further apart than width x 4 reach the renderer
// packed: a left and a right half stay where they are in every row.
TEST_F(WallpaperOutputTest, RowsWithAWiderPitchReachTheRendererUnskewed)
{
    constexpr UINT kWidth = 48;
    constexpr UINT kHeight = 16;
    constexpr UINT kAlignment = 256; // 48 x 4 = 192 bytes a row, 256 with the alignment
    Platform::Version::Configure() = {kVistaMajor, kVistaMinor, kVistaBuild};
    UseMonitors({D3DAppTest::Monitor(0, 60, kWidth, kHeight)});
    // Has to be set before the start, which creates the lockable texture.
    Config().systemMemoryRowAlignment = kAlignment;
    Platform::OverrideResource(RT_RCDATA, "OVERLAY.PSH", "no shader: the colours stay as drawn");
    ClearingApp& application = StartConfigured();
    D3DLOCKED_RECT locked{};
    // Locked only to learn the pitch, and unlocked at once so that the frame below can lock it
    // itself.
    ASSERT_EQ(application.m_pWallpaperLockableTexture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY),
              D3D_OK);
    application.m_pWallpaperLockableTexture->UnlockRect(0);
    // Proves that the rows really are padded; with a pitch of 192 the test would pass without any
    // packing.
    EXPECT_EQ(locked.Pitch, static_cast<INT>(kWidth * 4 + 64));

    // Two colours make a skew visible. The 64 bytes of padding are 16 pixels, so if they were
    // handed over too, row 1 would begin with 16 stray pixels and its left half would start at
    // column 16.
    application.leftColor = 0x00FF00;
    application.rightColor = 0x0000FF;
    FrameSpy& spy = Spy(application);
    Frame(application);
    // Checked before the loops, which index all 48 x 16 = 768 pixels.
    ASSERT_EQ(spy.frame.size(), kWidth * kHeight);
    // Columns 0 to 23 must be green and 24 to 47 blue in every row; the first wrong pixel ends the
    // test.
    for (UINT row = 0; row < kHeight; ++row)
        for (UINT column = 0; column < kWidth; ++column)
            ASSERT_EQ(spy.frame[row * kWidth + column] & 0xFFFFFFu,
                      column < kWidth / 2 ? 0x00FF00u : 0x0000FFu)
                << "row " << row << ", column " << column;
}

TEST_F(WallpaperOutputTest, TheKeyColorGoesOnWithTheSecondFrameOnlyOnce)
{
    ClearingApp& application = StartWallpaper();
    application.SetColor(0xC82828);
    Frame(application);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kUserColor);
    EXPECT_FALSE(application.m_bKeyColorApplied);
    // The first desktop pixel still has the user's colour, 0x00336699 as a COLORREF and 0x996633
    // in the capture's order.
    EXPECT_EQ(Platform::CaptureDesktop().pixels.front() & 0xFFFFFFu, 0x996633u) << "no overlay shown yet";

    Frame(application);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kKey);
    EXPECT_TRUE(application.m_bKeyColorApplied);
    // The renderer must hold the same key as the system colour, since the overlay shows only where
    // the desktop has its key.
    EXPECT_EQ(application.m_pRenderToDesktop->m_pOverlayRenderer->m_dwKeyColor, kKey);

    // A colour the user sets now is not keyed over again.
    SetBackgroundColor(kUserColor);
    // m_bKeyColorApplied is already set, so this frame leaves the system colour as it finds it.
    Frame(application);
    EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), kUserColor);
}

TEST_F(WallpaperOutputTest, APersistingReadBackFaultIsLoggedOnce)
{
    ClearingApp& application = StartWallpaper();
    LogWatch log;
    // Fails the next two read-backs, one for each frame below. PresentToDesktop is called directly
    // because the test needs its error code, while Frame expects success.
    Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::GetRenderTargetData, D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.PresentToDesktop(), D3DERR_INVALIDCALL);
    EXPECT_EQ(application.RenderFrame(), 0);
    EXPECT_EQ(application.PresentToDesktop(), D3DERR_INVALIDCALL);
    EXPECT_EQ(Count(log.NewText(), "Wallpaper render error: failed to get render target data.\n"), 1u);
    // The prefix is counted as well, so a second wallpaper error with other words would also fail
    // the test.
    EXPECT_EQ(Count(log.NewText(), "Wallpaper render error:"), 1u);
    EXPECT_TRUE(application.m_bWallpaperErrorReported);

    // The scene draws into the frame target again after the failed shader pass.
    ComReference<IDirect3DSurface9> target;
    ComReference<IDirect3DSurface9> frame;
    // This call and GetSurfaceLevel each add a reference, which the two ComReferences release.
    application.m_pd3dDevice->GetRenderTarget(0, target.Receive());
    application.m_pWallpaperFrameTarget->GetTexture()->GetSurfaceLevel(0, frame.Receive());
    EXPECT_EQ(target.Get(), frame.Get());
}

TEST_F(WallpaperOutputTest, ARefusedLockableTextureFailsTheSetUp)
{
    // The first set-up succeeds and leaves the ready flag true, so the second one, called by hand
    // below, has to clear it.
    ClearingApp& application = StartWallpaper();
    LogWatch log;
    // Armed after the start, so it hits the first texture that the repeated set-up creates, which
    // is the lockable one.
    Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::CreateTexture, E_OUTOFMEMORY);
    EXPECT_EQ(application.SetupRenderToDesktop(), E_OUTOFMEMORY);
    EXPECT_FALSE(application.m_bDesktopOutputReady);
    EXPECT_NE(log.NewText().find("Failed to create wallpaper lockable texture: E_OUTOFMEMORY\n"),
              std::string::npos);
}

// A wallpaper start whose set-up fails as WALLPAPER_FAULT says: "texture" (the
// lockable texture refused, before composition is touched) or "overlay" (no
// destination colour key, after composition went off).
void StartWithFailingSetUp()
{
    Platform::Version::Configure() = {kVistaMajor, kVistaMinor, kVistaBuild};
    // Any value other than "texture" selects the overlay fault. Either fault has to be armed
    // before Create, which runs the set-up.
    if (ChildProcessTest::Setting("WALLPAPER_FAULT") == "texture")
        Platform::GetD3D9TestHooks().FailNext(Platform::D3D9Call::CreateTexture, E_OUTOFMEMORY);
    else
        Platform::DirectDraw::ConfigureFaults().noDestinationKey = true;
    auto application = std::make_unique<ClearingApp>();
    application->m_bWallpaperMode = true;
    application->Create(nullptr);
    ExitProcess(3); // the failed set-up should have ended the process with 0
}

// The parent starts the child by this string, not by the function's name, so the two strings have
// to stay equal.
const TestSupport::ChildProcessBody kFailingSetUp("StartWallpaperWithFailingSetUp", StartWithFailingSetUp);

// A plain TEST without the fixture: the application exists only in the child, and the parent looks
// at what it left behind.
TEST(WallpaperOutputChild, AFailedSetUpShowsTheBoxEndsWithZeroAndLeavesCompositionOn)
{
    for (const char* fault : {"texture", "overlay"}) {
        SCOPED_TRACE(fault);
        // Cleared for each pass, so a box from the previous fault cannot satisfy this one.
        Platform::ClearRecordedMessageBoxes();
        DwmEnableComposition(DWM_EC_ENABLECOMPOSITION);
        PROCESS_INFORMATION child =
            ChildProcessTest::StartChild("StartWallpaperWithFailingSetUp", {{"WALLPAPER_FAULT", fault}});
        // Copied before FinishChild takes the process information, because the search below still
        // needs the id.
        const DWORD childId = child.dwProcessId;
        EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
        // The box has to match in process, text, caption and type at once, so one shown by another
        // process does not count.
        bool shown = false;
        for (const Platform::MessageBoxRecord& box : Platform::RecordedMessageBoxes())
            shown = shown || (box.processId == childId && box.text == "Failed to setup wallpaper" &&
                              box.caption == "Error" && box.type == MB_ICONERROR);
        EXPECT_TRUE(shown);
        // Starts as FALSE, the failing value, so a query that writes nothing cannot pass as
        // composition on.
        BOOL composition = FALSE;
        DwmIsCompositionEnabled(&composition);
        EXPECT_TRUE(composition);
    }
    Platform::ClearRecordedMessageBoxes();
}

} // namespace
