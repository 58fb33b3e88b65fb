/*
 * Enter, TryEnter and Leave forward to the recursive mutex inside the section, so a thread that
 * entered twice must itself leave twice before another thread gets in.
 */
#include "Platform/Kernel/ThreadsCriticalSection.h"

void InitializeCriticalSection(LPCRITICAL_SECTION) {}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION, DWORD)
{
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->lock.lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    return lpCriticalSection->lock.try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    lpCriticalSection->lock.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION) {}
