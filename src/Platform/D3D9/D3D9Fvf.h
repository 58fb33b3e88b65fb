// Flexible vertex format codes: vertex sizes and declaration element sizes.
#pragma once

#include "Platform/D3D9Types.h"

// Bytes of one vertex of the FVF code (position, blend weights, normal, point
// size, colours and texture coordinates of their declared sizes).
UINT D3DXGetFVFVertexSize(DWORD FVF);

namespace Platform {

// Bytes of one element of the declaration type; 0 for D3DDECLTYPE_UNUSED.
UINT DeclTypeSize(BYTE type);

} // namespace Platform
