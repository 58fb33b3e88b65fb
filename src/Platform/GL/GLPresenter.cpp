#include "Platform/GL/GLPresenter.h"

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/GL/GLApi.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLFormats.h"
#include "Platform/Windows/NativeWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdio>
#include <map>
#include <memory>

namespace Platform {

namespace {

const char* kPresentVertex = R"(#version 450 core
void main()
{
    // One triangle over the whole window.
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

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

GLuint CompileProgram()
{
    const auto stage = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vertex = stage(GL_VERTEX_SHADER, kPresentVertex);
    const GLuint pixel = stage(GL_FRAGMENT_SHADER, kPresentPixel);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// One EGL display and context per X display connection, and a window surface per
// X window it presented into.
class WindowPresenter {
public:
    static WindowPresenter* For(void* xDisplay);
    void Show(unsigned long window, const PixelMemory& frame, const D3DGAMMARAMP& ramp);

private:
    bool Create(void* xDisplay);
    EGLSurface SurfaceOf(unsigned long window);
    void Upload(const PixelMemory& frame, const D3DGAMMARAMP& ramp);

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_program = 0;
    GLuint m_vertexArray = 0;
    GLuint m_frame = 0;
    GLuint m_gamma = 0;
    GLint m_windowSize = -1;
    UINT m_frameWidth = 0;
    UINT m_frameHeight = 0;
    D3DFORMAT m_frameFormat = D3DFMT_UNKNOWN;
    std::map<unsigned long, EGLSurface> m_surfaces;
    std::array<WORD, 256 * 3> m_ramp{};
};

WindowPresenter* WindowPresenter::For(void* xDisplay)
{
    static std::map<void*, std::unique_ptr<WindowPresenter>> presenters;
    auto found = presenters.find(xDisplay);
    if (found == presenters.end()) {
        auto made = std::make_unique<WindowPresenter>();
        if (!made->Create(xDisplay)) {
            std::fprintf(stderr,
                         "GL backend: no OpenGL context for the X display; presenting into memory only\n");
            made.reset();
        }
        found = presenters.emplace(xDisplay, std::move(made)).first;
    }
    return found->second.get();
}

bool WindowPresenter::Create(void* xDisplay)
{
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return false;
    m_display = getPlatformDisplay(EGL_PLATFORM_X11_KHR, xDisplay, nullptr);
    EGLint major = 0, minor = 0;
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_API))
        return false;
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
    if (!eglChooseConfig(m_display, configAttributes, &m_config, 1, &count) || count == 0)
        return false;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        4,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        5,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    m_context = eglCreateContext(m_display, m_config, EGL_NO_CONTEXT, contextAttributes);
    GLContext::ForgetCurrent();
    if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return false;
    m_program = CompileProgram();
    if (m_program == 0)
        return false;
    m_windowSize = glGetUniformLocation(m_program, "uWindowSize");
    glCreateVertexArrays(1, &m_vertexArray);
    glCreateTextures(GL_TEXTURE_2D, 1, &m_gamma);
    glTextureStorage2D(m_gamma, 1, GL_RGB16, 256, 1);
    return true;
}

EGLSurface WindowPresenter::SurfaceOf(unsigned long window)
{
    if (auto found = m_surfaces.find(window); found != m_surfaces.end())
        return found->second;
    Window native = window;
    EGLSurface surface = eglCreatePlatformWindowSurface(m_display, m_config, &native, nullptr);
    m_surfaces.emplace(window, surface);
    return surface;
}

// The frame in a texture of its format (remade when the format or size changes), and
// the ramp as 16-bit channels.
void WindowPresenter::Upload(const PixelMemory& frame, const D3DGAMMARAMP& ramp)
{
    const GLFormat format = GetGLFormat(frame.format);
    if (m_frame == 0 || frame.width != m_frameWidth || frame.height != m_frameHeight ||
        frame.format != m_frameFormat) {
        glDeleteTextures(1, &m_frame);
        glCreateTextures(GL_TEXTURE_2D, 1, &m_frame);
        glTextureStorage2D(m_frame, 1, format.internalFormat, static_cast<GLsizei>(frame.width),
                           static_cast<GLsizei>(frame.height));
        glTextureParameteriv(m_frame, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
        glTextureParameteri(m_frame, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(m_frame, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(m_frame, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_frameWidth = frame.width;
        m_frameHeight = frame.height;
        m_frameFormat = frame.format;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH,
                  static_cast<GLint>(frame.pitch / GetFormatInfo(frame.format).blockBytes));
    glTextureSubImage2D(m_frame, 0, 0, 0, static_cast<GLsizei>(frame.width),
                        static_cast<GLsizei>(frame.height), format.format, format.type, frame.bytes.get());
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (UINT entry = 0; entry < 256; ++entry) {
        m_ramp[entry * 3 + 0] = ramp.red[entry];
        m_ramp[entry * 3 + 1] = ramp.green[entry];
        m_ramp[entry * 3 + 2] = ramp.blue[entry];
    }
    glTextureSubImage2D(m_gamma, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, m_ramp.data());
}

void WindowPresenter::Show(unsigned long window, const PixelMemory& frame, const D3DGAMMARAMP& ramp)
{
    const GLFormat format = GetGLFormat(frame.format);
    if (frame.bytes == nullptr || !format.Known() || format.compressed || format.depth || format.converted)
        return;
    EGLSurface surface = SurfaceOf(window);
    GLContext::ForgetCurrent();
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(m_display, surface, surface, m_context))
        return;
    EGLint width = 0, height = 0;
    eglQuerySurface(m_display, surface, EGL_WIDTH, &width);
    eglQuerySurface(m_display, surface, EGL_HEIGHT, &height);
    Upload(frame, ramp);
    glTextureParameteri(m_frame, GL_TEXTURE_MAG_FILTER,
                        static_cast<UINT>(width) == frame.width && static_cast<UINT>(height) == frame.height
                            ? GL_NEAREST
                            : GL_LINEAR);
    glViewport(0, 0, width, height);
    glUseProgram(m_program);
    glProgramUniform2f(m_program, m_windowSize, static_cast<float>(width), static_cast<float>(height));
    glBindTextureUnit(0, m_frame);
    glBindTextureUnit(1, m_gamma);
    glBindVertexArray(m_vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    eglSwapBuffers(m_display, surface);
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

HWND PresentWindow(ReferenceDevice& device, const SwapChain& chain)
{
    if (chain.Params().hDeviceWindow != nullptr)
        return chain.Params().hDeviceWindow;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device.GetCreationParameters(&creation);
    return creation.hFocusWindow;
}

} // namespace

void PresentToWindow(ReferenceDevice& device, SwapChain& chain)
{
    const HWND window = PresentWindow(device, chain);
    if (window == nullptr)
        return;
    const std::optional<NativeWindow> native = GetNativeWindow(window);
    if (!native)
        return;
    WindowPresenter* presenter = WindowPresenter::For(native->display);
    if (presenter == nullptr)
        return;
    D3DGAMMARAMP ramp{};
    device.GetGammaRamp(0, &ramp);
    presenter->Show(native->window, chain.FrontBuffer(), ramp);
}

namespace GLPresentTest {

std::optional<uint32_t> WindowPixel(HWND window, int x, int y)
{
    const std::optional<NativeWindow> native = GetNativeWindow(window);
    if (!native)
        return std::nullopt;
    auto* display = static_cast<Display*>(native->display);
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
