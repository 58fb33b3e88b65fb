/*
 * Shows finished frames in X11 windows through EGL, applying the gamma ramp in a pixel shader. A
 * presenter either has a context of its own on an X connection, where ShowPixels uploads the frame
 * from CPU memory, or shares objects with the device context, where ShowTexture samples the
 * device's texture directly. Both take the window's cached surface, make the context current with
 * Begin, upload the ramp and finish in Draw. Draw swaps and releases the context, so none stays
 * current between frames.
 */
#include "Platform/GL/GLWindowPresenter.h"

#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLFormats.h"
#include "Platform/GL/GLProgram.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <memory>

namespace Platform {

namespace {

// The corners come from gl_VertexID alone, without a vertex buffer: ids 0, 1 and 2 give (0,0),
// (2,0) and (0,2), which become (-1,-1), (3,-1) and (-1,3) in clip space. The triangle's overhang
// is clipped, leaving the window covered without a diagonal seam.
const char* kPresentVertex = R"(#version 450 core
void main()
{
    // One triangle over the whole window.
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is rounded to one of the 256 ramp entries: 0.5 becomes 127.5 + 0.5, entry 128.
// texelFetch reads that entry exactly, without blending neighbours. The output alpha is always 1.
const char* kPresentPixel = R"(#version 450 core
layout(location = 0) out vec4 oColor;
layout(binding = 0) uniform sampler2D uFrame;
layout(binding = 1) uniform sampler2D uGamma; // 256 x 1: the ramp of each channel
uniform vec2 uWindowSize;
int Entry(float value)
{
    return int(clamp(value, 0.0, 1.0) * 255.0 + 0.5);
}
void main()
{
    // The frame's row 0 is the window's top; GL counts window rows from the bottom.
    vec2 at = vec2(gl_FragCoord.x / uWindowSize.x, 1.0 - gl_FragCoord.y / uWindowSize.y);
    vec3 color = texture(uFrame, at).rgb;
    oColor = vec4(texelFetch(uGamma, ivec2(Entry(color.r), 0), 0).r, texelFetch(uGamma, ivec2(Entry(color.g), 0), 0).g,
                  texelFetch(uGamma, ivec2(Entry(color.b), 0), 0).b, 1.0);
}
)";

// How long a present waits for the device context's frame at most.
constexpr GLuint64 kFrameWaitNanoseconds = 5'000'000'000;

// Made once per key; a failure is said once and remembered as null.
template <typename Key, typename Make> GLWindowPresenter* Presenter(const Key& key, Make make)
{
    // Entries are never erased, so the pointer handed out stays valid while the map lives. A null
    // entry stops a failed setup from being tried again on each present.
    static std::map<Key, std::unique_ptr<GLWindowPresenter>> presenters;
    auto found = presenters.find(key);
    if (found == presenters.end()) {
        std::unique_ptr<GLWindowPresenter> made = make();
        if (made == nullptr)
            std::fprintf(stderr,
                         "GL backend: no OpenGL context for the X display; presenting into memory only\n");
        found = presenters.emplace(key, std::move(made)).first;
    }
    return found->second.get();
}

} // namespace

// Opens an EGL display on the caller's X connection and shares with no other context, so frames
// have to arrive as pixels.
GLWindowPresenter* GLWindowPresenter::ForConnection(void* xDisplay)
{
    return Presenter(xDisplay, [xDisplay]() -> std::unique_ptr<GLWindowPresenter> {
        // An extension function has to be looked up at run time; the null test below covers an EGL
        // without it.
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return nullptr;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, xDisplay, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
            return nullptr;
        auto made = std::make_unique<GLWindowPresenter>();
        return made->Create(display, EGL_NO_CONTEXT) ? std::move(made) : nullptr;
    });
}

// Uses the device's display and share group, which is what makes the device's texture names and
// fences usable here. Keyed by the context, so each device context gets its own presenter.
GLWindowPresenter* GLWindowPresenter::SharingWith(const GLContext& device)
{
    return Presenter(device.Context(), [&device]() -> std::unique_ptr<GLWindowPresenter> {
        auto made = std::make_unique<GLWindowPresenter>();
        return made->Create(device.Display(), device.Context()) ? std::move(made) : nullptr;
    });
}

// Sets up all that does not depend on a window. On success the new context is released again; a
// false answer makes the callers drop the object.
bool GLWindowPresenter::Create(void* display, void* shareContext)
{
    m_display = display;
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;
    // The window bit matters because SurfaceOf makes its window surfaces with this same config.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_NONE};
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count needs its own test.
    if (!eglChooseConfig(m_display, configAttributes, &m_config, 1, &count) || count == 0)
        return false;
    // Robust as the device context is: a share group's contexts agree on it.
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        4,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        5,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_ROBUST_ACCESS,
                                        EGL_TRUE,
                                        EGL_NONE};
    m_context = eglCreateContext(m_display, m_config, shareContext, contextAttributes);
    // This class switches contexts through EGL directly, so GLContext is told before each switch
    // to m_context, here and in Begin.
    GLContext::ForgetCurrent();
    // Made current without a surface, so that the program, sampler and textures can be created
    // before a window is known.
    if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return false;
    m_program = LinkProgram(kPresentVertex, kPresentPixel);
    if (m_program == 0)
        return false;
    m_windowSize = glGetUniformLocation(m_program, "uWindowSize");
    glCreateVertexArrays(1, &m_vertexArray);
    glCreateSamplers(1, &m_sampler);
    // The default minifying filter reads mipmaps; GL_LINEAR stays on the base level.
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCreateTextures(GL_TEXTURE_2D, 1, &m_gamma);
    // 16 bits per channel hold the ramp's 16-bit entries without loss.
    glTextureStorage2D(m_gamma, 1, GL_RGB16, 256, 1);
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    return true;
}

// Makes a window's surface once. A failed one is cached as EGL_NO_SURFACE as well, so later calls
// get it back and Begin refuses it.
void* GLWindowPresenter::SurfaceOf(unsigned long window)
{
    if (auto found = m_surfaces.find(window); found != m_surfaces.end())
        return found->second;
    // For X11 the platform call takes a pointer to the Window, not its value, hence the local
    // copy.
    Window native = window;
    EGLSurface surface = eglCreatePlatformWindowSurface(m_display, m_config, &native, nullptr);
    m_surfaces.emplace(window, surface);
    return surface;
}

// After true the context is current on the window, and the caller must go on to Draw, which
// releases it.
bool GLWindowPresenter::Begin(void* surface)
{
    GLContext::ForgetCurrent();
    return surface != EGL_NO_SURFACE && eglMakeCurrent(m_display, surface, surface, m_context);
}

// The frame in a texture of its format, remade when the format or size changes.
void GLWindowPresenter::UploadFrame(const PixelMemory& frame)
{
    const GLFormat format = GetGLFormat(frame.format);
    if (m_frame == 0 || frame.width != m_frameWidth || frame.height != m_frameHeight ||
        frame.format != m_frameFormat) {
        // Texture storage is immutable, so a new size or format needs a new texture. On the first
        // frame the name is 0, which glDeleteTextures ignores.
        glDeleteTextures(1, &m_frame);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_frame);
        glTextureStorage2D(m_frame, 1, format.internalFormat, static_cast<GLsizei>(frame.width),
                           static_cast<GLsizei>(frame.height));
        glTextureParameteriv(m_frame, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
        m_frameWidth = frame.width;
        m_frameHeight = frame.height;
        m_frameFormat = frame.format;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels while pitch is in bytes: a pitch of 2560 with 4-byte
    // pixels gives 640. ShowPixels has turned compressed formats away, so a block is one pixel
    // here.
    glPixelStorei(GL_UNPACK_ROW_LENGTH,
                  static_cast<GLint>(frame.pitch / GetFormatInfo(frame.format).blockBytes));
    glTextureSubImage2D(m_frame, 0, 0, 0, static_cast<GLsizei>(frame.width),
                        static_cast<GLsizei>(frame.height), format.format, format.type, frame.bytes.get());
    // Unpack state belongs to the context and outlives this call; 0 returns to rows as wide as the
    // upload.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// The ramp as 16-bit channels.
void GLWindowPresenter::UploadRamp(const D3DGAMMARAMP& ramp)
{
    // The three separate channel arrays are interleaved to RGB triples: green of entry 2 goes to
    // index 7.
    for (UINT entry = 0; entry < 256; ++entry) {
        m_ramp[entry * 3 + 0] = ramp.red[entry];
        m_ramp[entry * 3 + 1] = ramp.green[entry];
        m_ramp[entry * 3 + 2] = ramp.blue[entry];
    }
    glTextureSubImage2D(m_gamma, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, m_ramp.data());
}

// Expects the context to be current on `surface`, as Begin leaves it. The size is asked for on
// each frame, so a resized window is filled again.
void GLWindowPresenter::Draw(void* surface, GLuint texture, UINT width, UINT height)
{
    EGLint windowWidth = 0, windowHeight = 0;
    eglQuerySurface(m_display, surface, EGL_WIDTH, &windowWidth);
    eglQuerySurface(m_display, surface, EGL_HEIGHT, &windowHeight);
    const bool sameSize =
        static_cast<UINT>(windowWidth) == width && static_cast<UINT>(windowHeight) == height;
    // At equal size each window pixel falls on one texel, and nearest copies it unchanged;
    // otherwise the frame is stretched with linear filtering.
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, sameSize ? GL_NEAREST : GL_LINEAR);
    glViewport(0, 0, windowWidth, windowHeight);
    glUseProgram(m_program);
    glProgramUniform2f(m_program, m_windowSize, static_cast<float>(windowWidth),
                       static_cast<float>(windowHeight));
    glBindTextureUnit(0, texture);
    glBindSampler(0, m_sampler);
    glBindTextureUnit(1, m_gamma);
    // The core profile refuses to draw without a vertex array bound, even though this one has no
    // attributes.
    glBindVertexArray(m_vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The device context's texture is not held past this frame.
    glBindTextureUnit(0, 0);
    // The swap has to come before the release, since it needs the surface current.
    eglSwapBuffers(m_display, surface);
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Draws nothing for a frame without memory or in a format GL cannot take as plain color pixels.
// Converted formats are among these, as UploadFrame passes the bytes on as they are.
void GLWindowPresenter::ShowPixels(unsigned long window, const PixelMemory& frame, const D3DGAMMARAMP& ramp)
{
    const GLFormat format = GetGLFormat(frame.format);
    if (frame.bytes == nullptr || !format.Known() || format.compressed || format.depth || format.converted)
        return;
    void* surface = SurfaceOf(window);
    if (!Begin(surface))
        return;
    UploadFrame(frame);
    UploadRamp(ramp);
    Draw(surface, m_frame, frame.width, frame.height);
}

// Takes over `ready` and deletes it on both paths. `texture` must belong to this context's share
// group, so the presenter has to come from SharingWith.
void GLWindowPresenter::ShowTexture(unsigned long window, GLuint texture, UINT width, UINT height,
                                    GLsync ready, const D3DGAMMARAMP& ramp)
{
    void* surface = SurfaceOf(window);
    if (!Begin(surface)) {
        GLContext::Get(); // the fence belongs to the device context's share group either way
        glDeleteSync(ready);
        return;
    }
    // llvmpipe samples what the other context may still be drawing: wait for it.
    glClientWaitSync(ready, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNanoseconds);
    // The wait's result is not looked at: past the time limit the frame is drawn anyway, so a
    // present cannot hang forever here.
    glDeleteSync(ready);
    UploadRamp(ramp);
    Draw(surface, texture, width, height);
}

} // namespace Platform
