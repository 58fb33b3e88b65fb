// The renderer's buffer ranges, their index data and the per-frame vertices.
#include "Particles/SmokeParticleRenderer.h"

#include "Engine/Graphics/BufferManager.h"
#include "Particles/Particle.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kChannelScale = 255.0f;
constexpr float kChannelMaximum = 255.0f;

struct TCorner {
    float u, v;
};
// Texture coordinates of corners 0 to 3; corner k lies at the particle's angle + k quarter turns.
constexpr TCorner kCorners[CSmokeParticleRenderer::kCornersPerParticle] = {
    {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

} // namespace

void CSmokeParticleRenderer::CreateBuffers()
{
    m_VertexRange = CVertexBufferManager::GetInstance()->Allocate(
        kVertexBufferBytes, kVertexFVF, kBufferUsage, D3DPOOL_DEFAULT, false, kBufferLabel);
    m_IndexRange = CIndexBufferManager::GetInstance()->Allocate(
        kIndexBufferBytes, D3DFMT_INDEX16, kBufferUsage, D3DPOOL_DEFAULT, false, kBufferLabel);
}

void CSmokeParticleRenderer::FillIndices()
{
    auto* indices = reinterpret_cast<WORD*>(m_IndexRange->GetData());
    for (UINT quad = 0; quad < kMaxParticles; ++quad) {
        const auto first = static_cast<WORD>(quad * kCornersPerParticle);
        for (UINT i = 0; i < kIndicesPerParticle; ++i)
            indices[quad * kIndicesPerParticle + i] = static_cast<WORD>(first + kQuadIndices[i]);
    }
}

BYTE CSmokeParticleRenderer::ToChannel(float value)
{
    const float scaled = value * kChannelScale;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= kChannelMaximum)
        return static_cast<BYTE>(kChannelMaximum);
    return static_cast<BYTE>(scaled);
}

D3DCOLOR CSmokeParticleRenderer::PackColor(float opacity, float grey)
{
    const DWORD level = ToChannel(grey);
    return (DWORD{ToChannel(opacity)} << 24) | (level << 16) | (level << 8) | level;
}

// The draw list keeps the order of addition: with depth writes off and additive
// blending the picture does not depend on it.
void CSmokeParticleRenderer::FillVertices()
{
    const UINT count = GetDrawnCount();
    auto* vertex = reinterpret_cast<TVertex*>(m_VertexRange->GetData());
    m_VertexRange->SetBytesInUse(count * kCornersPerParticle * sizeof(TVertex));
    for (UINT i = 0; i < count; ++i) {
        const TParticle& particle = *m_DrawList[i];
        const D3DCOLOR color = PackColor(particle.opacity, particle.color);
        // Corner k lies a quarter turn past corner k - 1: (x, y) turns to (-y, x).
        float offsetX = std::cos(particle.angle) * particle.size;
        float offsetY = std::sin(particle.angle) * particle.size;
        for (UINT k = 0; k < kCornersPerParticle; ++k, ++vertex) {
            vertex->position = particle.position;
            vertex->color = color;
            vertex->offsetX = offsetX;
            vertex->offsetY = offsetY;
            vertex->u = kCorners[k].u;
            vertex->v = kCorners[k].v;
            const float turnedX = -offsetY;
            offsetY = offsetX;
            offsetX = turnedX;
        }
    }
}
