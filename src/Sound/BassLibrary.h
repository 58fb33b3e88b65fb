// The optional BASS audio library as the music player uses it: the functions it looks
// up in "bass.dll" and the values it passes. Absent on this platform unless a module
// of that name is registered (tests do).
#pragma once

#include "Platform/Win32.h"

#include <cstdint>

using QWORD = uint64_t;
using HSTREAM = DWORD;
using HPLUGIN = DWORD;

inline constexpr DWORD BASS_SAMPLE_LOOP = 4;
inline constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;
inline constexpr DWORD BASS_ACTIVE_PLAYING = 1;
inline constexpr DWORD BASS_POS_BYTE = 0;
// The global stream volume of full level.
inline constexpr DWORD kBassFullVolume = 10000;

struct BassFunctions {
    BOOL (*Init)(int device, DWORD freq, DWORD flags, HWND win, const void* clsid) = nullptr;
    BOOL (*Free)() = nullptr;
    BOOL (*SetConfig)(DWORD option, DWORD value) = nullptr;
    DWORD (*GetConfig)(DWORD option) = nullptr;
    DWORD (*GetVersion)() = nullptr;
    HSTREAM (*StreamCreateFile)
    (BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) = nullptr;
    BOOL (*StreamFree)(HSTREAM handle) = nullptr;
    BOOL (*ChannelPlay)(DWORD handle, BOOL restart) = nullptr;
    BOOL (*ChannelStop)(DWORD handle) = nullptr;
    int (*ErrorGetCode)() = nullptr;
    DWORD (*ChannelIsActive)(DWORD handle) = nullptr;
    DWORD (*ChannelFlags)(DWORD handle, DWORD flags, DWORD mask) = nullptr;
    HPLUGIN (*PluginLoad)(const char* file, DWORD flags) = nullptr;
    QWORD (*ChannelGetPosition)(DWORD handle, DWORD mode) = nullptr;
    double (*ChannelBytes2Seconds)(DWORD handle, QWORD position) = nullptr;
    QWORD (*ChannelGetLength)(DWORD handle, DWORD mode) = nullptr;
};
