/*
 * Looks up an RCDATA resource in the running executable by nonzero id, else by name.
 */
#include "Engine/Sound/SoundRead.h"

HRSRC FindSoundResource(WORD resourceId, const char* name)
{
    if (resourceId == 0 && (name == nullptr || *name == '\0'))
        return nullptr;
    const LPCSTR key = resourceId != 0 ? MAKEINTRESOURCE(resourceId) : name;
    return FindResourceA(GetModuleHandle(nullptr), key, RT_RCDATA);
}
