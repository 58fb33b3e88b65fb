// The music player over a fake "bass.dll", in a child process of its own: a registered
// module stays registered for the life of the process.
#include "Engine/Sound/MusicPlayer.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Win32.h"
#include "Sound/BassLibrary.h"

#include "support/ChildProcessBody.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the fake library was asked, one text a call.
std::vector<std::string> g_bassCalls;
// The test sets this to 0 to let the channel appear to have stopped.
DWORD g_active = BASS_ACTIVE_PLAYING;
// Written by FakeSetConfig and read back by FakeGetConfig, so the test sees the stream volume the
// player last asked for.
DWORD g_volume = kBassFullVolume;
constexpr HSTREAM kStream = 0x8000001;

// The player reaches these functions by exported name, where no compiler compares signatures, so
// parameter types and order must match the BASS API.
BOOL FakeInit(int device, DWORD freq, DWORD, HWND, const void*)
{
    g_bassCalls.push_back("Init " + std::to_string(device) + " " + std::to_string(freq));
    return TRUE;
}
BOOL FakeFree()
{
    g_bassCalls.push_back("Free");
    return TRUE;
}
// Keeps the global stream volume; other options are accepted and dropped.
BOOL FakeSetConfig(DWORD option, DWORD value)
{
    if (option == BASS_CONFIG_GVOL_STREAM)
        g_volume = value;
    return TRUE;
}
DWORD FakeGetConfig(DWORD)
{
    return g_volume;
}
// The log prints this in hexadecimal without the leading zero, as 2040f00.
DWORD FakeGetVersion()
{
    return 0x02040F00;
}
// Files open and memory streams fail, since 0 is the BASS answer for failure. The file argument is
// read as text just for files; for memory it would point to sound data.
HSTREAM FakeStreamCreateFile(BOOL mem, const void* file, QWORD, QWORD, DWORD)
{
    g_bassCalls.push_back(std::string("StreamCreateFile ") +
                          (mem ? "memory" : static_cast<const char*>(file)));
    return mem ? 0 : kStream;
}
BOOL FakeStreamFree(HSTREAM)
{
    g_bassCalls.push_back("StreamFree");
    return TRUE;
}
BOOL FakeChannelPlay(DWORD, BOOL restart)
{
    g_bassCalls.push_back("ChannelPlay " + std::to_string(restart));
    return TRUE;
}
BOOL FakeChannelStop(DWORD)
{
    g_bassCalls.push_back("ChannelStop");
    return TRUE;
}
// The same code for whatever failed; it shows up in the log line about bassflac.dll.
int FakeErrorGetCode()
{
    return 2;
}
DWORD FakeChannelIsActive(DWORD)
{
    return g_active;
}
DWORD FakeChannelFlags(DWORD, DWORD flags, DWORD mask)
{
    g_bassCalls.push_back("ChannelFlags " + std::to_string(flags) + " " + std::to_string(mask));
    return flags;
}
// Refuses one plugin and accepts the others, so that both outcomes can be looked for in the log.
HPLUGIN FakePluginLoad(const char* file, DWORD)
{
    return std::string(file) == "bassflac.dll" ? 0 : 1;
}
// One second in bytes of 44,100 Hz 16-bit stereo. FakeChannelGetLength answers three times as
// much, and FakeChannelBytes2Seconds divides by the same rate, which gives 1.0 and 3.0 s.
QWORD FakeChannelGetPosition(DWORD, DWORD)
{
    return 44100 * 4;
}
double FakeChannelBytes2Seconds(DWORD, QWORD bytes)
{
    return static_cast<double>(bytes) / (44100 * 4);
}
QWORD FakeChannelGetLength(DWORD, DWORD)
{
    return 44100 * 4 * 3;
}

// Has to run before a CMusicPlayer is made, because the player reports right after its
// construction whether the library is usable.
void RegisterFakeBass()
{
    using Platform::ExportedFunction;
    Platform::RegisterModule("bass.dll",
                             {
                                 {"BASS_Init", ExportedFunction(&FakeInit)},
                                 {"BASS_Free", ExportedFunction(&FakeFree)},
                                 {"BASS_SetConfig", ExportedFunction(&FakeSetConfig)},
                                 {"BASS_GetConfig", ExportedFunction(&FakeGetConfig)},
                                 {"BASS_GetVersion", ExportedFunction(&FakeGetVersion)},
                                 {"BASS_StreamCreateFile", ExportedFunction(&FakeStreamCreateFile)},
                                 {"BASS_StreamFree", ExportedFunction(&FakeStreamFree)},
                                 {"BASS_ChannelPlay", ExportedFunction(&FakeChannelPlay)},
                                 {"BASS_ChannelStop", ExportedFunction(&FakeChannelStop)},
                                 {"BASS_ErrorGetCode", ExportedFunction(&FakeErrorGetCode)},
                                 {"BASS_ChannelIsActive", ExportedFunction(&FakeChannelIsActive)},
                                 {"BASS_ChannelFlags", ExportedFunction(&FakeChannelFlags)},
                                 {"BASS_PluginLoad", ExportedFunction(&FakePluginLoad)},
                                 {"BASS_ChannelGetPosition", ExportedFunction(&FakeChannelGetPosition)},
                                 {"BASS_ChannelBytes2Seconds", ExportedFunction(&FakeChannelBytes2Seconds)},
                                 {"BASS_ChannelGetLength", ExportedFunction(&FakeChannelGetLength)},
                             });
}

// The name is the link to RunChildProcessBody below and must be the same in both places.
const TestSupport::ChildProcessBody kBassChild("MusicPlayerPlaysThroughBass", [] {
    RegisterFakeBass();
    {
        // Lives in a block of its own so that its destructor has run before the check for "Free".
        CMusicPlayer player;
        ASSERT_TRUE(player.IsBassUsable());
        const std::string log = GetProgramLog().GetText();
        EXPECT_NE(log.find("Using bass library 2040f00\n"), std::string::npos);
        EXPECT_NE(log.find("Bass: FAILED to load bassflac.dll with error: 2!\n"), std::string::npos);
        EXPECT_EQ(log.find("basswma.dll with error"), std::string::npos);

        for (int kind : {int{CMusicPlayer::kDirectShow}, int{CMusicPlayer::kOggStream}, 7})
            ASSERT_TRUE(player.AddTrack("music\\x.mp3", 0, kind, 0, 100))
                << kind << ": any kind through BASS";
        EXPECT_EQ(player.GetTrack(0)->GetBassStream(), kStream);
        // Drops the calls made while loading, so the comparison after Play can be exact.
        g_bassCalls.clear();
        player.Play(true, false);
        // Flags and mask are both 4, so the looped start switches that bit on, and does so before
        // the channel plays. The 1 is the restart argument.
        EXPECT_EQ(g_bassCalls, (std::vector<std::string>{"ChannelFlags 4 4", "ChannelPlay 1"}));
        EXPECT_EQ(g_volume, kBassFullVolume);
        // The volume goes through a setting for all BASS streams, not one of this track's channel:
        // 50 of 100 becomes 5,000 and 30 becomes 3,000.
        player.GetTrack(0)->SetVolume(50);
        EXPECT_EQ(g_volume, 5000u);
        player.GetTrack(0)->ToggleMute();
        EXPECT_EQ(g_volume, 0u);
        player.GetTrack(0)->SetVolume(30);
        EXPECT_EQ(g_volume, 0u) << "muted: only kept";
        player.GetTrack(0)->ToggleMute();
        EXPECT_EQ(g_volume, 3000u);
        EXPECT_FLOAT_EQ(player.GetTrack(0)->GetCurrentTime(), 1.0f);
        EXPECT_FLOAT_EQ(player.GetTrack(0)->GetDuration(), 3.0f);
        g_active = 0;
        EXPECT_FALSE(player.GetTrack(0)->IsPlaying());
        // What the list holds after this comes from destroying the player.
        g_bassCalls.clear();
    }
    EXPECT_EQ(g_bassCalls.back(), "Free");
});

TEST(MusicPlayerBass, EveryTrackPlaysThroughTheLibrary)
{
    EXPECT_EQ(TestSupport::RunChildProcessBody("MusicPlayerPlaysThroughBass", 60000), 0u)
        << "the child's assertions failed";
}

// Depends on the fake being registered in the child process alone; registered here, it would make
// the player find a library.
TEST(MusicPlayerBass, WithoutTheLibraryTheOwnBackendsPlay)
{
    // The log already holds text from earlier tests, so the search starts at its present end.
    const size_t start = GetProgramLog().GetText().size();
    CMusicPlayer player;
    EXPECT_FALSE(player.IsBassUsable());
    EXPECT_NE(GetProgramLog().GetText().find("Loading bass library FAILED!\n", start), std::string::npos);
}

} // namespace
