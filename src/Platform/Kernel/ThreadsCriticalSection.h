// Critical sections: recursive locks owned by one thread at a time.
#pragma once

#include "Platform/Types.h"

#include <mutex>

// Holds its lock directly, so a CRITICAL_SECTION member or static is usable as soon
// as it is constructed; Initialize and Delete exist for the code that calls them.
// Not copyable, like the lock it stands for.
struct CRITICAL_SECTION {
    std::recursive_mutex lock;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
// TRUE when the section was free or is already held by the calling thread.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
