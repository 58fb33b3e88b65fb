// The reader of one sound's PCM data and format: from an RT_RCDATA resource of the
// program's own module (by id or name) or, when there is none, from the file the name
// gives. Sound objects read a sound whole, the music stream piece by piece.
#pragma once

#include "Platform/DirectSound.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/Resources.h"
#include "Platform/Kernel/Modules.h"

class CSoundRead {
public:
    virtual ~CSoundRead() = default;
    // resourceId 0: no id, the name is looked up (and else opened as a file).
    virtual HRESULT Open(WORD resourceId, const char* name) = 0;
    // Back to the first byte of the sound data.
    virtual HRESULT Reset() = 0;
    virtual HRESULT Read(UINT sizeWanted, BYTE* target, UINT* delivered) = 0;
    virtual HRESULT Close() = 0;
    virtual UINT GetSize() = 0;
    // Fills the 18-byte format record and returns it.
    virtual WAVEFORMATEX* GetFormat(WAVEFORMATEX* format) = 0;
    virtual UINT GetRemaining() = 0;
};

// The program's RT_RCDATA resource for (id, name): by id when it is not 0, else by
// name; null when there is none.
HRSRC FindSoundResource(WORD resourceId, const char* name);
