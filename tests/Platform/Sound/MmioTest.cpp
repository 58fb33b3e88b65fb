/*
 * Exercises the mmio calls on RIFF data, built as strings and opened either from memory or from
 * files in a temporary folder. The file position is the state that ties the calls together:
 * descending searches forward from it, reading moves it, and ascending sets it behind a chunk.
 * Tests therefore seek back before they search again. For buffered reading the position lives in
 * the caller's MMIOINFO until mmioSetInfo hands it back.
 */
#include "Platform/Sound/Mmio.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// RIFF sizes are stored lowest byte first: 1000 becomes E8 03 00 00.
void AppendDword(std::string& bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Chunk(const char* id, const std::string& data)
{
    // Takes exactly four characters, so the trailing space of "fmt " belongs to the id. The size
    // field leaves out the pad byte: "odd" is stored with size 3 but fills 12 bytes with its
    // header.
    std::string chunk(id, 4);
    AppendDword(chunk, static_cast<DWORD>(data.size()));
    chunk += data;
    if (data.size() % 2 != 0)
        chunk.push_back('\0'); // pad byte
    return chunk;
}

// RIFF/WAVE with an odd-sized chunk before "fmt " and "data".
std::string WaveBytes(const std::string& data)
{
    // The parts take 4, 12 and 24 bytes, then 8 plus the data. With 8 bytes of data the body has
    // 56 bytes and the file 64.
    std::string body =
        "WAVE" + Chunk("junk", "odd") + Chunk("fmt ", std::string(16, '\x01')) + Chunk("data", data);
    return Chunk("RIFF", body);
}

// Each caller keeps its string alive and unchanged for as long as it uses the handle.
HMMIO OpenMemory(std::string& bytes)
{
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<LONG>(bytes.size());
    return mmioOpen(nullptr, &info, MMIO_READWRITE);
}

TEST(Mmio, FourCharacterCodesAreLittleEndian)
{
    EXPECT_EQ(mmioFOURCC('R', 'I', 'F', 'F'), 0x46464952u);
    EXPECT_EQ(FOURCC_MEM, mmioFOURCC('M', 'E', 'M', ' '));
}

TEST(Mmio, DescendsPastAnOddChunkAndReportsAMissingOne)
{
    std::string bytes = WaveBytes("abcdefgh");
    HMMIO file = OpenMemory(bytes);
    ASSERT_NE(file, nullptr);

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    // The data of a RIFF chunk starts at its form type, right behind id and size. The first inner
    // chunk follows 4 bytes later, at 12.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(riff.cksize, bytes.size() - 8);

    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(file, &data, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(data.cksize, 8u);
    EXPECT_EQ(data.dwDataOffset, 12u + 12u + 24u + 8u) << "junk is 3 bytes plus its pad byte";
    char read[16]{};
    EXPECT_EQ(mmioRead(file, read, sizeof(read)), 8) << "stops at the end of the data";
    EXPECT_EQ(std::string(read), "abcdefgh");
    EXPECT_EQ(mmioRead(file, read, sizeof(read)), 0);

    // The search runs forward only and now stands at the end of the file, so it has to return to
    // the first inner chunk. Otherwise "not found" would prove nothing.
    ASSERT_EQ(mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET), 12);
    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
    EXPECT_EQ(mmioDescend(file, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);

    // Ascending out of "fmt " lands on the next chunk.
    ASSERT_EQ(mmioSeek(file, 12, SEEK_SET), 12);
    MMCKINFO format{};
    format.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(file, &format, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    // "fmt " has its data at 32 and ends at 48, where the header of "data" begins. With no search
    // flag, the next descent takes whatever chunk stands there.
    ASSERT_EQ(mmioAscend(file, &format, 0), MMSYSERR_NOERROR);
    MMCKINFO next{};
    ASSERT_EQ(mmioDescend(file, &next, &riff, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(next.ckid, mmioFOURCC('d', 'a', 't', 'a'));
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
    // A handle that is already closed must be recognised and reported.
    EXPECT_EQ(mmioClose(file, 0), MMSYSERR_INVALHANDLE);
}

TEST(Mmio, ChunkRunningPastTheEndIsReadOnlyUpToTheEnd)
{
    // The RIFF chunk claims only its form type, so "data" lies behind it rather than inside. That
    // is why the later descents pass no parent.
    std::string bytes = Chunk("RIFF", "WAVE");
    bytes += "data";
    AppendDword(bytes, 1000); // claims 1000 bytes, has 4
    bytes += "tail";
    HMMIO file = OpenMemory(bytes);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(file, &data, nullptr, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    char read[1000];
    EXPECT_EQ(mmioRead(file, read, 1000), 4);
    // The claimed end is 20 + 1000 = 1020 in a file of 24 bytes. The ascent still succeeds, but no
    // further chunk is found after it.
    EXPECT_EQ(mmioAscend(file, &data, 0), MMSYSERR_NOERROR);
    MMCKINFO after{};
    EXPECT_EQ(mmioDescend(file, &after, nullptr, 0), MMIOERR_CHUNKNOTFOUND);
    mmioClose(file, 0);

    // A size that ends beyond any 32-bit position: the search ends, and so does the
    // ascent, instead of wrapping back into the file.
    std::string huge = "junk";
    // The data starts at 8, so with the pad byte the chunk ends at 0x100000008. Cut to 32 bits
    // that is 8, exactly where the "data" header stands, so wrapping arithmetic would find it.
    AppendDword(huge, 0xFFFFFFFF);
    huge += "data";
    AppendDword(huge, 0);
    HMMIO endless = OpenMemory(huge);
    MMCKINFO junk{};
    ASSERT_EQ(mmioDescend(endless, &junk, nullptr, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioAscend(endless, &junk, 0), MMIOERR_CANNOTSEEK);
    ASSERT_EQ(mmioSeek(endless, 0, SEEK_SET), 0);
    MMCKINFO wanted{};
    wanted.ckid = mmioFOURCC('d', 'a', 't', 'a');
    EXPECT_EQ(mmioDescend(endless, &wanted, nullptr, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(endless, 0);
}

// Reads `count` bytes through the I/O buffer, as a WAV reader does.
std::string ReadThroughBuffer(HMMIO file, size_t count)
{
    MMIOINFO info{};
    EXPECT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    std::string out;
    while (out.size() < count) {
        // An empty buffer is not yet the end: mmioAdvance refills it, and only if there is still
        // nothing to read has the file ended.
        if (info.pchNext == info.pchEndRead) {
            EXPECT_EQ(mmioAdvance(file, &info, MMIO_READ), MMSYSERR_NOERROR);
            if (info.pchNext == info.pchEndRead)
                break; // the end of the file
        }
        out.push_back(*info.pchNext++);
    }
    // Hands the advanced pchNext back, also after an early end. Without this, a later mmioRead
    // would not know how far the buffer was consumed.
    EXPECT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_NOERROR);
    return out;
}

TEST(Mmio, BufferedFileReadsThroughTheBufferAcrossRefills)
{
    TestSupport::TempDir folder;
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data.push_back(static_cast<char>('a' + i % 26));
    TestSupport::WriteFile(folder.Path() / "tone.wav", WaveBytes(data));

    MMIOINFO open{};
    open.cchBuffer = 256; // several refills
    std::string path = folder / "tone.wav";
    HMMIO file = mmioOpen(path.data(), &open, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(file, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO chunk{};
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);

    // 1000 bytes do not fit into a 256-byte buffer, so this crosses several refills. The plain
    // read then has to continue at 1000 and the last call at 1003, where 1997 bytes are left of
    // the 5000 requested.
    EXPECT_EQ(ReadThroughBuffer(file, 1000), data.substr(0, 1000));
    char next[4]{};
    EXPECT_EQ(mmioRead(file, next, 3), 3) << "plain reads go on where the buffer stopped";
    EXPECT_EQ(std::string(next), data.substr(1000, 3));
    EXPECT_EQ(ReadThroughBuffer(file, 5000), data.substr(1003)) << "the buffer ends with the file";

    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(file, &info, 0), MMSYSERR_NOERROR);
    // One past the last byte read is the smallest step outside the valid range; pchEndRead itself
    // is still a normal position.
    info.pchNext = info.pchEndRead + 1;
    EXPECT_EQ(mmioSetInfo(file, &info, 0), MMSYSERR_INVALPARAM) << "a position outside the read bytes";
    mmioClose(file, 0);
}

TEST(Mmio, OpenFailuresReportTheirReason)
{
    TestSupport::TempDir folder;
    MMIOINFO info{};
    std::string missing = folder / "missing.wav";
    // A failed open returns only null, so the reason has to be read from the wErrorRet of the
    // structure passed in.
    EXPECT_EQ(mmioOpen(missing.data(), &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);

    MMIOINFO memory{};
    memory.fccIOProc = FOURCC_MEM;
    EXPECT_EQ(mmioOpen(nullptr, &memory, MMIO_READ), nullptr) << "no bytes";
    EXPECT_EQ(memory.wErrorRet, MMSYSERR_INVALPARAM);

    TestSupport::WriteFile(folder.Path() / "x.wav", "RIFF");
    std::string path = folder / "x.wav";
    // With neither MMIO_ALLOCBUF nor a buffer of the caller's, there is nothing for mmioAdvance to
    // fill.
    HMMIO unbuffered = mmioOpen(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(unbuffered, nullptr);
    MMIOINFO state{};
    EXPECT_EQ(mmioAdvance(unbuffered, &state, MMIO_READ), MMIOERR_UNBUFFERED);
    EXPECT_EQ(mmioSeek(unbuffered, -1, SEEK_SET), -1);
    mmioClose(unbuffered, 0);
}

} // namespace
