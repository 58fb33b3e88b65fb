// The process's one OpenGL 4.5 core context, made through EGL on Mesa's
// surfaceless platform (no display, no /dev/dri: llvmpipe renders in memory).
//
// The EGL display is never terminated: eglTerminate unloads the driver, whose
// allocations LeakSanitizer would then report. The context is robust (reads past
// a buffer stay inside it) and, under tests, a debug context whose messages go to
// stderr.
#pragma once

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

private:
    GLContext() = default;
    bool Create();
    // Made once, by whichever thread comes first; the early thread leaves it current
    // on no thread, so the first Get can take it.
    static GLContext* Made(bool releaseAfterwards);

    void* m_display = nullptr;
    void* m_context = nullptr;
};

} // namespace Platform
