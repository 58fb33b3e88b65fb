/*
 * Decodes Ogg Vorbis into 16-bit signed PCM with vorbisfile, from a resource, a caller's memory or
 * a disk file. Memory sources go through four callbacks that move a position over m_source; files
 * use the library's own file access. Opening closes the previous source, then fills in the format
 * and total size, after which Read delivers bytes in order and Reset returns to the start. m_open
 * guards the decoder, which may be used or cleared only after a successful open.
 */
#include "Engine/Sound/OggSoundRead.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLittleEndian = 0;
constexpr int kSixteenBits = 2;
constexpr int kSigned = 1;
constexpr UINT kLargestRead = 4096;

using MemorySource = COggSoundRead::MemorySource;

// Returns bytes, which equals fread's element count when the element size is 1. The last read may
// be shorter than asked.
size_t ReadMemory(void* target, size_t elementSize, size_t count, void* source)
{
    auto* memory = static_cast<MemorySource*>(source);
    if (memory->position >= memory->size)
        return 0; // nothing at or past the end
    const size_t left = memory->size - memory->position;
    const size_t bytes = std::min(left, elementSize * count);
    std::memcpy(target, memory->bytes + memory->position, bytes);
    memory->position += static_cast<UINT>(bytes);
    return bytes;
}

// As fseek, with bounds: a target outside 0..size answers -1 and keeps the position.
int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* memory = static_cast<MemorySource*>(source);
    ogg_int64_t base = 0;
    if (origin == SEEK_CUR)
        base = memory->position;
    else if (origin == SEEK_END)
        base = memory->size;
    else if (origin != SEEK_SET)
        return -1;
    // With size 1000 and position 900, SEEK_CUR with 50 goes to 950, while 200 would give 1100 and
    // is refused. The position equal to the size is allowed, since seeking to the end is how the
    // length is found.
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > memory->size)
        return -1;
    memory->position = static_cast<UINT>(target);
    return 0;
}

// There is nothing to close: the bytes belong to the resource or to the caller.
int CloseMemory(void*)
{
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemorySource*>(source)->position);
}

constexpr ov_callbacks kMemoryCallbacks{ReadMemory, SeekMemory, CloseMemory, TellMemory};

} // namespace

COggSoundRead::COggSoundRead() : m_decoder(std::make_unique<OggVorbis_File>()) {}

COggSoundRead::~COggSoundRead()
{
    Close();
}

HRESULT COggSoundRead::OpenSource(const void* bytes, UINT size)
{
    // The decoder keeps the address of m_source and the bytes aren't copied, so both must stay in
    // place until Close.
    m_source = {static_cast<const BYTE*>(bytes), size, 0};
    const int result = ov_open_callbacks(&m_source, m_decoder.get(), nullptr, 0, kMemoryCallbacks);
    if (result < 0) {
        LogPrintf("  CCOggSoundRead::Open error: ov_open_callbacks returned %i\n", result);
        return E_FAIL;
    }
    m_open = true;
    ReadFormat();
    return S_OK;
}

HRESULT COggSoundRead::OpenMemory(const void* bytes, UINT size)
{
    Close();
    return OpenSource(bytes, size);
}

// A matching resource takes precedence over a file, and if it fails to open, the file isn't tried.
// The resource handle is kept while the decoder reads from its memory.
HRESULT COggSoundRead::Open(WORD resourceId, const char* name)
{
    Close();
    if (HRSRC found = FindSoundResource(resourceId, name)) {
        HMODULE module = GetModuleHandle(nullptr);
        m_resource = LoadResource(module, found);
        const void* bytes = m_resource != nullptr ? LockResource(m_resource) : nullptr;
        if (bytes == nullptr) {
            LogPrintf("  CCOggSoundRead::LockResource error: returned NULL\n");
            return E_FAIL;
        }
        const HRESULT hr = OpenSource(bytes, SizeofResource(module, found));
        if (FAILED(hr)) {
            FreeResource(m_resource);
            m_resource = nullptr;
        }
        return hr;
    }
    m_file = name != nullptr && *name != '\0' ? crt::fopen(name, "rb") : nullptr;
    if (m_file == nullptr) {
        LogPrintf("  CCOggSoundRead::Open error: fopen call failed\n");
        return E_FAIL;
    }
    const int result = ov_open(m_file, m_decoder.get(), nullptr, 0);
    if (result < 0) {
        LogPrintf("  CCOggSoundRead::Open error: ov_open returned %i\n", result);
        std::fclose(m_file); // the decoder owns the file only after a successful open
        m_file = nullptr;
        return E_FAIL;
    }
    m_open = true;
    ReadFormat();
    return S_OK;
}

void COggSoundRead::ReadFormat()
{
    // The -1 asks for the current logical stream here, and for the whole source in ov_pcm_total
    // below.
    const vorbis_info* info = ov_info(m_decoder.get(), -1);
    m_format = {};
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = static_cast<WORD>(info->channels);
    m_format.nSamplesPerSec = static_cast<DWORD>(info->rate);
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = static_cast<WORD>(2 * info->channels);
    m_format.nAvgBytesPerSec = static_cast<DWORD>(2 * info->channels * info->rate);
    const ogg_int64_t total = ov_pcm_total(m_decoder.get(), -1);
    // The total counts samples per channel, so the block size turns it into bytes: 44100 stereo
    // samples times 4 give 176400. A negative total, which signals an error, becomes 0.
    m_size = total > 0 ? static_cast<UINT>(total * m_format.nBlockAlign) : 0;
}

HRESULT COggSoundRead::Reset()
{
    if (!m_open)
        return E_FAIL;
    return ov_pcm_seek(m_decoder.get(), 0) == 0 ? S_OK : E_FAIL;
}

HRESULT COggSoundRead::Read(UINT sizeWanted, BYTE* target, UINT* delivered)
{
    *delivered = 0;
    if (!m_open)
        return E_FAIL;
    UINT left = sizeWanted;
    // One ov_read may give less than asked, so the loop goes on until the request is met or the
    // stream ends. At the end the result is still S_OK, with *delivered below sizeWanted.
    while (left > 0) {
        int section = 0;
        const long result = ov_read(m_decoder.get(), reinterpret_cast<char*>(target + *delivered),
                                    static_cast<int>(std::min(left, kLargestRead)), kLittleEndian,
                                    kSixteenBits, kSigned, &section);
        if (result == 0)
            break; // the end of the stream
        // Bytes decoded before the error stay counted in *delivered, though the call fails.
        if (result < 0) {
            LogPrintf("  COggSoundRead::Read error: error in the stream\n");
            return E_FAIL;
        }
        *delivered += static_cast<UINT>(result);
        left -= static_cast<UINT>(result);
    }
    return S_OK;
}

HRESULT COggSoundRead::Close()
{
    // The decoder is cleared before the resource is let go, as it may still refer to that memory.
    if (m_open)
        ov_clear(m_decoder.get()); // closes a file source too
    m_open = false;
    m_file = nullptr;
    if (m_resource != nullptr)
        FreeResource(m_resource);
    m_resource = nullptr;
    return S_OK;
}

WAVEFORMATEX* COggSoundRead::GetFormat(WAVEFORMATEX* format)
{
    std::memcpy(format, &m_format, sizeof(WAVEFORMATEX));
    return format;
}

UINT COggSoundRead::GetRemaining()
{
    if (!m_open)
        return 0;
    // Counted in samples per channel, not in bytes as m_size is.
    return static_cast<UINT>(ov_pcm_total(m_decoder.get(), -1) - ov_pcm_tell(m_decoder.get()));
}

float COggSoundRead::GetTotalTime()
{
    return m_open ? static_cast<float>(ov_time_total(m_decoder.get(), -1)) : 0.0f;
}

float COggSoundRead::GetCurrentTime()
{
    return m_open ? static_cast<float>(ov_time_tell(m_decoder.get())) : 0.0f;
}
