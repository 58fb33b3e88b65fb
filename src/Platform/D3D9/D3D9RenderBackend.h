// What executes the reference device's draws. The device stays the front end: it
// keeps every state and resource, validates and counts; a backend turns accepted
// draws, clears and presents into pixels.
//
// "null" draws nothing (the device's memory operations are all there is); "gl"
// renders with OpenGL (src/Platform/GL). Resources carry a mirror slot in which a
// backend keeps its own copy, and surfaces a change counter and a "backend copy is
// newer" flag, so that the newer of CPU memory and the backend's copy always wins.
#pragma once

#include "Platform/D3D9Types.h"

#include <cstdint>
#include <memory>

namespace Platform {

class ReferenceDevice;
class Surface;
class SwapChain;
struct D3D9DeviceStats;

enum class RenderBackendKind {
    Automatic, // gl; without a context no hardware device (see CreateRenderBackend)
    Null,
    GL,
};

// The backend's copy of one resource; deleted with the resource.
class BackendMirror {
public:
    virtual ~BackendMirror() = default;
};

// One accepted draw, as the application made it.
struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    UINT elementCount = 0; // vertices, or indices for an indexed draw
    bool indexed = false;
    INT baseVertex = 0;
    UINT firstVertex = 0; // start vertex, or the lowest index an indexed draw uses
    UINT vertexCount = 0; // vertices an indexed draw may reach from firstVertex
    UINT startIndex = 0;
    // User-pointer draws: stream 0 and the indices come from application memory.
    const void* userVertices = nullptr;
    UINT userStride = 0;
    const void* userIndices = nullptr;
    D3DFORMAT userIndexFormat = D3DFMT_INDEX16;
};

struct ClearCall {
    DWORD count = 0;
    const D3DRECT* rects = nullptr;
    DWORD flags = 0;
    D3DCOLOR color = 0;
    float z = 1.0f;
    DWORD stencil = 0;
    RECT area{}; // the viewport, limited by the scissor rectangle when enabled
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual RenderBackendKind Kind() const = 0;
    // Executes an accepted draw. A draw the backend cannot express is skipped and
    // counted in `stats`; nothing throws.
    virtual void Draw(ReferenceDevice& device, const DrawCall& call, D3D9DeviceStats& stats) = 0;
    // Clears the bound targets; false: the device clears CPU memory itself.
    virtual bool Clear(ReferenceDevice& device, const ClearCall& call) = 0;
    // Copies or fills surfaces in the backend; false: the device does it in CPU memory.
    // The device has checked the arguments.
    virtual bool StretchRect(Surface& source, const RECT& sourceRect, Surface& target, const RECT& targetRect,
                             D3DTEXTUREFILTERTYPE filter) = 0;
    virtual bool ColorFill(Surface& surface, const RECT& rect, D3DCOLOR color) = 0;
    // Copies the backend's newer pixels of the surface into its CPU memory.
    virtual void ReadBack(Surface& surface) = 0;
    // How many ReadBack calls copied pixels: a steady frame should make none.
    virtual uint64_t ReadBackCount() const { return 0; }
    // Shows a swap chain's newly presented frame in its window, if it has one.
    virtual void Present(ReferenceDevice& device, SwapChain& chain) = 0;
};

// The backend a new device of `deviceType` uses for `requested`. Null is only ever
// chosen: when gl (asked for, or Automatic) cannot start, a hardware device gets none,
// so its creation fails as on a machine without acceleration, and other device types
// draw with the null backend. Either way the cause goes to stderr once.
std::unique_ptr<RenderBackend> CreateRenderBackend(RenderBackendKind requested, D3DDEVTYPE deviceType);
std::unique_ptr<RenderBackend> CreateNullRenderBackend();
// The backend named by GLIMM_RENDER_BACKEND ("null", "gl"); Automatic otherwise.
RenderBackendKind RenderBackendFromEnvironment();
// For a program's entry: starts loading the backend its devices will use (the GL
// driver, on a thread of the layer) while the program reads its settings, so its first
// CreateDevice waits for less. Nothing for the null backend.
void PrepareRenderBackend();

} // namespace Platform
