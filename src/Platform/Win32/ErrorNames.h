// Text names of result codes, as the DirectX error-string function gives them.
#pragma once

#include "Platform/Types.h"

// "E_FAIL", "D3DERR_INVALIDCALL", ...; "Unknown" for a code with no name.
const char* DXGetErrorStringA(HRESULT hr);
inline const char* DXGetErrorString(HRESULT hr) { return DXGetErrorStringA(hr); }
