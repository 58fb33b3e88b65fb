/*
 * Creates the OpenGL backend and does its work outside drawing: clears, fills, surface copies,
 * read-backs and presentation. Clears and draws share BindTargets, which attaches the device's
 * surfaces to one framebuffer and remembers what is attached, so unchanged targets cost no GL
 * call. Copies use two framebuffers of their own, and fills write straight to the texture.
 * Whatever writes pixels ends in MarkDrawn, which flags the copies derived from them as out of
 * date. Code that changes write masks or the scissor calls ForgetAppliedRasterState first, because
 * draws rely on remembered state. Clear, StretchRect and ColorFill return false for surfaces they
 * cannot handle.
 */
#include "Platform/GL/GLDevice.h"

#include "Platform/GL/GLBackend.h"
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLInterface.h"
#include "Platform/GL/GLPresenter.h"

#include <algorithm>
#include <cstdio>

namespace Platform {

std::unique_ptr<RenderBackend> CreateGLBackend()
{
    // The constructor issues GL calls at once, so the context has to exist before a GLDevice is
    // built. After a null result the reason can be read from GLBackendFailureReason.
    if (GLContext::Get() == nullptr)
        return nullptr;
    return std::make_unique<GLDevice>();
}

const char* GLBackendFailureReason()
{
    return GLContext::FailureReason();
}

void StartGLBackend()
{
    GLContext::StartEarly();
}

GLDevice::GLDevice()
{
    // The glCreate calls make objects that can be used by name straight away; names from the glGen
    // calls would first have to be bound.
    glCreateFramebuffers(1, &m_framebuffer);
    glCreateFramebuffers(1, &m_copySource);
    glCreateFramebuffers(1, &m_copyTarget);
    glCreateVertexArrays(1, &m_vertexArray);
    glCreateBuffers(1, &m_userVertices);
    glCreateBuffers(1, &m_userIndices);
    // Direct3D's conventions: depth from 0 to 1 and row 0 at the top; flat shading
    // takes the first vertex's colour; points take their size from the program.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // With the clip control above, window row 0 is the top of the image, so GL's "lower left"
    // origin puts coordinate 0 at the top of a point sprite.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Inputs a vertex does not have: white diffuse, black specular, zero elsewhere.
    glVertexAttrib4f(GLInterface::kColor0, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(GLInterface::kColor1, 0.0f, 0.0f, 0.0f, 0.0f);
}

GLDevice::~GLDevice()
{
    // Get is called for its effect on the context, not its result: the deletes below act on
    // whatever context is current on this thread.
    GLContext::Get();
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteFramebuffers(1, &m_copySource);
    glDeleteFramebuffers(1, &m_copyTarget);
    glDeleteVertexArrays(1, &m_vertexArray);
    glDeleteBuffers(1, &m_userVertices);
    glDeleteBuffers(1, &m_userIndices);
    // An entry can still hold its initial 0; glDeleteBuffers ignores zeros.
    glDeleteBuffers(static_cast<GLsizei>(m_constantBuffers.size()), m_constantBuffers.data());
}

// Counts each skipped draw but logs a cause once per device, so a draw repeated every frame does
// not flood stderr. The index must be below SkipCause::kCount, the size of m_logged.
void GLDevice::Skip(const SkipReason& cause, D3D9DeviceStats& stats)
{
    ++stats.skippedDrawCalls;
    if (!m_logged[cause.index]) {
        m_logged[cause.index] = true;
        std::fprintf(stderr, "GL backend: skipping draws: %s\n", cause.text);
    }
}

void GLDevice::AttachColor(UINT index, const GLSurfaceTarget& target)
{
    // GL can give a deleted texture's name to a new texture, so the mirror's Id is compared as
    // well as the name. An empty target yields zeros, which detaches the slot.
    const Attachment wanted{target.texture != nullptr ? target.texture->Id() : 0,
                            target.texture != nullptr ? target.DrawName() : 0, target.level, target.face};
    if (m_attachments[index] == wanted)
        return;
    m_attachments[index] = wanted;
    const GLenum point = GL_COLOR_ATTACHMENT0 + index;
    // glNamedFramebufferTexture would attach all six faces of a cube map as layers. A render
    // target is a single face, so that face is chosen as the layer.
    if (wanted.texture != 0 && target.texture->Target() == GL_TEXTURE_CUBE_MAP)
        glNamedFramebufferTextureLayer(m_framebuffer, point, wanted.texture, static_cast<GLint>(wanted.level),
                                       static_cast<GLint>(wanted.face));
    else
        glNamedFramebufferTexture(m_framebuffer, point, wanted.texture, static_cast<GLint>(wanted.level));
}

void GLDevice::AttachDepth(const GLSurfaceTarget& target)
{
    const Attachment wanted{target.texture != nullptr ? target.texture->Id() : 0,
                            target.texture != nullptr ? target.DrawName() : 0, 0, 0};
    if (m_attachments[4] == wanted)
        return;
    m_attachments[4] = wanted;
    glNamedFramebufferTexture(m_framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, wanted.texture, 0);
}

// Fails when a surface has no GL texture, a colour target is compressed or a depth surface lacks a
// depth format. Slots attached before the failure are already recorded in m_attachments, so the
// record still matches the framebuffer at the next call.
bool GLDevice::BindTargets(ReferenceDevice& device, TargetInfo& info)
{
    GLuint drawBuffers = 0;
    for (UINT index = 0; index < 4; ++index) {
        GLSurfaceTarget target;
        if (Surface* surface = device.RenderTarget(index)) {
            target = m_resources.SurfaceTarget(*surface);
            if (target.texture == nullptr || target.texture->Format().compressed)
                return false;
            drawBuffers |= 1u << index;
            if (index == 0)
                info.srgbWritable = SrgbWriteFormat(surface->Desc().Format);
        }
        // Empty slots are passed on too; otherwise a texture from an earlier draw would stay
        // attached.
        AttachColor(index, target);
    }
    GLSurfaceTarget depth;
    if (Surface* surface = device.DepthStencil()) {
        depth = m_resources.SurfaceTarget(*surface);
        if (depth.texture == nullptr || !depth.texture->Format().depth)
            return false;
        info.depth = true;
        const FormatInfo format = GetFormatInfo(surface->Desc().Format);
        info.stencil = format.stencil;
        info.stencilBits = format.stencilBits;
    }
    AttachDepth(depth);
    // Bit n stands for colour target n. With targets 0 and 2 bound the mask is 5 and the list is
    // attachment 0, none, attachment 2, none, so output n still reaches target n.
    if (drawBuffers != m_drawBufferMask) {
        m_drawBufferMask = drawBuffers;
        GLenum buffers[4];
        for (UINT index = 0; index < 4; ++index)
            buffers[index] = (drawBuffers & (1u << index)) ? GL_COLOR_ATTACHMENT0 + index : GL_NONE;
        glNamedFramebufferDrawBuffers(m_framebuffer, 4, buffers);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    return true;
}

void GLDevice::MarkDrawn(Surface& surface)
{
    surface.SetBackendNewer();
    // A single-sampled surface has nothing to resolve, so its flag is cleared rather than set.
    if (auto* own = static_cast<GLTextureMirror*>(surface.Mirror()))
        own->resolveStale = own->Multisampled() != 0;
    if (TextureBase* texture = surface.Texture())
        if (auto* mirror = static_cast<GLTextureMirror*>(texture->AsChild()->Mirror()))
            mirror->mipsStale = true;
}

void GLDevice::MarkTargetsDrawn(ReferenceDevice& device)
{
    if (Surface* depth = device.DepthStencil())
        MarkDrawn(*depth);
    for (UINT index = 0; index < 4; ++index)
        if (Surface* surface = device.RenderTarget(index))
            MarkDrawn(*surface);
}

void GLDevice::AttachForCopy(GLuint framebuffer, GLenum point, const GLSurfaceTarget& target)
{
    // This takes Name where the draw attachments take DrawName: StretchRect has already resolved a
    // multisampled source by now.
    const GLuint name = target.texture->Name();
    const auto level = static_cast<GLint>(target.level);
    if (target.texture->Target() == GL_TEXTURE_CUBE_MAP)
        glNamedFramebufferTextureLayer(framebuffer, point, name, level, static_cast<GLint>(target.face));
    else
        glNamedFramebufferTexture(framebuffer, point, name, level);
}

bool GLDevice::StretchRect(Surface& source, const RECT& sourceRect, Surface& target, const RECT& targetRect,
                           D3DTEXTUREFILTERTYPE filter)
{
    GLContext::Get();
    const GLSurfaceTarget from = m_resources.SurfaceTarget(source);
    const GLSurfaceTarget to = m_resources.SurfaceTarget(target);
    if (from.texture == nullptr || to.texture == nullptr || from.texture->Format().compressed ||
        to.texture->Format().compressed)
        return false;
    const bool depth = from.texture->Format().depth;
    if (depth != to.texture->Format().depth || to.texture->Multisampled() != 0)
        return false;
    m_resources.Resolve(*from.texture);
    const GLenum point = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    AttachForCopy(m_copySource, point, from);
    AttachForCopy(m_copyTarget, point, to);
    // The scissor and colour mask are changed below without the draws' knowledge; the next draw
    // must set its states again instead of trusting what it remembers.
    ForgetAppliedRasterState();
    glDisable(GL_SCISSOR_TEST); // blits are scissored; draws set it again
    if (!depth)
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // GL rejects a linear blit of depth or stencil, so linear filtering is used for colour only
    // and other filters become nearest.
    glBlitNamedFramebuffer(m_copySource, m_copyTarget, sourceRect.left, sourceRect.top, sourceRect.right,
                           sourceRect.bottom, targetRect.left, targetRect.top, targetRect.right,
                           targetRect.bottom,
                           depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                           filter == D3DTEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST);
    // Detached so that the next copy starts empty: a colour texture left here would otherwise sit
    // beside the depth texture of a later depth copy.
    glNamedFramebufferTexture(m_copySource, point, 0, 0);
    glNamedFramebufferTexture(m_copyTarget, point, 0, 0);
    MarkDrawn(target);
    return true;
}

// Needs no framebuffer. The face goes in as the z offset with a depth of 1, which selects one face
// of a cube map.
bool GLDevice::ColorFill(Surface& surface, const RECT& rect, D3DCOLOR color)
{
    GLContext::Get();
    const GLSurfaceTarget target = m_resources.SurfaceTarget(surface);
    if (target.texture == nullptr || target.texture->Format().compressed || target.texture->Format().depth ||
        target.texture->Multisampled() != 0)
        return false;
    // D3DCOLOR's bytes in memory are blue, green, red, alpha.
    glClearTexSubImage(target.texture->Name(), static_cast<GLint>(target.level), rect.left, rect.top,
                       static_cast<GLint>(target.face), rect.right - rect.left, rect.bottom - rect.top, 1,
                       GL_BGRA, GL_UNSIGNED_BYTE, &color);
    MarkDrawn(surface);
    return true;
}

bool GLDevice::Clear(ReferenceDevice& device, const ClearCall& call)
{
    GLContext::Get();
    TargetInfo info;
    if (!BindTargets(device, info) ||
        glCheckNamedFramebufferStatus(m_framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    const bool color = (call.flags & D3DCLEAR_TARGET) != 0 && m_drawBufferMask != 0;
    const bool depth = (call.flags & D3DCLEAR_ZBUFFER) != 0 && info.depth;
    const bool stencil = (call.flags & D3DCLEAR_STENCIL) != 0 && info.stencil;
    GLbitfield mask = 0;
    ForgetAppliedRasterState(); // the masks and the scissor below are the draws' too
    // glClear obeys the write masks, so each buffer being cleared has its mask opened first; a
    // mask left by a draw would hold back part of the clear.
    if (color) {
        mask |= GL_COLOR_BUFFER_BIT;
        for (GLuint index = 0; index < 4; ++index)
            glColorMaski(index, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // D3DCOLOR holds alpha in the top byte, then red, green and blue: 0xFF804000 clears to
        // about 0.50, 0.25, 0 with alpha 1.
        glClearColor(((call.color >> 16) & 0xFF) / 255.0f, ((call.color >> 8) & 0xFF) / 255.0f,
                     (call.color & 0xFF) / 255.0f, (call.color >> 24) / 255.0f);
    }
    if (depth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepthf(std::clamp(call.z, 0.0f, 1.0f));
    }
    if (stencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(static_cast<GLint>(call.stencil & StencilBitMask(info.stencilBits)));
    }
    glEnable(GL_SCISSOR_TEST);
    // The scissor limits glClear to the overlap of the rectangle and the call's area. A rectangle
    // 0,0 to 100,100 in an area 50,50 to 200,200 clears 50 by 50 pixels at 50,50; an empty overlap
    // is dropped, as glScissor refuses negative sizes.
    const auto clearRect = [&](const RECT& rect) {
        const RECT r{std::max(rect.left, call.area.left), std::max(rect.top, call.area.top),
                     std::min(rect.right, call.area.right), std::min(rect.bottom, call.area.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            return;
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    };
    // No rectangles means the whole area, not nothing.
    if (call.count == 0)
        clearRect(call.area);
    for (DWORD i = 0; i < call.count; ++i)
        clearRect(RECT{call.rects[i].x1, call.rects[i].y1, call.rects[i].x2, call.rects[i].y2});
    if (color)
        MarkTargetsDrawn(device);
    if (depth || stencil)
        MarkDrawn(*device.DepthStencil());
    return true;
}

void GLDevice::ReadBack(Surface& surface)
{
    GLContext::Get();
    m_resources.ReadBack(surface);
    ++m_readBacks;
}

void GLDevice::Present(ReferenceDevice& device, SwapChain& chain)
{
    PresentToWindow(device, chain, m_resources);
}

} // namespace Platform
