// The WAV and OGG readers, each case over the embedded resource and over the file.
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ends in a slash, so that a file name can be appended directly.
const std::string kSoundFolder = (TestSupport::BuildFolder() / ".." / "generated" / "sounds").string() + "/";

// Sees only text logged after its construction, because the log's length is stored at that moment.
// Create it before the call whose message is expected.
class LogWatch {
public:
    bool Contains(const std::string& text) const
    {
        return GetProgramLog().GetText().substr(m_start).find(text) != std::string::npos;
    }

private:
    size_t m_start = GetProgramLog().GetText().size();
};

enum class Source { Resource, File };

// The resource name (upper case) or the path of a generated sound.
std::string NameOf(const std::string& file, Source source)
{
    if (source == Source::File)
        return kSoundFolder + file;
    // Resources are named like the files but in upper case: "tone_mono.wav" becomes
    // "TONE_MONO.WAV".
    std::string upper = file;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The parameter chooses where NameOf points, so each case runs once per source with the same
// expectations.
class SoundReadTest : public ::testing::TestWithParam<Source> {};

TEST_P(SoundReadTest, MalformedWavFilesFailWithTheirLogLines)
{
    const struct {
        const char* file;
        const char* line;
    } cases[] = {
        {"not_wave.wav", "  ReadMMIO error: not RIFF/WAVE format\n"},
        {"short_fmt.wav", "  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n"},
    };
    for (const auto& c : cases) {
        // A new watch for each file, so a line logged for the first cannot satisfy the second.
        LogWatch log;
        CWaveSoundRead reader;
        EXPECT_EQ(reader.Open(0, NameOf(c.file, GetParam()).c_str()), E_FAIL) << c.file;
        EXPECT_TRUE(log.Contains(c.line)) << c.file;
    }
    LogWatch log;
    CWaveSoundRead missing;
    // No resource has this path as its name, so the reader falls back to opening a file and fails
    // there, whichever source is being tested.
    EXPECT_EQ(missing.Open(0, (kSoundFolder + "missing.wav").c_str()), E_FAIL);
    EXPECT_TRUE(log.Contains("  WaveOpenFile error: mmioOpen returned NULL\n"));
}

TEST_P(SoundReadTest, NonPcmFormatKeepsItsExtraBytes)
{
    CWaveSoundRead reader;
    ASSERT_EQ(reader.Open(0, NameOf("extra_format.wav", GetParam()).c_str()), S_OK);
    // 18 bytes of WAVEFORMATEX plus the 32 extra bytes that cbSize announces.
    EXPECT_EQ(reader.GetFormatBlockSize(), 50u);
    WAVEFORMATEX format{};
    reader.GetFormat(&format);
    EXPECT_EQ(format.wFormatTag, 2);
    EXPECT_EQ(format.cbSize, 32);
    // The last of the 50 bytes; a reader that kept only the fixed structure would not have it.
    EXPECT_EQ(reader.GetFormatBlock()[49], 0x07);
}

TEST_P(SoundReadTest, WavReadDeliversWhatIsLeftThenNothing)
{
    CWaveSoundRead reader;
    ASSERT_EQ(reader.Open(0, NameOf("tone_mono.wav", GetParam()).c_str()), S_OK);
    EXPECT_EQ(reader.GetSize(), 60000u);
    WAVEFORMATEX format{};
    reader.GetFormat(&format);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nBlockAlign, 2u);
    std::vector<BYTE> first(100000);
    UINT delivered = 0;
    ASSERT_EQ(reader.Read(100000, first.data(), &delivered), S_OK);
    // A request beyond the end is cut to what is left, and the count tells how much arrived.
    // Reading again at the end is no error: it succeeds with a count of zero.
    EXPECT_EQ(delivered, 60000u);
    ASSERT_EQ(reader.Read(100000, first.data() + 60000, &delivered), S_OK);
    EXPECT_EQ(delivered, 0u);

    ASSERT_EQ(reader.Reset(), S_OK);
    // GetSize gives the size of the whole data, not of the unread rest, so it is the same before
    // and after reading.
    EXPECT_EQ(reader.GetSize(), 60000u);
    std::vector<BYTE> again(1000);
    ASSERT_EQ(reader.Read(1000, again.data(), &delivered), S_OK);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), first.begin())) << "Reset reads the data again";
}

TEST_P(SoundReadTest, OggDecodesStereoSixteenBitAndStopsAtTheEnd)
{
    COggSoundRead reader;
    ASSERT_EQ(reader.Open(0, NameOf("tone_stereo.ogg", GetParam()).c_str()), S_OK);
    WAVEFORMATEX format{};
    reader.GetFormat(&format);
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nBlockAlign, 4u);
    EXPECT_EQ(reader.GetSize(), 44100u * 4u) << "4 bytes a sample";
    // GetRemaining counts samples, whereas GetSize counts bytes: 44,100 against 176,400.
    EXPECT_EQ(reader.GetRemaining(), 44100u);
    EXPECT_NEAR(reader.GetTotalTime(), 1.0f, 1e-3f);

    std::vector<BYTE> first(10000);
    UINT delivered = 0;
    ASSERT_EQ(reader.Read(10000, first.data(), &delivered), S_OK);
    ASSERT_EQ(delivered, 10000u);
    // Reads 163,400 bytes, which together with the first 10,000 leave exactly 3,000 for the tail.
    std::vector<BYTE> skip(reader.GetSize() - 3000 - 10000);
    ASSERT_EQ(reader.Read(static_cast<UINT>(skip.size()), skip.data(), &delivered), S_OK);
    std::vector<BYTE> tail(10000);
    ASSERT_EQ(reader.Read(10000, tail.data(), &delivered), S_OK);
    // The decoder delivers the rest and stops, though 10,000 bytes were asked for.
    EXPECT_EQ(delivered, 3000u);
    EXPECT_EQ(reader.GetRemaining(), 0u);

    ASSERT_EQ(reader.Reset(), S_OK);
    std::vector<BYTE> again(10000);
    ASSERT_EQ(reader.Read(10000, again.data(), &delivered), S_OK);
    // Comparing decoded bytes shows that the decoder really went back to the start, which the
    // counters alone would not prove.
    EXPECT_EQ(again, first) << "Reset decodes the first bytes again";
    EXPECT_EQ(reader.Close(), S_OK);
    // Closing a reader that is already closed succeeds too.
    EXPECT_EQ(reader.Close(), S_OK);
}

// Runs each of the four parameterised tests twice, eight runs in all.
INSTANTIATE_TEST_SUITE_P(ResourceAndFile, SoundReadTest, ::testing::Values(Source::Resource, Source::File));

TEST(SoundRead, ResourceIdsAreFoundAndMissingNamesOpenTheFile)
{
    CWaveSoundRead byId;
    // With a non-zero id the name plays no part, so it may be any text or, as for id 21, null.
    ASSERT_EQ(byId.Open(7, "ignored"), S_OK);
    EXPECT_EQ(byId.GetSize(), 8820u);
    COggSoundRead oggById;
    ASSERT_EQ(oggById.Open(21, nullptr), S_OK);
    EXPECT_EQ(oggById.GetSize(), 176400u);

    LogWatch log;
    COggSoundRead notOgg;
    EXPECT_EQ(notOgg.Open(0, (kSoundFolder + "tone_mono.wav").c_str()), E_FAIL);
    // -132 is OV_ENOTVORBIS: the file could be opened but holds no Vorbis data. A file that cannot
    // be opened fails earlier, at fopen, with its own line.
    EXPECT_TRUE(log.Contains("  CCOggSoundRead::Open error: ov_open returned -132\n"));
    COggSoundRead missing;
    EXPECT_EQ(missing.Open(0, ""), E_FAIL);
    EXPECT_TRUE(log.Contains("  CCOggSoundRead::Open error: fopen call failed\n"));
}

} // namespace
