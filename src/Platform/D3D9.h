// Direct3D 9: the reference device of the layer.
//
// Every resource lives in CPU memory and every state is kept, so that the system
// runs and is tested without a graphics card. Adapters, modes and capabilities come
// from Platform::ReferenceDeviceConfig (D3D9Config.h); tests observe and steer the
// device through D3D9TestHooks.h. Related headers: D3D9Fvf.h (D3DXGetFVFVertexSize),
// D3DX9TextureCreate.h (D3DXCreateTexture, D3DX_DEFAULT), D3D9FormatInfo.h (block
// sizes and pitches of the formats), Geometry.h (RECT, POINT, SIZE).
#pragma once

#include "Platform/D3D9Caps.h"
#include "Platform/D3D9/D3D9Formats.h"
#include "Platform/D3D9/D3D9Interfaces.h"
#include "Platform/D3D9Types.h"

// Creates the Direct3D object; null when SDKVersion is not D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);

// Performance-analysis markers, recorded in the call log. BeginEvent returns the
// number of events open before it, EndEvent the number still open after it (-1
// when none was open).
int D3DPERF_BeginEvent(D3DCOLOR col, LPCWSTR wszName);
int D3DPERF_EndEvent();
void D3DPERF_SetMarker(D3DCOLOR col, LPCWSTR wszName);
DWORD D3DPERF_GetStatus();
