// What the two adapter memory queries (WMI, DirectX diagnostics) share: the way from
// the monitor to its device id around the query.
#pragma once

#include "Platform/Types.h"

namespace AdapterMemoryQuery {

// Asks one source for the adapter RAM of the display device with this id; true when read.
using QueryById = bool (*)(const wchar_t* deviceId, DWORD& adapterRam);

// The monitor's device id, then `query` with COM initialized for the call. S_OK, or
// E_FAIL with 0.
HRESULT QueryForMonitor(HMONITOR monitor, DWORD& adapterRam, QueryById query);

} // namespace AdapterMemoryQuery
