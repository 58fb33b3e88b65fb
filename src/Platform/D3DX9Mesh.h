// D3DX mesh optimisation: reorderings of an indexed triangle list for the
// post-transform vertex cache and for linear vertex fetches.
#pragma once

#include "Platform/Types.h"

// Face order for the vertex cache. pFaceRemap receives NumFaces entries, new to
// old: triangle k of the optimised list is triangle pFaceRemap[k] of the input.
// D3DERR_INVALIDCALL for null pointers or an index at or above NumVertices.
HRESULT D3DXOptimizeFaces(LPCVOID pbIndices, UINT NumFaces, UINT NumVertices, BOOL b32BitIndices,
                          DWORD* pFaceRemap);

// Vertex order that follows the first use by the (already ordered) faces.
// pVertexRemap receives NumVertices entries, old to new: vertex v moves to slot
// pVertexRemap[v]. Vertices no face uses keep their relative order at the end.
HRESULT D3DXOptimizeVertices(LPCVOID pbIndices, UINT NumFaces, UINT NumVertices, BOOL b32BitIndices,
                             DWORD* pVertexRemap);
