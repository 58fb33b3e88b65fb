// GL copies of the device's textures, surfaces and buffers, made on first use and
// brought up to date from the CPU memory whenever its change counter moved on.
// Surfaces the backend drew into are marked newer, and read back on demand.
#pragma once

#include "Platform/D3D9/D3D9Buffer.h"
#include "Platform/D3D9/D3D9Texture.h"
#include "Platform/GL/GLApi.h"
#include "Platform/GL/GLFormats.h"

#include <vector>

namespace Platform {

// A GL texture: the whole mip chain (and the faces) of a texture, or one surface.
class GLTextureMirror final : public BackendMirror {
public:
    GLTextureMirror(GLenum target, const GLFormat& format, UINT width, UINT height, UINT levels,
                    UINT glLevels, UINT faces);
    ~GLTextureMirror() override;
    // A multisampled surface is drawn in a multisampled texture of `samples`; the
    // single-sampled one holds its resolved pixels.
    void AddMultisampled(GLsizei samples, UINT width, UINT height);
    GLuint Multisampled() const { return m_multisampled; }
    // The multisampled pixels are newer than the resolved ones.
    bool resolveStale = false;

    GLuint Name() const { return m_name; }
    // The texture read as sRGB, made on first use: a view of the same storage. The
    // texture itself where the format has no sRGB form.
    GLuint SrgbView();
    // Unique for the process's lifetime, unlike GL names, which are reused after deletion.
    uint64_t Id() const { return m_id; }
    GLenum Target() const { return m_target; }
    const GLFormat& Format() const { return m_format; }
    // The change count each (face, level) was copied at.
    uint64_t& Uploaded(UINT face, UINT level) { return m_uploaded[face * m_levels + level]; }
    // Automatically generated sub-levels wait for the next sampling after a change.
    bool generateMips = false;
    bool mipsStale = false;

private:
    GLuint m_name = 0;
    GLuint m_multisampled = 0;
    GLuint m_srgbView = 0;
    UINT m_glLevels;
    UINT m_faces;
    uint64_t m_id;
    GLenum m_target;
    GLFormat m_format;
    UINT m_levels;
    std::vector<uint64_t> m_uploaded;
};

class GLBufferMirror final : public BackendMirror {
public:
    GLBufferMirror();
    ~GLBufferMirror() override;
    GLuint Name() const { return m_name; }
    uint64_t uploaded = 0;

private:
    GLuint m_name = 0;
};

// Where a surface's pixels are in GL.
struct GLSurfaceTarget {
    GLTextureMirror* texture = nullptr; // null: the surface has no GL form
    UINT face = 0;
    UINT level = 0;
    // The texture drawing goes to: the multisampled one of a multisampled surface.
    GLuint DrawName() const
    {
        return texture->Multisampled() != 0 ? texture->Multisampled() : texture->Name();
    }
};

class GLResources {
public:
    // The texture, up to date; null when its format has no GL form.
    GLTextureMirror* Texture(TextureBase& texture);
    // The GL copy of a surface (a texture level or a surface of its own), up to date.
    GLSurfaceTarget SurfaceTarget(Surface& surface);
    // The buffer's GL copy, up to date.
    GLuint Buffer(DeviceChildBase& owner, const BufferMemory& memory, DWORD usage);
    // Copies what GL holds of the surface into its CPU memory.
    void ReadBack(Surface& surface);
    // Brings the single-sampled pixels of a multisampled surface up to date.
    void Resolve(GLTextureMirror& mirror);
    GLResources() = default;
    ~GLResources();
    GLResources(const GLResources&) = delete;
    GLResources& operator=(const GLResources&) = delete;

private:
    void Upload(GLTextureMirror& mirror, Surface& surface, UINT face, UINT level);
    void ReadBackDepth(GLTextureMirror& mirror, Surface& surface);
    std::vector<float> m_scratch; // converted pixels, reused
    GLuint m_resolveSource = 0;   // framebuffers of resolves, made on first use
    GLuint m_resolveTarget = 0;
};

} // namespace Platform
