/*
 * Chooses and creates the object that draws for a device. The environment gives a request,
 * PrepareRenderBackend can start GL early on its strength, and CreateRenderBackend turns a request
 * into a GL backend, a null backend or no backend at all.
 */
#include "Platform/D3D9/D3D9RenderBackend.h"

#include "Platform/GL/GLBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Returning false from the clear, copy and fill calls makes the device do that work in CPU memory.
// That memory is therefore always current, and ReadBack has nothing to copy.
class NullRenderBackend final : public RenderBackend {
public:
    RenderBackendKind Kind() const override { return RenderBackendKind::Null; }
    void Draw(ReferenceDevice&, const DrawCall&, D3D9DeviceStats&) override {}
    bool Clear(ReferenceDevice&, const ClearCall&) override { return false; }
    bool StretchRect(Surface&, const RECT&, Surface&, const RECT&, D3DTEXTUREFILTERTYPE) override { return false; }
    bool ColorFill(Surface&, const RECT&, D3DCOLOR) override { return false; }
    void ReadBack(Surface&) override {}
    void Present(ReferenceDevice&, SwapChain&) override {}
};

} // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend()
{
    return std::make_unique<NullRenderBackend>();
}

// The comparison is exact and case-sensitive; an unknown name such as "GL" counts as Automatic.
RenderBackendKind RenderBackendFromEnvironment()
{
    const char* name = std::getenv("GLIMM_RENDER_BACKEND");
    if (name == nullptr)
        return RenderBackendKind::Automatic;
    if (std::strcmp(name, "null") == 0)
        return RenderBackendKind::Null;
    if (std::strcmp(name, "gl") == 0)
        return RenderBackendKind::GL;
    return RenderBackendKind::Automatic;
}

void PrepareRenderBackend()
{
    if (RenderBackendFromEnvironment() != RenderBackendKind::Null)
        StartGLBackend();
}

// GL and Automatic take the same path here. The result can be null, so the caller must check it.
std::unique_ptr<RenderBackend> CreateRenderBackend(RenderBackendKind requested, D3DDEVTYPE deviceType)
{
    if (requested == RenderBackendKind::Null)
        return CreateNullRenderBackend();
    if (auto gl = CreateGLBackend())
        return gl;
    // A silent fallback would draw nothing and look like a good run.
    const bool hardware = deviceType == D3DDEVTYPE_HAL;
    // Static, so later devices in the same process fail or fall back without repeating the
    // message.
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "Render backend: no OpenGL 4.5 context (%s); %s\n", GLBackendFailureReason(),
                     hardware ? "no hardware device can be created (GLIMM_RENDER_BACKEND=null chooses a "
                                "backend that draws nothing)"
                              : "drawing with the null backend");
    }
    return hardware ? nullptr : CreateNullRenderBackend();
}

} // namespace Platform
