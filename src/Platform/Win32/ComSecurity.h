// The process's COM security. Every object here lives in the process, with no
// proxy to secure, so the call only keeps Windows' rule that it may be made once.
#pragma once

#include "Platform/Win32/Com.h"

inline constexpr HRESULT RPC_E_TOO_LATE = static_cast<HRESULT>(0x80010119u);

struct SOLE_AUTHENTICATION_SERVICE;

// S_OK the first time in a process, RPC_E_TOO_LATE after.
HRESULT CoInitializeSecurity(void* pSecDesc, LONG cAuthSvc, SOLE_AUTHENTICATION_SERVICE* asAuthSvc,
                             void* pReserved1, DWORD dwAuthnLevel, DWORD dwImpLevel, void* pAuthList,
                             DWORD dwCapabilities, void* pReserved3);
