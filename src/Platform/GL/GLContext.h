// The process's one OpenGL 4.5 core context, made through EGL on Mesa's
// surfaceless platform (no display, no /dev/dri: llvmpipe renders in memory), or,
// when the process shows windows on an X display, on EGL's X11 platform over a
// connection of its own to that display: then a presenting context can share its
// textures and a window gets its frame without a read-back (GLPresenter.h).
//
// The EGL display is never terminated: eglTerminate unloads the driver, whose
// allocations LeakSanitizer would then report. The context is robust (reads past
// a buffer stay inside it) and, under tests, a debug context whose messages go to
// stderr.
#pragma once

#include <string>

namespace Platform {

class GLContext {
public:
    // The context, made on first use; null when none can be made (the reason is
    // then in FailureReason).
    static GLContext* Get();
    // Starts making the context on a thread of its own: loading the driver (Mesa and
    // LLVM) is most of a device creation's time, and this way it overlaps what the
    // program does before its first device. Get waits for that thread. Once per process.
    static void StartEarly();
    static const char* FailureReason();

    // Makes the context current on the calling thread when it is not. The thread's
    // current context is remembered rather than asked of EGL: every draw comes here.
    void MakeCurrent();
    // Code of the layer that makes another context current (or none) on this thread
    // says so here, so the next MakeCurrent makes this one current again.
    static void ForgetCurrent();

    // The EGL display and context (EGLDisplay, EGLContext).
    void* Display() const { return m_display; }
    void* Context() const { return m_context; }
    // The X display's name the context was made on; null for the surfaceless one.
    const char* XDisplayName() const { return m_xDisplayName.empty() ? nullptr : m_xDisplayName.c_str(); }
    // That connection (Display*); null for the surfaceless context. Frames presented
    // through it reach the server in its order, not in the windows layer's.
    void* XConnection() const { return m_xConnection; }

private:
    GLContext() = default;
    bool Create();
    // The X11 platform's display on the windows' X server; EGL_NO_DISPLAY without one.
    void* OpenX11Display();
    // Made once, by whichever thread comes first; the early thread leaves it current
    // on no thread, so the first Get can take it.
    static GLContext* Made(bool releaseAfterwards);

    void* m_display = nullptr;
    void* m_context = nullptr;
    std::string m_xDisplayName;
    void* m_xConnection = nullptr;
};

} // namespace Platform
