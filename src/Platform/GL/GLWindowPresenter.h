// Draws a frame into X11 windows through EGL's X11 platform, stretched to the window
// and through a gamma ramp.
//
// Two kinds: one with a context of its own on the windows layer's connection, which
// is given the frame's pixels; and one on the device context's own EGL display whose
// context shares the device context's textures, which is given the frame's texture
// and so needs no read-back.
#pragma once

#include "Platform/D3D9/D3D9Surface.h"
#include "Platform/GL/GLApi.h"

#include <array>
#include <map>

namespace Platform {

class GLContext;

class GLWindowPresenter {
public:
    // The presenter of an X display connection (Xlib's Display*); null when EGL has
    // no context there.
    static GLWindowPresenter* ForConnection(void* xDisplay);
    // The presenter sharing the device context's textures; null when it cannot be made.
    static GLWindowPresenter* SharingWith(const GLContext& device);

    // Shows the pixels of a frame in the X window.
    void ShowPixels(unsigned long window, const PixelMemory& frame, const D3DGAMMARAMP& ramp);
    // Shows a 2-D texture of the device context once `ready` (a fence of the device
    // context, deleted here) has signalled.
    void ShowTexture(unsigned long window, GLuint texture, UINT width, UINT height, GLsync ready,
                     const D3DGAMMARAMP& ramp);

    GLWindowPresenter() = default;
    GLWindowPresenter(const GLWindowPresenter&) = delete;
    GLWindowPresenter& operator=(const GLWindowPresenter&) = delete;

private:
    bool Create(void* display, void* shareContext);
    void* SurfaceOf(unsigned long window);
    // Makes the presenter's context current on the window's surface; false when it cannot.
    bool Begin(void* surface);
    void UploadFrame(const PixelMemory& frame);
    void UploadRamp(const D3DGAMMARAMP& ramp);
    // Draws the texture over the window's surface and shows it; releases the context.
    void Draw(void* surface, GLuint texture, UINT width, UINT height);

    void* m_display = nullptr; // EGLDisplay
    void* m_config = nullptr;  // EGLConfig
    void* m_context = nullptr; // EGLContext
    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_sampler = 0;
    GLuint m_frame = 0; // the uploaded frame of ShowPixels
    GLuint m_gamma = 0;
    GLint m_windowSize = -1;
    UINT m_frameWidth = 0;
    UINT m_frameHeight = 0;
    D3DFORMAT m_frameFormat = D3DFMT_UNKNOWN;
    std::map<unsigned long, void*> m_surfaces; // X window -> EGLSurface
    std::array<WORD, 256 * 3> m_ramp{};
};

} // namespace Platform
