/*
 * Keeps a GL copy, or mirror, of the device's textures, surfaces and buffers, and copies GL's
 * results back into their memory. A mirror is made the first time its object is needed and handed
 * to that object through SetMirror, so the pointers returned here are borrowed. Later calls
 * compare change counts with those stored at the last upload and send only what differs, leaving
 * alone surfaces whose GL side is the newer one. In the other direction ReadBack first resolves
 * multisampled contents, then downloads into the surface's memory. Uploads and read-backs share
 * one scratch buffer of floats, whose contents last only for a single transfer.
 */
#include "Platform/GL/GLResources.h"

#include "Platform/D3D9/D3D9PixelConvert.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLRenderState.h"

#include <algorithm>
#include <atomic>

namespace Platform {

namespace {

// The direct-state calls address a cube face as a layer, so cubes need the 3D variants with the
// face as z, and plain textures the 2D ones for uploads.
bool IsCube(const GLTextureMirror& mirror)
{
    return mirror.Target() == GL_TEXTURE_CUBE_MAP;
}

// Rows of a surface in memory as GL reads and writes them: row 0 first.
void SetRowLength(GLenum parameter, const PixelMemory& pixels)
{
    const UINT bytes = GetFormatInfo(pixels.format).blockBytes;
    // GL counts a row in pixels and the surface in bytes: a pitch of 1024 at 4 bytes a pixel gives
    // 256. Zero makes GL take the image's width as the row length, which also covers a format with
    // no block size.
    glPixelStorei(parameter, static_cast<GLint>(bytes != 0 ? pixels.pitch / bytes : 0));
}

// Samples of a multisample type; a non-maskable one gets four.
GLsizei SampleCount(D3DMULTISAMPLE_TYPE type)
{
    // Starts at 1 so that the clamp has a valid range even if the query writes nothing.
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // The numbered types equal their sample counts, so the cast is enough: 8 samples on a GL that
    // allows 4 become 4, and a type of 0 becomes 1.
    const GLint wanted = type == D3DMULTISAMPLE_NONMASKABLE ? 4 : static_cast<GLint>(type);
    return std::clamp(wanted, 1, most);
}

// Ids start at 1 and do not repeat, whereas GL may reuse the name of a deleted texture. Relaxed
// order is enough, since only the uniqueness of the number matters and no other data depends on
// it.
uint64_t NextMirrorId()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

// `levels` counts what the application can fill and `glLevels` what GL stores. A 256x256 texture
// with generated mips and one application level has 9 GL levels but a single upload count. There
// is one such count for each face and application level, starting at 0.
GLTextureMirror::GLTextureMirror(GLenum target, const GLFormat& format, UINT width, UINT height, UINT levels,
                                 UINT glLevels, UINT faces)
    : m_glLevels(glLevels), m_faces(faces), m_id(NextMirrorId()), m_target(target), m_format(format),
      m_levels(levels), m_uploaded(static_cast<size_t>(levels) * faces, 0)
{
    glCreateTextures(target, 1, &m_name);
    // The storage is immutable: size, format and level count are fixed from here on. glTextureView
    // in SrgbView accepts only such a texture. For a cube this one call allocates all six faces.
    glTextureStorage2D(m_name, static_cast<GLsizei>(glLevels), format.internalFormat,
                       static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glTextureParameteri(m_name, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
    if (!format.depth)
        glTextureParameteriv(m_name, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle.data());
}

GLTextureMirror::~GLTextureMirror()
{
    // Without a context no GL call may be made, so the names are then left alone. GL ignores the
    // name 0, which lets the optional view and multisampled texture go without a check.
    if (GLContext::Get() != nullptr) {
        glDeleteTextures(1, &m_srgbView);
        glDeleteTextures(1, &m_name);
        glDeleteTextures(1, &m_multisampled);
    }
}

// The view is made on first request and shares the texture's storage, so later uploads and draws
// show through it without a copy. Only the decoding of the colours differs.
GLuint GLTextureMirror::SrgbView()
{
    if (m_format.srgbFormat == 0)
        return m_name;
    if (m_srgbView == 0) {
        glGenTextures(1, &m_srgbView); // a view needs a name never bound
        // Covers every level and every face; a cube view needs all six layers.
        glTextureView(m_srgbView, m_target, m_name, m_format.srgbFormat, 0, m_glLevels, 0, m_faces);
        // The level limit and swizzle belong to each texture name, not to the shared storage, so
        // they are set again for the view.
        glTextureParameteri(m_srgbView, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_glLevels - 1));
        glTextureParameteriv(m_srgbView, GL_TEXTURE_SWIZZLE_RGBA, m_format.swizzle.data());
    }
    return m_srgbView;
}

// Adds a second texture beside the ordinary one. It holds the samples, and Resolve copies them
// into the ordinary texture, so size and format have to match.
void GLTextureMirror::AddMultisampled(GLsizei samples, UINT width, UINT height)
{
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &m_multisampled);
    glTextureStorage2DMultisample(m_multisampled, samples, m_format.internalFormat,
                                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_TRUE);
}

GLResources::~GLResources()
{
    if (m_resolveSource != 0) {
        GLContext::Get();
        glDeleteFramebuffers(1, &m_resolveSource);
        glDeleteFramebuffers(1, &m_resolveTarget);
    }
}

// Brings the ordinary texture up to date with its multisampled partner. Without a partner, or when
// nothing is stale, it makes no GL call.
void GLResources::Resolve(GLTextureMirror& mirror)
{
    if (!mirror.resolveStale || mirror.Multisampled() == 0)
        return;
    mirror.resolveStale = false;
    // The two framebuffers are created once and used for every later resolve.
    if (m_resolveSource == 0) {
        glCreateFramebuffers(1, &m_resolveSource);
        glCreateFramebuffers(1, &m_resolveTarget);
    }
    // Depth formats are attached as depth and stencil together, because the blit below copies
    // both.
    const GLenum point = mirror.Format().depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    glNamedFramebufferTexture(m_resolveSource, point, mirror.Multisampled(), 0);
    glNamedFramebufferTexture(m_resolveTarget, point, mirror.Name(), 0);
    GLint width = 0, height = 0;
    glGetTextureLevelParameteriv(mirror.Name(), 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(mirror.Name(), 0, GL_TEXTURE_HEIGHT, &height);
    // The scissor and colour mask changed below would otherwise contradict the record, and the
    // next draw could skip setting them.
    ForgetAppliedRasterState();
    glDisable(GL_SCISSOR_TEST); // blits are scissored; draws set it again
    if (!mirror.Format().depth)
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Both rectangles have the same size, which GL demands when it resolves samples, and depth or
    // stencil data may only be copied with GL_NEAREST.
    glBlitNamedFramebuffer(m_resolveSource, m_resolveTarget, 0, 0, width, height, 0, 0, width, height,
                           mirror.Format().depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                 : GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    // The same framebuffers serve colour and depth. An attachment left here would stay beside one
    // of the other kind at the next resolve, and would also keep a deleted texture's storage
    // alive.
    glNamedFramebufferTexture(m_resolveSource, point, 0, 0);
    glNamedFramebufferTexture(m_resolveTarget, point, 0, 0);
}

GLBufferMirror::GLBufferMirror()
{
    glCreateBuffers(1, &m_name);
}

GLBufferMirror::~GLBufferMirror()
{
    if (GLContext::Get() != nullptr)
        glDeleteBuffers(1, &m_name);
}

// Returns the texture's mirror with its levels brought up to date, or null when the format has no
// GL counterpart. A null result stores nothing, so the format is looked up again on the next call.
GLTextureMirror* GLResources::Texture(TextureBase& texture)
{
    DeviceChildBase* owner = texture.AsChild();
    auto* mirror = static_cast<GLTextureMirror*>(owner->Mirror());
    if (mirror == nullptr) {
        const GLFormat format = GetGLFormat(texture.Format());
        if (!format.Known())
            return nullptr;
        const D3DSURFACE_DESC& top = texture.LevelSurface(0, 0)->Desc();
        const bool cube = texture.ResourceType() == D3DRTYPE_CUBETEXTURE;
        const bool autoMips = (texture.Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0;
        // With generated mips GL needs the full chain down to 1x1, even though the application may
        // see fewer levels.
        const UINT glLevels = autoMips ? FullMipChainLength(top.Width, top.Height) : texture.LevelCount();
        auto made = std::make_unique<GLTextureMirror>(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, format,
                                                      top.Width, top.Height, texture.LevelCount(), glLevels,
                                                      texture.FaceCount());
        made->generateMips = autoMips;
        mirror = made.get();
        owner->SetMirror(std::move(made));
    }
    for (UINT face = 0; face < texture.FaceCount(); ++face)
        for (UINT level = 0; level < texture.LevelCount(); ++level) {
            Surface& surface = *texture.LevelSurface(face, level);
            // A surface whose GL side is newer is skipped even if the counts differ; uploading
            // would overwrite what was drawn with older memory.
            if (mirror->Uploaded(face, level) != surface.ChangeCount() && !surface.BackendNewer())
                Upload(*mirror, surface, face, level);
        }
    // Comes after the loop because the smaller levels are computed from the top one. Several
    // uploads in one call thus cost a single generation.
    if (mirror->generateMips && mirror->mipsStale) {
        glGenerateTextureMipmap(mirror->Name());
        mirror->mipsStale = false;
    }
    return mirror;
}

// A surface inside a texture draws into the texture's mirror at its own face and level, so both
// see the same pixels. Any other surface carries a mirror with one level and one face. The caller
// must allow for a target without a mirror, which an unknown format produces.
GLSurfaceTarget GLResources::SurfaceTarget(Surface& surface)
{
    if (TextureBase* texture = surface.Texture()) {
        GLTextureMirror* mirror = Texture(*texture);
        return {mirror, surface.Face(), surface.Level()};
    }
    auto* mirror = static_cast<GLTextureMirror*>(surface.Mirror());
    if (mirror == nullptr) {
        const GLFormat format = GetGLFormat(surface.Desc().Format);
        if (!format.Known())
            return {};
        const D3DSURFACE_DESC& desc = surface.Desc();
        auto made =
            std::make_unique<GLTextureMirror>(GL_TEXTURE_2D, format, desc.Width, desc.Height, 1, 1, 1);
        // The ordinary texture exists in any case, as the place the samples are resolved into.
        if (desc.MultiSampleType != D3DMULTISAMPLE_NONE && !format.compressed)
            made->AddMultisampled(SampleCount(desc.MultiSampleType), desc.Width, desc.Height);
        mirror = made.get();
        surface.SetMirror(std::move(made));
    }
    if (mirror->Uploaded(0, 0) != surface.ChangeCount() && !surface.BackendNewer())
        Upload(*mirror, surface, 0, 0);
    return {mirror, 0, 0};
}

void GLResources::Upload(GLTextureMirror& mirror, Surface& surface, UINT face, UINT level)
{
    // Recorded before the format is looked at, so the depth path, which copies nothing, also
    // counts as done and is not tried again on each use.
    mirror.Uploaded(face, level) = surface.ChangeCount();
    mirror.mipsStale = true;
    const GLFormat& format = mirror.Format();
    if (format.depth)
        return; // depth surfaces start cleared in GL; the CPU never fills them
    const PixelMemory& pixels = surface.RawPixels();
    const auto width = static_cast<GLsizei>(pixels.width);
    const auto height = static_cast<GLsizei>(pixels.height);
    const auto z = static_cast<GLint>(face);
    const auto glLevel = static_cast<GLint>(level);
    if (format.compressed) {
        // Compressed data goes over as whole blocks with an explicit byte size, so it needs no row
        // length or alignment.
        const auto size = static_cast<GLsizei>(pixels.Size());
        if (IsCube(mirror))
            glCompressedTextureSubImage3D(mirror.Name(), glLevel, 0, 0, z, width, height, 1,
                                          format.internalFormat, size, pixels.bytes.get());
        else
            glCompressedTextureSubImage2D(mirror.Name(), glLevel, 0, 0, width, height, format.internalFormat,
                                          size, pixels.bytes.get());
        return;
    }
    const void* data = pixels.bytes.get();
    // GL otherwise assumes that rows start at multiples of 4 bytes, which a tightly packed row
    // need not do.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // These formats have no direct GL layout, so each pixel is expanded to four floats first.
    // Their GLFormat therefore has to name a layout of four floats, because the call at the end
    // passes its format and type for the scratch data too.
    if (format.converted) {
        m_scratch.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
        const UINT bytes = GetFormatInfo(pixels.format).blockBytes;
        for (UINT y = 0; y < pixels.height; ++y)
            for (UINT x = 0; x < pixels.width; ++x) {
                const Rgba c = ReadPixel(pixels.format, pixels.Row(y) + static_cast<size_t>(x) * bytes);
                // Four floats a pixel in tight rows: at width 64, pixel (3, 2) starts at (2 * 64 +
                // 3) * 4 = 524. The cast widens the product before it can overflow 32 bits.
                float* out = &m_scratch[(static_cast<size_t>(y) * pixels.width + x) * 4];
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            }
        // The scratch rows have no padding, unlike the surface's own rows, which may have a pitch
        // wider than their pixels.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        data = m_scratch.data();
    } else {
        SetRowLength(GL_UNPACK_ROW_LENGTH, pixels);
    }
    if (IsCube(mirror))
        glTextureSubImage3D(mirror.Name(), glLevel, 0, 0, z, width, height, 1, format.format, format.type,
                            data);
    else
        glTextureSubImage2D(mirror.Name(), glLevel, 0, 0, width, height, format.format, format.type, data);
    // Row length is global GL state, so it goes back to the default before other uploads can pick
    // it up.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Looks only at a mirror that already exists and never makes one: without a mirror GL holds
// nothing for this surface, and its memory stays as it is.
void GLResources::ReadBack(Surface& surface)
{
    GLSurfaceTarget target;
    if (TextureBase* texture = surface.Texture())
        target = {static_cast<GLTextureMirror*>(texture->AsChild()->Mirror()), surface.Face(),
                  surface.Level()};
    else
        target = {static_cast<GLTextureMirror*>(surface.Mirror()), 0, 0};
    if (target.texture == nullptr)
        return;
    // The download reads the ordinary texture, so samples drawn since the last resolve have to be
    // copied there first.
    Resolve(*target.texture);
    const GLFormat& format = target.texture->Format();
    if (format.depth) {
        ReadBackDepth(*target.texture, surface);
        return;
    }
    if (format.compressed)
        return; // compressed surfaces are never drawn into
    PixelMemory& pixels = surface.RawPixels();
    const auto width = static_cast<GLsizei>(pixels.width);
    const auto height = static_cast<GLsizei>(pixels.height);
    const bool cube = IsCube(*target.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (format.converted) {
        m_scratch.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // The reverse of the conversion in Upload: GL delivers four floats a pixel, and WritePixel
        // packs them into the surface's format. The buffer size passed in keeps GL from writing
        // past the scratch memory.
        glGetTextureSubImage(target.texture->Name(), static_cast<GLint>(target.level), 0, 0,
                             cube ? static_cast<GLint>(target.face) : 0, width, height, 1, GL_RGBA, GL_FLOAT,
                             static_cast<GLsizei>(m_scratch.size() * sizeof(float)), m_scratch.data());
        const UINT bytes = GetFormatInfo(pixels.format).blockBytes;
        for (UINT y = 0; y < pixels.height; ++y)
            for (UINT x = 0; x < pixels.width; ++x) {
                const float* in = &m_scratch[(static_cast<size_t>(y) * pixels.width + x) * 4];
                WritePixel(pixels.format, Rgba{in[0], in[1], in[2], in[3]},
                           pixels.Row(y) + static_cast<size_t>(x) * bytes);
            }
        return;
    }
    // Makes GL step by the surface's pitch, so rows land in place and any padding between them is
    // left untouched.
    SetRowLength(GL_PACK_ROW_LENGTH, pixels);
    glGetTextureSubImage(target.texture->Name(), static_cast<GLint>(target.level), 0, 0,
                         cube ? static_cast<GLint>(target.face) : 0, width, height, 1, format.format,
                         format.type, static_cast<GLsizei>(pixels.Size()), pixels.bytes.get());
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Only the lockable depth formats show their values to the application.
void GLResources::ReadBackDepth(GLTextureMirror& mirror, Surface& surface)
{
    PixelMemory& pixels = surface.RawPixels();
    const FormatInfo info = GetFormatInfo(pixels.format);
    if (!info.lockableDepth)
        return;
    const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
    // One float a pixel here, not the four used for colour.
    m_scratch.resize(count);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureSubImage(mirror.Name(), 0, 0, 0, 0, static_cast<GLsizei>(pixels.width),
                         static_cast<GLsizei>(pixels.height), 1, GL_DEPTH_COMPONENT, GL_FLOAT,
                         static_cast<GLsizei>(count * sizeof(float)), m_scratch.data());
    for (UINT y = 0; y < pixels.height; ++y)
        for (UINT x = 0; x < pixels.width; ++x)
            WriteDepthStencil(pixels.format, pixels.Row(y) + static_cast<size_t>(x) * info.blockBytes, true,
                              m_scratch[static_cast<size_t>(y) * pixels.width + x], false, 0);
}

// Returns the GL buffer holding the memory's present contents. `usage` matters only when the
// buffer is created; later calls ignore it.
GLuint GLResources::Buffer(DeviceChildBase& owner, const BufferMemory& memory, DWORD usage)
{
    auto* mirror = static_cast<GLBufferMirror*>(owner.Mirror());
    if (mirror == nullptr) {
        auto made = std::make_unique<GLBufferMirror>();
        mirror = made.get();
        owner.SetMirror(std::move(made));
        mirror->uploaded = memory.ChangeCount();
        // The whole contents go over in the next call, so the range gathered so far is taken and
        // dropped; otherwise the first update would send those bytes again.
        memory.TakeWrittenRange();
        glNamedBufferData(mirror->Name(), memory.Length(), memory.Bytes(),
                          (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        return mirror->Name();
    }
    if (mirror->uploaded != memory.ChangeCount()) {
        // Only the bytes written since: dynamic buffers are filled a range at a time.
        mirror->uploaded = memory.ChangeCount();
        const BufferMemory::Range written = memory.TakeWrittenRange();
        // An empty range sends nothing, though the new count is already recorded. For bytes 256 up
        // to 512 the offset is 256 and the size 256, because `end` is exclusive.
        if (written.begin < written.end)
            glNamedBufferSubData(mirror->Name(), written.begin, written.end - written.begin,
                                 memory.Bytes() + written.begin);
    }
    return mirror->Name();
}

} // namespace Platform
