/*
 * Creates one OpenGL 4.5 core context for the process and binds it, without a surface, to the
 * thread that asks for it. StartEarly can begin the work on a helper thread; Get waits for that
 * work or does it itself, and Made ensures a single attempt either way. An X11 display is
 * preferred, with a surfaceless one as the fallback. A thread-local record of the current context
 * spares repeated EGL calls, so code that changes the binding elsewhere must call ForgetCurrent.
 */
#include "Platform/GL/GLContext.h"

#include "Platform/GL/GLApi.h"
#include "Platform/Windows/X11Display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace Platform {

namespace {

// The context the layer last made current on this thread.
thread_local void* t_current = nullptr;

std::string& Failure()
{
    // The text is written during the single creation attempt and stays empty if that succeeds.
    static std::string reason;
    return reason;
}

void APIENTRY PrintDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                                const void*)
{
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
        return;
    std::fprintf(stderr, "GL debug (type 0x%x, severity 0x%x): %s\n", type, severity, message);
}

// Debug contexts report misuse; the tests ask for them with GLIMM_GL_DEBUG=1.
bool DebugRequested()
{
    const char* value = std::getenv("GLIMM_GL_DEBUG");
    return value != nullptr && value[0] == '1';
}

// The thread StartEarly runs; joined by the first Get, or at exit when nothing drew.
class EarlyStart {
public:
    // Destroying a std::thread that is still joinable ends the process, so the destructor joins
    // too.
    ~EarlyStart() { Join(); }
    void Run(void (*work)())
    {
        const std::lock_guard lock(m_mutex);
        // The flag outlives the join, so a second Run starts nothing even after the first thread
        // has finished.
        if (!m_started) {
            m_started = true;
            m_thread = std::thread(work);
        }
    }
    void Join()
    {
        const std::lock_guard lock(m_mutex);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::thread m_thread;
    bool m_started = false;
};

EarlyStart& Early()
{
    static EarlyStart early;
    return early;
}

} // namespace

// Returns the shared context, or null if creation failed; a failure is final, as call_once does
// not try again. Threads arriving meanwhile wait for the attempt to finish. releaseAfterwards
// counts only for the caller that does the creating.
GLContext* GLContext::Made(bool releaseAfterwards)
{
    static std::once_flag once;
    static GLContext instance;
    static bool made = false;
    std::call_once(once, [releaseAfterwards] {
        made = instance.Create();
        if (made && releaseAfterwards) {
            // EGL allows a context to be current on one thread at a time, so the helper thread
            // must let go before Get can bind it elsewhere.
            eglMakeCurrent(instance.m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            t_current = nullptr;
        }
    });
    return made ? &instance : nullptr;
}

void GLContext::StartEarly()
{
    Early().Run([] { Made(true); });
}

GLContext* GLContext::Get()
{
    static GLContext* context = [] {
        // If the helper thread is already creating the context, this waits inside call_once; Join
        // then collects that thread.
        GLContext* made = Made(false);
        Early().Join();
        return made;
    }();
    // Binding happens on each call, not just the first, because the caller may be on another
    // thread.
    if (context != nullptr)
        context->MakeCurrent();
    return context;
}

const char* GLContext::FailureReason()
{
    return Failure().c_str();
}

bool GLContext::Create()
{
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        Failure() = "EGL has no platform displays";
        return false;
    }
    // OpenX11Display relies on the null check above, as it calls the same entry point without one
    // of its own.
    EGLDisplay display = OpenX11Display();
    if (display == EGL_NO_DISPLAY)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // An X11 display has been initialized already; EGL permits doing it again and just returns the
    // version.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        Failure() = "no surfaceless EGL display";
        return false;
    }
    // eglCreateContext makes a context for the bound API, which is OpenGL ES by default, so this
    // must come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Failure() = "EGL cannot bind OpenGL";
        return false;
    }
    const bool debug = DebugRequested();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_CONTEXT_OPENGL_ROBUST_ACCESS,
                                 EGL_TRUE,
                                 EGL_CONTEXT_OPENGL_DEBUG,
                                 debug ? EGL_TRUE : EGL_FALSE,
                                 EGL_NONE};
    // Without a config the context is tied to no framebuffer format, which suits its use without
    // surfaces.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        Failure() = "no OpenGL 4.5 core context";
        return false;
    }
    // MakeCurrent reads both members, so they are set before it runs; the GL calls below need the
    // context current.
    m_display = display;
    m_context = context;
    MakeCurrent();
    if (debug) {
        // Synchronous output delivers each message inside the GL call that caused it, so a
        // debugger's stack shows the culprit.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(PrintDebugMessage, nullptr);
    }
    return true;
}

// The connection stays open for the process's life, as the EGL display does; it is
// the context's own, so the windows layer may close and reopen its own at will.
void* GLContext::OpenX11Display()
{
    const std::string name = Windowing::DisplayName();
    // Each failure in this function returns EGL_NO_DISPLAY, which sends Create to the surfaceless
    // display.
    if (name.empty())
        return EGL_NO_DISPLAY;
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    ::Display* connection = XOpenDisplay(name.c_str());
    if (connection == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, connection, nullptr);
    EGLint major = 0, minor = 0;
    // Initializing here shows whether EGL can use this connection while falling back is still
    // possible.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        XCloseDisplay(connection);
        return EGL_NO_DISPLAY;
    }
    m_xDisplayName = name;
    m_xConnection = connection;
    return display;
}

void GLContext::MakeCurrent()
{
    // The record changes only after a successful bind, so a failed one is tried again on the next
    // call.
    if (t_current != m_context && eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        t_current = m_context;
}

void GLContext::ForgetCurrent()
{
    // Clears the calling thread's record alone, so its next MakeCurrent really calls EGL.
    t_current = nullptr;
}

} // namespace Platform
