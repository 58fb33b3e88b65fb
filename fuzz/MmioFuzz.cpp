// libFuzzer target: RIFF chunk walking with mmio over arbitrary bytes in memory. Every
// input is walked as a WAV reader walks it (the RIFF chunk, then "fmt " and "data" by
// search, their bytes read through the I/O buffer) and then chunk by chunk, into every
// RIFF or LIST chunk met; nothing may read outside the bytes or loop forever.
#include "Platform/Sound/Mmio.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormat = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');
constexpr int kMaxChunks = 4096;
constexpr int kMaxDepth = 8;

// Reads up to `count` bytes through the I/O buffer, as a WAV reader does.
void ReadThroughBuffer(HMMIO file, DWORD count)
{
    MMIOINFO info{};
    if (mmioGetInfo(file, &info, 0) != MMSYSERR_NOERROR)
        return;
    volatile char sink = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(file, &info, MMIO_READ) != MMSYSERR_NOERROR || info.pchNext == info.pchEndRead)
                break;
        }
        sink = *info.pchNext++;
    }
    (void)sink;
    mmioSetInfo(file, &info, 0);
}

void ReadAsWave(HMMIO file)
{
    MMCKINFO riff{};
    if (mmioDescend(file, &riff, nullptr, 0) != MMSYSERR_NOERROR || riff.ckid != FOURCC_RIFF ||
        riff.fccType != kWave)
        return;
    MMCKINFO format{};
    format.ckid = kFormat;
    if (mmioDescend(file, &format, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
        char header[18];
        mmioRead(file, header, sizeof(header));
        mmioAscend(file, &format, 0);
    }
    mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
    MMCKINFO data{};
    data.ckid = kData;
    if (mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR)
        ReadThroughBuffer(file, data.cksize);
}

// Descends into every chunk inside `parent` (none: the whole input), and into the
// chunks of every RIFF or LIST chunk.
void Walk(HMMIO file, const MMCKINFO* parent, int depth, int& chunks)
{
    MMCKINFO chunk{};
    while (chunks++ < kMaxChunks && mmioDescend(file, &chunk, parent, 0) == MMSYSERR_NOERROR) {
        if ((chunk.ckid == FOURCC_RIFF || chunk.ckid == FOURCC_LIST) && depth < kMaxDepth) {
            Walk(file, &chunk, depth + 1, chunks);
        } else {
            std::vector<char> bytes(std::min<DWORD>(chunk.cksize, 256));
            mmioRead(file, bytes.data(), static_cast<LONG>(bytes.size()));
        }
        if (mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<char> bytes(data, data + size); // the handle reads the caller's block
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = bytes.data();
    info.cchBuffer = static_cast<LONG>(bytes.size());
    HMMIO file = mmioOpen(nullptr, &info, MMIO_READWRITE);
    if (file == nullptr)
        return 0;
    ReadAsWave(file);
    mmioSeek(file, 0, SEEK_SET);
    int chunks = 0;
    Walk(file, nullptr, 0, chunks);
    MMCKINFO list{};
    list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
    mmioSeek(file, 0, SEEK_SET);
    mmioDescend(file, &list, nullptr, MMIO_FINDLIST);
    mmioClose(file, 0);
    return 0;
}
