// Ogg Vorbis sounds decoded with libvorbisfile to 16-bit PCM: a resource through memory
// callbacks, or a file.
#pragma once

#include "Engine/Sound/SoundRead.h"

#include <cstdio>
#include <memory>

struct OggVorbis_File;

class COggSoundRead : public CSoundRead {
public:
    COggSoundRead();
    ~COggSoundRead() override;
    HRESULT Open(WORD resourceId, const char* name) override;
    // Decodes a sound held in memory, as Open does with a resource; the bytes must
    // outlive the reader's use of them.
    HRESULT OpenMemory(const void* bytes, UINT size);
    // Decodes from the first sample again.
    HRESULT Reset() override;
    // Decodes until the wanted size is delivered or the stream ends (S_OK both).
    HRESULT Read(UINT sizeWanted, BYTE* target, UINT* delivered) override;
    // Releases the decoder and the resource; a second Close does nothing.
    HRESULT Close() override;
    // Decoded PCM bytes of the whole sound.
    UINT GetSize() override { return m_size; }
    WAVEFORMATEX* GetFormat(WAVEFORMATEX* format) override;
    // Samples (frames) still to decode.
    UINT GetRemaining() override;
    float GetTotalTime();
    float GetCurrentTime();

    // The resource bytes the decoder reads through its callbacks.
    struct MemorySource {
        const BYTE* bytes = nullptr;
        UINT size = 0;
        UINT position = 0;
    };

private:
    HRESULT OpenSource(const void* bytes, UINT size);
    void ReadFormat();

    std::unique_ptr<OggVorbis_File> m_decoder;
    bool m_open = false;
    MemorySource m_source;
    UINT m_size = 0;
    WAVEFORMATEX m_format{};
    HGLOBAL m_resource = nullptr;
    FILE* m_file = nullptr; // owned by the decoder once it opened
};
