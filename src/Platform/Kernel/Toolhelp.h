// Process snapshots: the running processes of this stand-in session.
#pragma once

#include "Platform/Kernel/Handles.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Types.h"

inline constexpr DWORD TH32CS_SNAPHEAPLIST = 0x00000001;
inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline constexpr DWORD TH32CS_SNAPTHREAD = 0x00000004;
inline constexpr DWORD TH32CS_SNAPMODULE = 0x00000008;
inline constexpr DWORD TH32CS_SNAPALL = 0x0000000F;


struct PROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[260]; // MAX_PATH
};
using LPPROCESSENTRY32 = PROCESSENTRY32*;

// Lists the processes of the session (ProcessesSession.h) whatever the flags ask for;
// szExeFile is the program's file name ("Glimm Wyldra 3D Screensaver.exe").
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// FALSE with ERROR_BAD_LENGTH when dwSize is too small, ERROR_NO_MORE_FILES at the end.
BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
