// libFuzzer target: the WAV and Ogg Vorbis sound readers over arbitrary bytes, through
// the memory path that embedded resources take. Each input is opened by both readers,
// read to its end, reset and read again; nothing may read outside the bytes.
//
// The program log and the resource table are not part of the target: the stand-ins
// below take their place (no resource is ever found, log lines are dropped).
#include "Engine/Sound/OggSoundRead.h"
#include "Engine/Sound/WaveSoundRead.h"

#include <cstdint>
#include <vector>

bool LogPrintf(const char*, ...)
{
    return true;
}

HRSRC FindSoundResource(WORD, const char*)
{
    return nullptr;
}

HMODULE GetModuleHandleA(LPCSTR)
{
    return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC)
{
    return nullptr;
}

LPVOID LockResource(HGLOBAL)
{
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC)
{
    return 0;
}

BOOL FreeResource(HGLOBAL)
{
    return TRUE;
}

namespace {

constexpr UINT kChunk = 4096;
constexpr UINT kMostBytes = 1 << 20; // decoding stops here: enough to walk any input

void ReadToTheEnd(CSoundRead& reader)
{
    std::vector<BYTE> chunk(kChunk);
    UINT total = 0;
    while (total < kMostBytes) {
        UINT delivered = 0;
        if (FAILED(reader.Read(kChunk, chunk.data(), &delivered)) || delivered == 0)
            break;
        total += delivered;
    }
    if (SUCCEEDED(reader.Reset())) {
        UINT delivered = 0;
        reader.Read(kChunk, chunk.data(), &delivered);
    }
    WAVEFORMATEX format{};
    reader.GetFormat(&format);
    reader.GetRemaining();
    reader.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<BYTE> bytes(data, data + size); // exactly the input, for the sanitizer
    CWaveSoundRead wave;
    if (SUCCEEDED(wave.OpenMemory(bytes.data(), static_cast<UINT>(bytes.size()))))
        ReadToTheEnd(wave);
    COggSoundRead ogg;
    if (SUCCEEDED(ogg.OpenMemory(bytes.data(), static_cast<UINT>(bytes.size()))))
        ReadToTheEnd(ogg);
    return 0;
}
