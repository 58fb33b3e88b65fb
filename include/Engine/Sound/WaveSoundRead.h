// RIFF/WAVE sounds through the multimedia file I/O: a resource as a memory file, or a
// file. Its log texts name the four steps of the reading: ReadMMIO (header and
// format), WaveOpenFile (open), WaveStartDataRead (Reset) and WaveReadFile (Read).
#pragma once

#include "Engine/Sound/SoundRead.h"

#include <memory>

class CWaveSoundRead : public CSoundRead {
public:
    ~CWaveSoundRead() override;
    HRESULT Open(WORD resourceId, const char* name) override;
    // Reads a sound held in memory, as Open does with a resource; the bytes must outlive
    // the reader's use of them.
    HRESULT OpenMemory(const void* bytes, UINT size);
    HRESULT Reset() override;
    // Delivers min(sizeWanted, data bytes left) and counts them off.
    HRESULT Read(UINT sizeWanted, BYTE* target, UINT* delivered) override;
    HRESULT Close() override;
    // The data bytes not yet read.
    UINT GetSize() override;
    // The first 18 bytes of the format; all zero before Open.
    WAVEFORMATEX* GetFormat(WAVEFORMATEX* format) override;
    UINT GetRemaining() override { return 0; }

    // The whole format block: 18 bytes for PCM, 18 + cbSize otherwise.
    const std::unique_ptr<BYTE[]>& GetFormatBlock() const { return m_format; }
    size_t GetFormatBlockSize() const { return m_formatSize; }

private:
    HRESULT ReadMMIO();
    HRESULT Start(HMMIO mmio);

    std::unique_ptr<BYTE[]> m_format;
    size_t m_formatSize = 0;
    HMMIO m_mmio = nullptr;
    MMCKINFO m_data{};
    MMCKINFO m_riff{};
};
