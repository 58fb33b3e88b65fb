/*
 * Reads RIFF/WAVE sound through the Windows mmio calls, from a resource, a memory block or a named
 * file. Both ways of opening end in Start, which closes the previous handle, has ReadMMIO copy the
 * format chunk into m_format and lets Reset descend into the data chunk. Read then hands out bytes
 * while m_data.cksize counts down what is left, and Reset rewinds for another pass. The format
 * stays available after Close.
 */
#include "Engine/Sound/WaveSoundRead.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFormatChunk = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kDataChunk = mmioFOURCC('d', 'a', 't', 'a');

// The mmio layer works on the given buffer in place, so the bytes must stay valid until the handle
// is closed.
HMMIO OpenMemoryFile(const void* bytes, UINT size)
{
    MMIOINFO info{};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = static_cast<char*>(const_cast<void*>(bytes)); // read only: nothing is written
    info.cchBuffer = static_cast<LONG>(size);
    return mmioOpen(nullptr, &info, MMIO_READWRITE);
}

// Opens the sound as an mmio file: a resource from memory, else the named file.
HMMIO WaveOpen(WORD resourceId, const char* name)
{
    if (HRSRC resource = FindSoundResource(resourceId, name)) {
        // Resource memory belongs to the loaded module, so nothing has to be freed after the
        // handle is closed.
        HGLOBAL loaded = LoadResource(GetModuleHandle(nullptr), resource);
        return OpenMemoryFile(LockResource(loaded), SizeofResource(GetModuleHandle(nullptr), resource));
    }
    if (name == nullptr)
        return nullptr;
    // mmioOpen takes a non-const string, hence the local copy.
    std::string path = name;
    return mmioOpen(path.data(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
}

} // namespace

CWaveSoundRead::~CWaveSoundRead()
{
    Close();
}

HRESULT CWaveSoundRead::ReadMMIO()
{
    // Drops a partly read format, so after ReadMMIO m_format is either complete or null.
    const auto fail = [&](const char* line, MMRESULT code = 0) {
        LogPrintf(line, code);
        m_format.reset();
        m_formatSize = 0;
        return E_FAIL;
    };
    m_riff = {};
    if (const MMRESULT result = mmioDescend(m_mmio, &m_riff, nullptr, 0); result != MMSYSERR_NOERROR)
        return fail("  ReadMMIO error: mmioDescend returned %x\n", result);
    if (m_riff.ckid != FOURCC_RIFF || m_riff.fccType != kWave)
        return fail("  ReadMMIO error: not RIFF/WAVE format\n");
    MMCKINFO chunk{};
    chunk.ckid = kFormatChunk;
    if (const MMRESULT result = mmioDescend(m_mmio, &chunk, &m_riff, MMIO_FINDCHUNK);
        result != MMSYSERR_NOERROR)
        return fail("  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned %x\n", result);
    if (chunk.cksize < sizeof(PCMWAVEFORMAT))
        return fail("  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n");
    PCMWAVEFORMAT pcm{};
    if (mmioRead(m_mmio, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != static_cast<LONG>(sizeof(pcm)))
        return fail("  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n");
    WORD extraBytes = 0;
    // A plain PCM chunk may end after its 16 bytes, and reading on would eat into the next chunk.
    // Only other formats have the extra size read, and for PCM it stays 0.
    if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM && mmioRead(m_mmio, reinterpret_cast<HPSTR>(&extraBytes),
                                                         sizeof(WORD)) != static_cast<LONG>(sizeof(WORD)))
        return fail("  ReadMMIO error: mmioRead returned != size of WORD\n");
    // With 32 extra bytes the block is 18 + 32 = 50 bytes long.
    m_formatSize = sizeof(WAVEFORMATEX) + extraBytes;
    m_format = std::make_unique<BYTE[]>(m_formatSize);
    // PCMWAVEFORMAT matches the first 16 bytes of WAVEFORMATEX; cbSize follows them and is filled
    // in separately.
    std::memcpy(m_format.get(), &pcm, sizeof(pcm));
    std::memcpy(m_format.get() + offsetof(WAVEFORMATEX, cbSize), &extraBytes, sizeof(WORD));
    if (extraBytes > 0 && mmioRead(m_mmio, reinterpret_cast<HPSTR>(m_format.get() + sizeof(WAVEFORMATEX)),
                                   extraBytes) != static_cast<LONG>(extraBytes))
        return fail("  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n");
    if (const MMRESULT result = mmioAscend(m_mmio, &chunk, 0); result != MMSYSERR_NOERROR)
        return fail("  ReadMMIO error: mmioAscend returned %x\n", result);
    return S_OK;
}

HRESULT CWaveSoundRead::Open(WORD resourceId, const char* name)
{
    return Start(WaveOpen(resourceId, name));
}

HRESULT CWaveSoundRead::OpenMemory(const void* bytes, UINT size)
{
    return Start(OpenMemoryFile(bytes, size));
}

// Takes over the handle. A failure in ReadMMIO closes it here, while after a failed Reset it stays
// open until Close or the destructor.
HRESULT CWaveSoundRead::Start(HMMIO mmio)
{
    Close();
    m_format.reset();
    m_formatSize = 0;
    m_mmio = mmio;
    if (m_mmio == nullptr) {
        LogPrintf("  WaveOpenFile error: mmioOpen returned NULL\n");
        return E_FAIL;
    }
    if (const HRESULT hr = ReadMMIO(); FAILED(hr)) {
        mmioClose(m_mmio, 0);
        m_mmio = nullptr;
        return hr;
    }
    return Reset();
}

HRESULT CWaveSoundRead::Reset()
{
    // dwDataOffset points at the WAVE form type, so four bytes more reach the first inner chunk:
    // for a file starting with RIFF, 8 + 4 = 12.
    if (mmioSeek(m_mmio, static_cast<LONG>(m_riff.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) {
        LogPrintf("  WaveStartDataRead error: mmioSeek returned -1\n");
        return E_FAIL;
    }
    m_data = {};
    m_data.ckid = kDataChunk;
    // The descent also sets m_data.cksize back to the full data length after reads have lowered
    // it.
    if (const MMRESULT result = mmioDescend(m_mmio, &m_data, &m_riff, MMIO_FINDCHUNK);
        result != MMSYSERR_NOERROR) {
        LogPrintf("  WaveStartDataRead error: mmioDescend returned %x\n", result);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaveSoundRead::Read(UINT sizeWanted, BYTE* target, UINT* delivered)
{
    *delivered = 0;
    MMIOINFO info{};
    if (const MMRESULT result = mmioGetInfo(m_mmio, &info, 0); result != MMSYSERR_NOERROR) {
        LogPrintf("  WaveReadFile error: mmioGetInfo returned %x\n", result);
        return E_FAIL;
    }
    // With 1000 bytes left, two requests for 600 deliver 600 and then 400. A third delivers 0 and
    // still returns S_OK, so the caller must look at the count to see the end.
    const UINT count = std::min<UINT>(sizeWanted, m_data.cksize);
    m_data.cksize -= count;
    for (UINT i = 0; i < count; ++i) {
        if (info.pchNext == info.pchEndRead) {
            if (const MMRESULT result = mmioAdvance(m_mmio, &info, MMIO_READ); result != MMSYSERR_NOERROR) {
                LogPrintf("  WaveReadFile error: mmioAdvance returned %x\n", result);
                return E_FAIL;
            }
            // A buffer still empty after a refill means the file is shorter than its data chunk
            // claims.
            if (info.pchNext == info.pchEndRead) {
                LogPrintf("  WaveReadFile error: mmioinfoIn.pchNext == mmioinfoIn.pchEndRead\n");
                return E_FAIL;
            }
        }
        target[i] = static_cast<BYTE>(*info.pchNext++);
    }
    // The loop moved a local copy of the buffer pointers. Without handing them back, the next read
    // would start at the old place.
    if (const MMRESULT result = mmioSetInfo(m_mmio, &info, 0); result != MMSYSERR_NOERROR) {
        LogPrintf("  WaveReadFile error: mmioSetInfo returned %x\n", result);
        return E_FAIL;
    }
    *delivered = count;
    return S_OK;
}

HRESULT CWaveSoundRead::Close()
{
    if (m_mmio != nullptr)
        mmioClose(m_mmio, 0);
    m_mmio = nullptr;
    return S_OK;
}

// Gives the bytes not yet read, which is the full data size only right after Reset.
UINT CWaveSoundRead::GetSize()
{
    return m_data.cksize;
}

WAVEFORMATEX* CWaveSoundRead::GetFormat(WAVEFORMATEX* format)
{
    std::memset(format, 0, sizeof(WAVEFORMATEX));
    // Only the fixed part is copied, without any extra format bytes. With no format loaded the
    // caller gets zeros.
    if (m_format != nullptr)
        std::memcpy(format, m_format.get(), sizeof(WAVEFORMATEX));
    return format;
}
