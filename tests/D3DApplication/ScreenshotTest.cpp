// Screenshots: the file of the front buffer, the next free numbered name in the
// pictures folder, and what each failure throws and gives back.
#include "StartupTestSupport.h"

#include "Engine/D3DApplication/Screenshot.h"
#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Paths.h"
#include "support/TestSandbox.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using D3DAppTest::Monitor;
using D3DAppTest::StartupApp;
using D3DAppTest::StartupFixture;
using Platform::D3D9Call;

// Exercises NextScreenshotPath, ScreenshotWriteError and Screenshot against temporary folders and
// the scripted Direct3D device. The path tests fill a TempDir, point XDG_PICTURES_DIR at it and
// compare the name that is chosen. The capture tests start a full-screen StartupApp, shoot through
// its device, then read back the JPEG files, the call log or the reference counts. The environment
// variable and the device hooks are shared by the whole process, so the redirect is scoped and the
// call log is cleared between start-up and the first shot.
constexpr const char* kProductName = "Glimm Wyldra 3D Screensaver";

// Points the user's pictures folder somewhere else for the life of the object.
class ScopedPicturesFolder {
public:
    explicit ScopedPicturesFolder(const std::filesystem::path& folder)
    {
        // The old text is copied because setenv may invalidate the pointer getenv returned. An
        // unset variable leaves m_Old empty, which the destructor treats differently from a
        // variable set to an empty text.
        if (const char* old = std::getenv("XDG_PICTURES_DIR"))
            m_Old = old;
        setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
    }
    ~ScopedPicturesFolder()
    {
        if (m_Old)
            setenv("XDG_PICTURES_DIR", m_Old->c_str(), 1);
        else
            unsetenv("XDG_PICTURES_DIR");
    }
    // A copy would put the old value back a second time, possibly while another redirect is in
    // force.
    ScopedPicturesFolder(const ScopedPicturesFolder&) = delete;
    ScopedPicturesFolder& operator=(const ScopedPicturesFolder&) = delete;

private:
    std::optional<std::string> m_Old;
};

ULONG ReferenceCount(IUnknown* object)
{
    // COM has no call that only reads the count, but Release returns what remains. The pair leaves
    // the count as it was; the object must not be null.
    object->AddRef();
    return object->Release();
}

// The exception text Screenshot throws, or "" when it returns.
template <typename Exception> std::string ThrownText(const std::function<void()>& call)
{
    // Only Exception and types derived from it are caught. Anything else leaves the function and
    // GoogleTest reports it as a failure, so a wrong exception type cannot pass as the right text.
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "";
}

TEST(NextScreenshotPathTest, TheFirstFreeNumberInThePicturesFolder)
{
    TestSupport::TempDir pictures;
    ScopedPicturesFolder scope(pictures.Path());
    const std::string base = std::string(kProductName) + " Screenshot ";
    TestSupport::WriteFile(pictures.Path() / (base + "01.jpg"), "x");
    TestSupport::WriteFile(pictures.Path() / (base + "02.jpg"), "x");
    // Taken before the call, so the later comparison shows only searches that NextScreenshotPath
    // itself left open.
    const size_t openSearches = Platform::OpenFindSearchCount();

    const std::string path = NextScreenshotPath(kProductName);
    EXPECT_TRUE(D3DAppTest::EndsWith(path, "\\Glimm Wyldra 3D Screensaver Screenshot 03.jpg")) << path;
    // The returned path has Windows separators; NativePath turns it into the host path, which must
    // lie in the redirected folder.
    EXPECT_EQ(Platform::NativePath(path), pictures.Path() / (base + "03.jpg"));
    EXPECT_EQ(Platform::OpenFindSearchCount(), openSearches) << "every search is closed";
}

TEST(NextScreenshotPathTest, NumbersGrowToThreeDigitsAndTheLastIsUsedAgain)
{
    TestSupport::TempDir pictures;
    ScopedPicturesFolder scope(pictures.Path());
    const auto numbered = [](int number) {
        char text[8];
        // The width of two is a minimum: 7 gives "07" and 100 gives "100". Eight characters hold
        // three digits and the terminator with room to spare.
        std::snprintf(text, sizeof text, "%02i", number);
        return std::string("Shot Screenshot ") + text + ".jpg";
    };
    for (int number = 1; number <= 99; ++number)
        TestSupport::WriteFile(pictures.Path() / numbered(number), "");
    EXPECT_TRUE(D3DAppTest::EndsWith(NextScreenshotPath("Shot"), "\\Shot Screenshot 100.jpg"));
    // With 1 to 99 still on disk, this fills the rest of the range, so no number up to 999 is
    // free.
    for (int number = 100; number <= 999; ++number)
        TestSupport::WriteFile(pictures.Path() / numbered(number), "");
    EXPECT_TRUE(D3DAppTest::EndsWith(NextScreenshotPath("Shot"), "\\Shot Screenshot 999.jpg"))
        << "all taken: the last one is overwritten";
}

TEST(NextScreenshotPathTest, WithoutAPicturesFolderTheShotGoesToDriveC)
{
    TestSupport::TempDir parent;
    // The parent exists but "missing" is never created, so the variable names a folder that is not
    // there.
    ScopedPicturesFolder scope(parent.Path() / "missing");
    EXPECT_EQ(NextScreenshotPath(kProductName), "C:\\Glimm Wyldra 3D Screensaver Screenshot 01.jpg");
}

TEST(ScreenshotWriteErrorTest, ThrowsTheWriteFailureForThePath)
{
    EXPECT_EQ(ThrownText<std::runtime_error>([] { ScreenshotWriteError("C:\\shot.jpg"); }),
              "Function \"Screenshot\": Could not write all data to file \"C:\\shot.jpg\".");
}

class ScreenshotTest : public StartupFixture {
protected:
    StartupApp& StartedApp()
    {
        StartupApp& application = NewApp();
        // Set before Create, because ConfigureBeforeDevice copies it into m_bWindowed during
        // start-up.
        application.windowed = FALSE;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(application.Create(nullptr), 0);
        Platform::GetD3D9TestHooks().EnableCallLog();
        Platform::GetD3D9TestHooks().ClearCallLog();
        return application;
    }

    // The swap chain each front-buffer read asked for.
    static std::vector<uint64_t> FrontBufferHeads()
    {
        std::vector<uint64_t> heads;
        for (const Platform::D3D9CallRecord& record : Platform::GetD3D9TestHooks().CallLog())
            if (record.call == D3D9Call::GetFrontBufferData)
                heads.push_back(record.args[0]);
        return heads;
    }

    static std::pair<UINT, UINT> JpegSize(const std::filesystem::path& path)
    {
        // Decoding the file, rather than testing that it exists, also shows that a readable JPEG
        // was written.
        const std::string file = TestSupport::ReadFile(path);
        Platform::DecodedImage image;
        std::string error;
        EXPECT_TRUE(
            Platform::DecodeJpeg(reinterpret_cast<const BYTE*>(file.data()), file.size(), image, error))
            << error;
        return {image.width, image.height};
    }

    TestSupport::TempDir folder;
};

TEST_F(ScreenshotTest, ANullDeviceIsRefused)
{
    // invalid_argument is a logic_error, not a runtime_error, so this case needs a different catch
    // type from the other failures.
    EXPECT_EQ(ThrownText<std::invalid_argument>([] { Screenshot(0, false, nullptr, kProductName, nullptr); }),
              "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
}

TEST_F(ScreenshotTest, WithoutAPathTheShotGetsTheNextNumberedName)
{
    ScopedPicturesFolder scope(folder.Path());
    StartupApp& application = StartedApp();
    Screenshot(0, false, application.m_pd3dDevice, kProductName, nullptr);
    // The first shot is now on disk as 01, so this one must move on to 02.
    Screenshot(0, false, application.m_pd3dDevice, kProductName, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Glimm Wyldra 3D Screensaver Screenshot 01.jpg"));
    EXPECT_EQ(JpegSize(folder.Path() / "Glimm Wyldra 3D Screensaver Screenshot 02.jpg"),
              std::make_pair(1280u, 720u));
}

TEST_F(ScreenshotTest, EachFailureThrowsItsTextAndGivesBackWhatItTook)
{
    StartupApp& application = StartedApp();
    IDirect3DDevice9* device = application.m_pd3dDevice;
    // Baselines are taken after start-up and before any shot, so a later difference can only come
    // from the failed calls.
    const ULONG deviceCount = ReferenceCount(device);
    const ULONG direct3DCount = ReferenceCount(application.m_pD3D);
    const std::string path = folder / "shot.jpg";
    const std::string missingFolder = folder / "missing\\shot.jpg";
    auto shoot = [&](const std::string& file) {
        return ThrownText<std::runtime_error>([&] { Screenshot(0, false, device, nullptr, file.c_str()); });
    };

    // The failures follow the order of the steps: surface, front-buffer read, file. Each case gets
    // one step further than the last, and the third has no scripted failure, only a folder that
    // does not exist.
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::CreateOffscreenPlainSurface, E_OUTOFMEMORY);
    EXPECT_EQ(shoot(path), "Function \"Screenshot\": IDirect3DDevice8::CreateOffscreenPlainSurface failed.");
    Platform::GetD3D9TestHooks().FailNext(D3D9Call::GetFrontBufferData, D3DERR_INVALIDCALL);
    EXPECT_EQ(shoot(path), "Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
    EXPECT_EQ(shoot(missingFolder),
              "Function \"Screenshot\": The file \"" + missingFolder + "\" could not be created.");
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file from the failed steps";

    // A Direct3D 9 surface holds a reference on its device, so one left unreleased would show here
    // as a higher count.
    EXPECT_EQ(ReferenceCount(device), deviceCount) << "the surfaces went";
    EXPECT_EQ(ReferenceCount(application.m_pD3D), direct3DCount) << "Direct3D went back";
}

TEST_F(ScreenshotTest, AMultiHeadDeviceCapturesTheAdaptersOwnHead)
{
    UseMonitors({Monitor(0), Monitor(1280, 60, 1024, 768)});
    // Both adapters name adapter 0 as their master, with places 0 and 1 in a group of two, which
    // describes one card with two heads.
    for (UINT i = 0; i < 2; ++i) {
        D3DCAPS9& caps = Config().adapters[i].caps;
        caps.MasterAdapterOrdinal = 0;
        caps.AdapterOrdinalInGroup = i;
        caps.NumberOfAdaptersInGroup = 2;
    }
    StartupApp& application = NewApp();
    application.windowed = FALSE;
    application.m_bMultiHead = TRUE;
    ASSERT_EQ(application.Create(nullptr), 0);
    Platform::GetD3D9TestHooks().EnableCallLog();
    Platform::GetD3D9TestHooks().ClearCallLog();

    const std::string multiHead = folder / "multi.jpg";
    const std::string singleHead = folder / "single.jpg";
    Screenshot(1, true, application.m_pd3dDevice, nullptr, multiHead.c_str());
    Screenshot(1, false, application.m_pd3dDevice, nullptr, singleHead.c_str());
    // The flag decides the swap chain: with true, adapter 1 reads chain 1; with false, the same
    // adapter reads chain 0.
    EXPECT_EQ(FrontBufferHeads(), (std::vector<uint64_t>{1, 0}));
    // The size of what the adapter shows now (the head's full-screen mode), not head 0's.
    D3DDISPLAYMODE shown{};
    ASSERT_EQ(application.m_pD3D->GetAdapterDisplayMode(1, &shown), D3D_OK);
    // Head 0 is 1280 wide. If adapter 1 had that width too, the size checks below could not tell
    // the two heads apart.
    ASSERT_NE(shown.Width, 1280u);
    EXPECT_EQ(JpegSize(multiHead), std::make_pair(shown.Width, shown.Height));
    EXPECT_EQ(JpegSize(singleHead), std::make_pair(shown.Width, shown.Height));
}

} // namespace
