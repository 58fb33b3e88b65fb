#include "Platform/GL/GLPresenter.h"

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLResources.h"
#include "Platform/GL/GLWindowPresenter.h"
#include "Platform/Windows/NativeWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace Platform {

namespace {

// The presenter sharing the device context's textures, when the context was made on
// the X display the window is on.
GLWindowPresenter* SharingPresenter(const NativeWindow& native)
{
    const GLContext* context = GLContext::Get();
    if (context == nullptr || context->XDisplayName() == nullptr ||
        std::strcmp(context->XDisplayName(), XDisplayString(static_cast<Display*>(native.display))) != 0)
        return nullptr;
    return GLWindowPresenter::SharingWith(*context);
}

// Shows the front buffer's GL copy; false when it has none that can be shown.
bool ShowFrontTexture(GLWindowPresenter& presenter, const NativeWindow& native, SwapChain& chain,
                      GLResources& resources, const D3DGAMMARAMP& ramp)
{
    GLContext::Get();
    const GLSurfaceTarget front = resources.SurfaceTarget(chain.FrontSurface());
    if (front.texture == nullptr || front.texture->Target() != GL_TEXTURE_2D ||
        front.texture->Multisampled() != 0 || front.texture->Format().compressed ||
        front.texture->Format().depth)
        return false;
    const GLsync ready = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    const D3DSURFACE_DESC& desc = chain.FrontSurface().Desc();
    presenter.ShowTexture(native.window, front.texture->Name(), desc.Width, desc.Height, ready, ramp);
    return true;
}

} // namespace

void PresentToWindow(ReferenceDevice& device, SwapChain& chain, GLResources& resources)
{
    const HWND window = device.PresentWindow(chain);
    if (window == nullptr)
        return;
    const std::optional<NativeWindow> native = GetNativeWindow(window);
    if (!native)
        return;
    D3DGAMMARAMP ramp{};
    device.GetGammaRamp(0, &ramp);
    if (GLWindowPresenter* shared = SharingPresenter(*native))
        if (ShowFrontTexture(*shared, *native, chain, resources, ramp))
            return;
    if (GLWindowPresenter* presenter = GLWindowPresenter::ForConnection(native->display))
        presenter->ShowPixels(native->window, chain.FrontBuffer(), ramp);
}

namespace GLPresentTest {

std::optional<uint32_t> WindowPixel(HWND window, int x, int y)
{
    const std::optional<NativeWindow> native = GetNativeWindow(window);
    if (!native)
        return std::nullopt;
    auto* display = static_cast<Display*>(native->display);
    // A frame shown through the GL context's own connection may still be on its way
    // to the server: it is there once that connection's round trip comes back.
    if (const GLContext* context = GLContext::Get(); context != nullptr && context->XConnection() != nullptr)
        XSync(static_cast<Display*>(context->XConnection()), False);
    XSync(display, False);
    XImage* image = XGetImage(display, native->window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

} // namespace GLPresentTest

} // namespace Platform
