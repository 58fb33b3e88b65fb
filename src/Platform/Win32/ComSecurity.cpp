/*
 * One atomic exchange on a process-wide flag picks a single winner, even among racing threads.
 */
#include "Platform/Win32/ComSecurity.h"

#include <atomic>

HRESULT CoInitializeSecurity(void*, LONG, SOLE_AUTHENTICATION_SERVICE*, void*, DWORD, DWORD, void*, DWORD,
                             void*)
{
    static std::atomic<bool> initialized{false};
    return initialized.exchange(true) ? RPC_E_TOO_LATE : S_OK;
}
