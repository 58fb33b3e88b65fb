// The shell's sound side: DirectSound and the music player at the start, the sound
// effects it loads and their volumes, the distance factor of the scene's markers, the
// monitor's power, the mute key, the wallpaper's switches and pauses, and the end.
#include "ShellTestSupport.h"

#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"
#include "Engine/Sound/DirectSoundDevice.h"
#include "Engine/Sound/MusicPlayer.h"
#include "Engine/Sound/SoundObject.h"
#include "Engine/Sound/SoundVolume.h"
#include "Platform/Sound/SoundTestHooks.h"
#include "Platform/Win32/TestClock.h"
#include "Platform/Windows/Messages.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using D3DAppTest::LogWatch;
using ShellTest::ShellFixture;
using ShellTest::TestShell;

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" occurs twice in "aaa". An empty part would count the text's length plus one.
int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The volume the sound's buffer plays at now (0 when muted or without a buffer).
int BufferVolume(SoundObject& sound)
{
    return sound.GetVolume();
}

// LoadSound hands back a SoundObject even when nothing could be loaded, so a non-null pointer
// proves little. The buffer's size tells the two apart: the zeroed caps leave it at 0 for a sound
// without a buffer.
bool HasBuffer(SoundObject& sound)
{
    DSBCAPS caps{};
    return sound.GetCaps(caps).dwBufferBytes != 0;
}

// Fixture for shells whose sound is set up by calling InitSounds directly. The sound hooks are
// shared by the whole process, so they are reset on both sides of each test; otherwise a queued
// failure or a call log would reach the next one.
class ScreensaverSoundTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Platform::GetSoundTestHooks().Reset();
    }
    void TearDown() override
    {
        ShellFixture::TearDown(); // the shell goes, releasing what its clean-up did not
        // Comes after the shell is gone, so that the calls made while it releases its sounds are
        // not left in the hooks.
        Platform::GetSoundTestHooks().Reset();
    }

    // A shell that never ran Create, with its sound settings in memory.
    TestShell& SoundShell(int disableSound, int disableMusic, int soundsVolume = 100)
    {
        TestShell& shell = NewShell();
        // Written straight into m_Settings and not into the registry, so anything StoredSetting
        // finds later was stored by the shell itself. It has to happen before InitSounds, which
        // decides by these values.
        shell.m_Settings.Get("DisableSound") = NodeValue(disableSound);
        shell.m_Settings.Get("DisableMusic") = NodeValue(disableMusic);
        shell.m_Settings.Get("SoundsVolumePercentage") = NodeValue(soundsVolume);
        return shell;
    }

    // Gives the raw registry text with its type prefix, such as "2: 0", or "(none)" when the value
    // can't be read. Tests use it to tell a change in memory from a stored one.
    static std::string StoredSetting(const char* name)
    {
        std::string text;
        if (FAILED(ReadRegistryString(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, name, text, true)))
            return "(none)";
        return text;
    }
};

TEST_F(ScreensaverSoundTest, DisabledSoundOpensDirectSoundForTheMusicOnlyAndSoundsStaySilent)
{
    TestShell& shell = SoundShell(1, 0);
    shell.InitSounds();
    EXPECT_FALSE(shell.m_bSoundReady);
    EXPECT_TRUE(shell.m_bMusicReady);
    EXPECT_NE(shell.m_pMusicPlayer, nullptr);
    // DirectSound is open although sounds are disabled, because the music needs it as well.
    EXPECT_NE(GetDirectSound(), nullptr);
    // With sounds disabled, LoadSound still returns an object and enters it in m_Sounds; it merely
    // has no buffer. Callers can therefore use the result without asking whether sound is on.
    SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", false, false);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(HasBuffer(*sound));
    ASSERT_EQ(shell.m_Sounds.size(), 1u);
    EXPECT_EQ(shell.m_Sounds[0], sound);

    const bool wanted[] = {shell.m_bSoundWanted, shell.m_bMusicWanted};
    EXPECT_FALSE(wanted[0] || wanted[1]);
    // The old address is kept for comparison: a second InitSounds that built another player would
    // replace the pointer.
    CMusicPlayer* player = shell.m_pMusicPlayer;
    shell.InitSounds();
    EXPECT_EQ(shell.m_pMusicPlayer, player) << "a second call does nothing";
}

TEST_F(ScreensaverSoundTest, AFailingDirectSoundDisablesSoundAndMusicInMemoryOnly)
{
    TestShell& shell = SoundShell(0, 0);
    // Two failures are queued because InitSounds tries DirectSound once for the sounds and once
    // for the music. The two warnings counted below stand for these two tries.
    Platform::GetSoundTestHooks().FailNext(Platform::SoundCall::DirectSoundCreate8, DSERR_NODRIVER, 2);
    LogWatch log;
    shell.InitSounds();
    EXPECT_EQ(CountOf(log.NewText(), "Warning: DirectSound init failed!\n"), 2);
    // Both switches go from 0 to 1 in m_Settings, while the registry checks below find nothing
    // written. The failure therefore counts for this run only, and the next start reads the user's
    // own choice.
    EXPECT_EQ(shell.m_Settings.Get("DisableSound").GetInt(), 1);
    EXPECT_EQ(shell.m_Settings.Get("DisableMusic").GetInt(), 1);
    EXPECT_FALSE(shell.m_bSoundReady);
    EXPECT_FALSE(shell.m_bMusicReady);
    EXPECT_NE(shell.m_pMusicPlayer, nullptr) << "made whatever the settings say";
    EXPECT_EQ(StoredSetting("DisableSound"), "(none)");
    EXPECT_EQ(StoredSetting("DisableMusic"), "(none)");
}

// The reader follows the name's ending: only ".wav" and ".WAV" after a name are WAV.
TEST_F(ScreensaverSoundTest, TheReaderKindFollowsTheExactEndingOfTheName)
{
    TestSupport::TempDir folder;
    // All four files hold the same valid WAV data, so a load that fails can only come from the
    // name.
    for (const char* name : {"a.Wav", "a.wav", "b.WAV", "c.ogg"})
        ASSERT_TRUE(TestSupport::WriteResourceToFile("TONE_MONO.WAV", folder.Path() / name));
    // The reverse case: OGG data under a WAV name. The name picks the WAV reader, which then can't
    // read the contents.
    ASSERT_TRUE(TestSupport::WriteResourceToFile("TONE_STEREO.OGG", folder.Path() / "d.wav"));
    TestShell& shell = SoundShell(0, 1);
    shell.InitSounds();
    ASSERT_TRUE(shell.m_bSoundReady);
    const struct {
        const char* file;
        bool loads;
    } cases[] = {{"a.Wav", false}, {"a.wav", true}, {"b.WAV", true}, {"c.ogg", false}, {"d.wav", false}};
    for (const auto& c : cases) {
        // A new watch for each file, so that an error logged for the one before doesn't count
        // against this one.
        LogWatch log;
        const std::string path = folder / c.file;
        SoundObject* sound = shell.LoadSound(path, false, false);
        // The pointer is used without a null check even in the failing rows, since LoadSound
        // returns an object there too.
        EXPECT_EQ(HasBuffer(*sound), c.loads) << c.file;
        EXPECT_NE(log.NewText().find("Loading sound " + path + "\n"), std::string::npos);
        // Compares two truths: an error has to be logged when the load fails and must be absent
        // when it works.
        EXPECT_EQ(log.NewText().find("Error in ") != std::string::npos, !c.loads) << c.file;
    }
}

TEST_F(ScreensaverSoundTest, TheFirstSoundWarmsTheDeviceUpSilentlyAndKeepsItsVolume)
{
    TestShell& shell = SoundShell(0, 1, 80);
    shell.InitSounds();
    auto& hooks = Platform::GetSoundTestHooks();
    // Switched on after InitSounds, so the log holds the calls of LoadSound and none from opening
    // the device.
    hooks.EnableCallLog();
    SoundObject* first = shell.LoadSound("TONE_MONO.WAV", false, false);
    using Platform::SoundCall;
    std::vector<SoundCall> kinds;
    std::vector<std::string> arguments;
    // Keeps three kinds of call and drops the rest. The kinds and their arguments are pushed
    // together, so one index fits both lists.
    for (const auto& record : hooks.CallLog())
        if (record.call == SoundCall::SetVolume || record.call == SoundCall::Play ||
            record.call == SoundCall::Stop) {
            kinds.push_back(record.call);
            arguments.push_back(record.arguments);
        }
    // The warm-up plays the sound once where nobody hears it: volume down, play, stop, volume back
    // up.
    const std::vector<SoundCall> warmUp = {SoundCall::SetVolume, SoundCall::Play, SoundCall::Stop,
                                           SoundCall::SetVolume};
    // Guards the step back by four from the end in the next line, which would leave the vector if
    // fewer calls had been logged.
    ASSERT_GE(kinds.size(), warmUp.size());
    // Only the last four calls are compared, so loading may set a volume of its own before the
    // warm-up begins.
    EXPECT_TRUE(std::equal(warmUp.begin(), warmUp.end(), kinds.end() - 4));
    // The fourth call from the end is the warm-up's first SetVolume. DirectSound counts volume in
    // hundredths of a decibel, and -10000 is its lowest value.
    EXPECT_EQ(arguments[arguments.size() - 4], "-10000") << "silent";
    EXPECT_EQ(BufferVolume(*first), 80);
    EXPECT_EQ(hooks.CountCalls(Platform::SoundCall::Play), 1u);

    // Cleared so that the count below covers the second load alone; the Play of the first warm-up
    // would otherwise still be in it.
    hooks.ClearCallLog();
    shell.LoadSound("TONE_MONO.WAV", false, false);
    EXPECT_EQ(hooks.CountCalls(Platform::SoundCall::Play), 0u) << "only the first sound";
}

TEST_F(ScreensaverSoundTest, TheVolumeOfOnly3DSoundsFollowsTheSettingsPercentage)
{
    TestShell& shell = SoundShell(0, 1, 80);
    shell.InitSounds();
    SoundObject* flat = shell.LoadSound("TONE_MONO.WAV", false, false);
    // The second argument asks for a 3-D sound. DirectSound gives 3-D control to mono buffers
    // only, hence the mono tone.
    SoundObject* spatial = shell.LoadSound("TONE_MONO.WAV", true, false);
    ASSERT_TRUE(spatial->Is3D());
    // The percentage is taken of the volume in the settings: 50 percent of 80 is 40. With true the
    // flat sound is passed over and stays at 80.
    shell.SetSoundsVolume(50, true);
    EXPECT_EQ(BufferVolume(*spatial), 40);
    EXPECT_EQ(BufferVolume(*flat), 80);
    // With false the flat sound is scaled as well, from 80 to 40.
    shell.SetSoundsVolume(50, false);
    EXPECT_EQ(BufferVolume(*flat), 40);
}

TEST_F(ScreensaverSoundTest, TwoMarkersSetTheDistanceFactorAndMarkersAtOnePlaceLogAnError)
{
    // The factor is one divided by the distance between the markers: 1 / 2.5 = 0.4. At distance 0
    // there is no such quotient, and an error is logged in its place.
    const struct {
        float apart;
        const char* logged;
    } cases[] = {{2.5f, " SetDistanceFactor: 0.400000\n"}, {0.0f, "Error in "}};
    for (const auto& c : cases) {
        TestShell& shell = SoundShell(0, 1);
        shell.m_pMainScene = new Scene(nullptr);
        // InitSounds finds the two markers by these names, so they are part of what is tested.
        auto* first = new Object("Dummy_meter01");
        auto* second = new Object("Dummy_meter02");
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 1.0f, 2.0f, 3.0f);
        first->GetWorldMatrix() = place;
        // Only y differs between the two places, which makes the distance exactly the row's value.
        D3DXMatrixTranslation(&place, 1.0f, 2.0f + c.apart, 3.0f);
        second->GetWorldMatrix() = place;
        shell.m_pMainScene->AddObject(first);
        shell.m_pMainScene->AddObject(second);
        LogWatch log;
        // The scene and both markers have to be in place by now, because InitSounds looks them up
        // and sets the factor.
        shell.InitSounds();
        EXPECT_NE(log.NewText().find(c.logged), std::string::npos) << log.NewText();
        // The factor is read only for markers that lie apart; for the other row the logged error
        // is the whole expectation.
        if (c.apart > 0.0f)
            EXPECT_FLOAT_EQ(GetDistanceFactor(), 0.4f);
        // The test made this scene, so it deletes it, and clears the pointer before the shell goes
        // so that the shell can't reach a deleted scene.
        delete shell.m_pMainScene;
        shell.m_pMainScene = nullptr;
        // Ends the shell and releases its sound before the next row builds another. The reference
        // above is dangling from here on.
        app.reset();
    }
}

TEST_F(ScreensaverSoundTest, TheMonitorsPowerSilencesAndRestoresTheSounds)
{
    TestShell& shell = SoundShell(0, 0, 80);
    shell.m_Settings.Get("MusicVolumePercentage") = NodeValue(60);
    shell.InitSounds();
    SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", false, false);
    // The argument 1 silences and 0 restores. The sound comes back at the 80 of the settings, not
    // at full volume, so the percentage survives the silence.
    shell.OnMonitorPower(1);
    EXPECT_EQ(BufferVolume(*sound), 0);
    shell.OnMonitorPower(0);
    EXPECT_EQ(BufferVolume(*sound), 80);
}

TEST_F(ScreensaverSoundTest, TheMuteKeyMutesThenUnmutesEverySound)
{
    TestShell& shell = SoundShell(0, 0);
    shell.InitSounds();
    SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", false, false);
    // One key does both: the first press mutes, the second brings back the 100 from the settings.
    // OnHotKey returns true each time.
    EXPECT_TRUE(shell.OnHotKey('M'));
    EXPECT_EQ(BufferVolume(*sound), 0);
    EXPECT_EQ(BufferVolume(*sound), 0);
    EXPECT_TRUE(shell.OnHotKey('M'));
    EXPECT_EQ(BufferVolume(*sound), 100);
    EXPECT_EQ(BufferVolume(*sound), 100);
}

// While the wallpaper runs the switch is heard at once; while it is stopped, the
// resume flag carries it to the next start.
TEST_F(ScreensaverSoundTest, TheWallpaperSoundSwitchMutesAtOnceOnlyWhileRunning)
{
    TestShell& shell = SoundShell(0, 1);
    shell.m_Settings.Get("SoundsInWallpaper") = NodeValue(1);
    shell.InitSounds();
    SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", false, false);
    // This shell never ran Create, so the test sets by hand the flag that tells the switch whether
    // the wallpaper is running.
    shell.m_bActive = TRUE;
    // Turns the setting from 1 to 0, which has three effects: the setting reads as off, the sound
    // is muted at once and "2: 0" is stored.
    shell.ToggleSoundsInWallpaper();
    EXPECT_FALSE(shell.IsSoundsInWallpaper());
    EXPECT_EQ(BufferVolume(*sound), 0);
    EXPECT_EQ(StoredSetting("SoundsInWallpaper"), "2: 0");
    shell.ToggleSoundsInWallpaper();
    EXPECT_EQ(BufferVolume(*sound), 100);
    EXPECT_EQ(StoredSetting("SoundsInWallpaper"), "2: 1");

    // From here the setting is 1 and the sound audible. The first switch turns the setting off and
    // leaves the resume flag down; the second turns it on and raises the flag.
    shell.m_bActive = FALSE;
    shell.ToggleSoundsInWallpaper();
    EXPECT_FALSE(shell.m_bUnmuteSoundsOnResume);
    shell.ToggleSoundsInWallpaper();
    EXPECT_TRUE(shell.m_bUnmuteSoundsOnResume);
    EXPECT_EQ(BufferVolume(*sound), 100) << "nothing toggled while stopped";
    // The shell wrote this value itself, so the test takes it and the key away again; a later test
    // that expects no settings key would otherwise find one.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, "SoundsInWallpaper", true);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey);
}

TEST_F(ScreensaverSoundTest, TheWallpaperMusicSwitchNeedsTheMusicPlayer)
{
    TestShell& shell = SoundShell(1, 1);
    // Without a music player the switch returns with nothing changed, neither in memory nor in the
    // registry.
    shell.ToggleMusicInWallpaper();
    EXPECT_EQ(StoredSetting("MusicInWallpaper"), "(none)") << "no music player yet";
    EXPECT_FALSE(shell.IsMusicInWallpaper());
    // Both sound and music are disabled here, yet InitSounds still makes the player, and that is
    // all the switch asks for.
    shell.InitSounds();
    // A stopped wallpaper has nothing to unmute now, so the switch raises the resume flag for the
    // next start.
    shell.m_bActive = FALSE;
    shell.ToggleMusicInWallpaper();
    EXPECT_TRUE(shell.IsMusicInWallpaper());
    EXPECT_TRUE(shell.m_bUnmuteMusicOnResume);
    EXPECT_EQ(StoredSetting("MusicInWallpaper"), "2: 1");
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey, "MusicInWallpaper", true);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ShellTest::kSettingsKey);
}

TEST_F(ScreensaverSoundTest, APauseMutesTheWallpapersSoundsAndTheResumeUnmutesThem)
{
    // Time moves only through Advance, so the spacing of the checks doesn't depend on how fast the
    // test runs.
    Platform::TestClock::Scope clock;
    for (const int inWallpaper : {1, 0}) {
        TestShell& shell = SoundShell(0, 1);
        shell.m_Settings.Get("SoundsInWallpaper") = NodeValue(inWallpaper);
        shell.InitSounds();
        SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", false, false);
        shell.m_bWallpaperMode = true;
        shell.m_bActive = TRUE;
        // An auto-reset event that starts unsignalled: the check that sees the pause also consumes
        // it. The later check therefore finds no pause pending and can resume.
        shell.m_hPauseEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        shell.CheckQuitSignals(); // starts the check interval
        SetEvent(shell.m_hPauseEvent);
        // The signals are looked at only at intervals. Just over a second has to pass before the
        // next call checks them again.
        Platform::TestClock::Advance(1001);
        shell.CheckQuitSignals();
        EXPECT_FALSE(shell.m_bActive);
        // With the setting on, the pause mutes the sound and raises the resume flag. With it off,
        // the pause leaves the volume alone, so it stays at the 100 it had, and there is nothing
        // to undo on resume.
        EXPECT_EQ(BufferVolume(*sound), inWallpaper == 1 ? 0 : 100);
        EXPECT_EQ(shell.m_bUnmuteSoundsOnResume, inWallpaper == 1);
        Platform::TestClock::Advance(1001);
        shell.CheckQuitSignals();
        EXPECT_TRUE(shell.m_bActive) << "no screensaver mutex: the wallpaper resumes";
        EXPECT_EQ(BufferVolume(*sound), 100);
        // The resume takes the flag down again, so one pause leads to one unmute.
        EXPECT_FALSE(shell.m_bUnmuteSoundsOnResume);
        ShellTest::CloseShellObjects(shell);
        // Each round needs a shell of its own, because the flags and the check interval carry over
        // within one.
        app.reset();
    }
}

TEST_F(ScreensaverSoundTest, TheListenerTakesTheCurrentCamerasPlaceWithYAndZExchanged)
{
    TestShell& shell = SoundShell(0, 1);
    shell.InitSounds();
    shell.m_pMainScene = new Scene(nullptr);
    auto* camera = new Camera("Camera01");
    camera->SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    shell.m_pMainScene->AddObject(camera);
    shell.m_pMainScene->SetCurrentCamera(camera);
    // The call needs a current camera in m_pMainScene and an open DirectSound, which is why both
    // are set up first.
    shell.UpdateSoundListener();
    Platform::SoundListenerState state;
    // Read back from the DirectSound side, so the test sees what arrived there and not what the
    // shell meant to send.
    ASSERT_TRUE(Platform::GetSoundListenerState(GetDirectSound(), state));
    const float* position = camera->GetPosition();
    const D3DXVECTOR3 front = camera->GetDirection();
    const D3DXVECTOR3 top = camera->GetUp();
    // The camera's place (1, 2, 3) arrives as (1, 3, 2). Swapping two axes also turns a
    // right-handed system into a left-handed one, so front and top have to be swapped in the same
    // way or left and right would no longer fit.
    EXPECT_FLOAT_EQ(state.listener.vPosition.x, position[0]);
    EXPECT_FLOAT_EQ(state.listener.vPosition.y, position[2]);
    EXPECT_FLOAT_EQ(state.listener.vPosition.z, position[1]);
    EXPECT_FLOAT_EQ(state.listener.vOrientFront.y, front.z);
    EXPECT_FLOAT_EQ(state.listener.vOrientFront.z, front.y);
    EXPECT_FLOAT_EQ(state.listener.vOrientTop.y, top.z);
    EXPECT_FLOAT_EQ(state.listener.vOrientTop.z, top.y);
    // A factor of 0 turns the Doppler effect off, so a moving camera doesn't bend the pitch of the
    // sounds.
    EXPECT_FLOAT_EQ(state.listener.flDopplerFactor, 0.0f);
    delete shell.m_pMainScene;
    shell.m_pMainScene = nullptr;
}

// A scene application that sets its sounds up while its scene loads.
class SoundSceneShell : public TestShell {
public:
    explicit SoundSceneShell(const char* commandLine = "") : TestShell(commandLine) {}
    HRESULT InitScene() override
    {
        // Comes before LoadSound: a sound loaded while sound isn't ready gets no buffer and would
        // have no chunks to count.
        InitSounds();
        const int before = m_nLoadingCount;
        sound = LoadSound("TONE_LONG.WAV", false, false);
        // Taken as a difference, so steps counted before the sound was loaded don't matter.
        loadingSteps = m_nLoadingCount - before;
        return 0;
    }
    // The shell keeps the same pointer in m_Sounds and deletes the sound in its clean-up, so this
    // one must not be used after that.
    SoundObject* sound = nullptr;
    // Starts at a value that loading can't give, so a scene that was never set up shows in the
    // test.
    int loadingSteps = -1;
};

// Fixture for shells that go through the whole of Create, where the sounds are loaded by InitScene
// and not by the test.
class ScreensaverSoundRunTest : public ScreensaverSoundTest {
protected:
    SoundSceneShell& StartedShell(const char* commandLine = "")
    {
        // The monitor and the settings come before the shell is created, so that the start finds
        // them.
        UseMonitors({D3DAppTest::Monitor(0, 60, 1024, 768)});
        SetSetting("UseDesktopRes", "2: 1");
        SetSetting("MusicVolumePercentage", "2: 60");
        auto created = std::make_unique<SoundSceneShell>(commandLine);
        // The reference is taken before the pointer moves into app. The object itself stays where
        // it is on the heap, so the reference holds until app is reset.
        SoundSceneShell& shell = *created;
        app = std::move(created);
        shell.startDeviceObjects = true;
        EXPECT_EQ(shell.Create(nullptr), 0);
        return shell;
    }
    // As a member, the clock is in force before SetUp runs and stays so until after TearDown,
    // which covers the whole life of the shell.
    Platform::TestClock::Scope m_Clock;
};

TEST_F(ScreensaverSoundRunTest, ASoundLoadedWithTheSceneStepsTheLoadingScreenPerChunk)
{
    SoundSceneShell& shell = StartedShell();
    EXPECT_TRUE(shell.m_bSoundReady);
    // Two full chunks and a remainder of 50,044 bytes make three steps; the last, shorter chunk
    // counts as well.
    EXPECT_EQ(shell.loadingSteps, 3) << "250,044 bytes in chunks of 100,000";
    // The shell itself is the progress handler. The cast gives the address of that base within the
    // shell, which may differ from the shell's own address.
    EXPECT_EQ(g_pSoundLoadingProgressHandler, static_cast<SoundObject::CLoadingProgressHandler*>(&shell));
}

// The wallpaper starts its sounds muted unless "SoundsInWallpaper" is on.
TEST_F(ScreensaverSoundRunTest, TheWallpaperStartMutesTheSoundsItsSettingKeepsOff)
{
    for (const int inWallpaper : {0, 1}) {
        DwmEnableComposition(DWM_EC_DISABLECOMPOSITION);
        SetSetting("SoundsInWallpaper", inWallpaper == 1 ? "2: 1" : "2: 0");
        SoundSceneShell& shell = StartedShell("/w");
        ASSERT_TRUE(shell.m_bWallpaperMode);
        ASSERT_NE(shell.sound, nullptr);
        EXPECT_EQ(BufferVolume(*shell.sound), inWallpaper == 1 ? 100 : 0) << inWallpaper;
        // Called by hand to give the second round a new shell and fresh hooks. SetUp has to
        // follow, because the framework runs TearDown once more after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(ScreensaverSoundRunTest, MonitorPowerMessagesSilenceAndRestoreTheSounds)
{
    SoundSceneShell& shell = StartedShell();
    ASSERT_NE(shell.sound, nullptr);
    // Goes through the window procedure: WM_USER carries the power state in wParam, with the same
    // meaning as in OnMonitorPower, 1 for silence and 0 for restore.
    shell.MsgProc(shell.m_hWnd, WM_USER, 1, 0);
    EXPECT_EQ(BufferVolume(*shell.sound), 0);
    shell.MsgProc(shell.m_hWnd, WM_USER, 0, 0);
    EXPECT_EQ(BufferVolume(*shell.sound), 100);
}

TEST_F(ScreensaverSoundRunTest, TheCleanUpReleasesSoundsThenDirectSoundBeforeTheManagers)
{
    SoundSceneShell& shell = StartedShell();
    LogWatch log;
    EXPECT_EQ(shell.DeleteDeviceObjects(), 0);
    const std::string text = log.NewText();
    // In the expected order. The line breaks matter: without one, " Release g_pDS" would also
    // match the lines for the primary buffer and the listener.
    const char* stages[] = {
        "Deleting resources...\n", "Delete m_pMainScene\n",    "Delete sounds\n",
        "Releasing DirectSound\n", " Release g_pDSBPrimary\n", " Release g_pDSListener\n",
        " Release g_pDS\n",        "Releasing managers\n",     "Deleting resources completed\n"};
    size_t at = 0;
    for (const char* stage : stages) {
        // Each search starts behind the last hit, so a stage that is logged too early counts as
        // missing.
        const size_t found = text.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage << text;
        at = found + 1;
    }
    EXPECT_EQ(shell.m_pMusicPlayer, nullptr);
    // Deleted sounds leave a null entry behind, so an index into m_Sounds stays valid but its
    // entry has to be checked.
    ASSERT_EQ(shell.m_Sounds.size(), 1u);
    EXPECT_EQ(shell.m_Sounds[0], nullptr) << "the list keeps its length";
    EXPECT_EQ(GetDirectSound(), nullptr);
}

// Sum of squares of one channel (0 left, 1 right) over frames [first, last) of a
// 16-bit stereo WAV file's data.
double ChannelEnergy(const std::vector<int16_t>& mix, size_t channel, size_t first, size_t last)
{
    // A double, because one loud sample squared is already about a billion and a 32-bit sum would
    // overflow after two or three of them.
    double sum = 0.0;
    // Left and right samples alternate, so a frame starts at twice its number. The second
    // condition stops at the end of the data, so a range that reaches past a short mix is cut off.
    for (size_t frame = first; frame < last && 2 * frame + 1 < mix.size(); ++frame)
        sum += static_cast<double>(mix[2 * frame + channel]) * mix[2 * frame + channel];
    return sum;
}

// Heard through the WAV sink: a 3-D sound to the camera's right is louder on the
// right, and the mute key silences the mix.
TEST_F(ScreensaverSoundTest, ASoundRightOfTheCameraIsLouderOnTheRightAndTheMuteKeySilencesIt)
{
    TestSupport::TempDir folder;
    const std::string path = folder / "mix.wav";
    // Frames in 0.3 seconds at 44,100 per second: 13,230. It has to match the 300 milliseconds of
    // each Advance below.
    constexpr size_t kFramesPerStep = 44100 * 3 / 10;
    {
        Platform::TestClock::Scope clock;
        // The sink is chosen when DirectSound is opened, so the variable is set before InitSounds.
        // It goes back to "null" right after, so a later device doesn't write over this file.
        setenv("GLIMM_SOUND_SINK", ("wav:" + path).c_str(), 1);
        TestShell& shell = SoundShell(0, 1);
        shell.InitSounds();
        setenv("GLIMM_SOUND_SINK", "null", 1);
        ASSERT_TRUE(shell.m_bSoundReady);
        shell.m_pMainScene = new Scene(nullptr);
        auto* camera = new Camera("Camera01");
        camera->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        shell.m_pMainScene->AddObject(camera);
        shell.m_pMainScene->SetCurrentCamera(camera);
        SoundObject* sound = shell.LoadSound("TONE_MONO.WAV", true, false);
        ASSERT_TRUE(sound->Is3D());
        // The camera stands at the origin, so its right vector times ten is a place ten units to
        // its right, whichever way it looks.
        sound->SetPosition(camera->GetRight() * 10.0f);
        shell.UpdateSoundListener();
        ASSERT_EQ(sound->PlayBuffer(true), S_OK);
        // The first 0.3 seconds are heard and the next 0.3 are muted; the checks below cut the
        // file into these two halves.
        Platform::TestClock::Advance(300);
        EXPECT_TRUE(shell.OnHotKey('M'));
        Platform::TestClock::Advance(300);
        // The sounds and the shell go before the file is read, so that the sink is done writing by
        // then.
        shell.ReleaseSounds();
        delete shell.m_pMainScene;
        shell.m_pMainScene = nullptr;
        app.reset();
    }
    const std::string bytes = TestSupport::ReadFile(path);
    // Allows the file to be a tenth of a second short: 44 header bytes plus 26,460 frames of 4
    // bytes, less 4,410 frames, is 88,244 bytes. It also makes sure there are data behind the
    // header for the copy below.
    ASSERT_GT(bytes.size(), 44u + 4 * kFramesPerStep * 2 - 4 * 4410);
    std::vector<int16_t> mix((bytes.size() - 44) / 2);
    std::memcpy(mix.data(), bytes.data() + 44, mix.size() * 2);
    // Leaves out 1,000 frames, about 23 milliseconds, at either end, so the start of the tone and
    // the moment of muting don't disturb the comparison.
    const double left = ChannelEnergy(mix, 0, 1000, kFramesPerStep - 1000);
    const double right = ChannelEnergy(mix, 1, 1000, kFramesPerStep - 1000);
    EXPECT_GT(right, 0.0);
    // The factor applies to energy, which is the square of the amplitude: 1.5 here means about
    // 1.22 times as loud a signal.
    EXPECT_GT(right, left * 1.5) << "left " << left << ", right " << right;
    // Frame 14,230, which again leaves 1,000 frames for the mute to take hold. A sum of squares is
    // exactly 0 only if each sample is 0, so silence here means silence, not merely a quiet tone.
    const size_t mutedFrom = kFramesPerStep + 1000;
    EXPECT_EQ(ChannelEnergy(mix, 0, mutedFrom, 2 * kFramesPerStep) +
                  ChannelEnergy(mix, 1, mutedFrom, 2 * kFramesPerStep),
              0.0);
}

} // namespace
