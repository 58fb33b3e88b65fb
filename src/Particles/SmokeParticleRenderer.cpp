/*
 * Draws the listed particles with a single indexed call. Render makes sure of the device, prepares
 * buffers, shader and vertices, then sets states, constants and streams between a push and a pop
 * of the device manager's states. The draw list holds borrowed pointers, so a particle must stay
 * at its address until RemoveDeadParticles or ClearParticles drops it.
 */
#include "Particles/SmokeParticleRenderer.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Particles/Particle.h"

#include <algorithm>
#include <bit>

namespace {

// The view matrix fills registers 0 to 3, the projection 4 to 7 and the fog values 8; the
// constants have to match the shader's own layout.
constexpr UINT kShaderViewRegister = 0;
constexpr UINT kShaderProjectionRegister = 4;
constexpr UINT kShaderFogRegister = 8;
constexpr UINT kMatrixRegisters = 4;
constexpr UINT kTrianglesPerParticle = 2;

// Row-vector matrix as four shader registers, one column a register.
std::array<float, 16> Transposed(const D3DMATRIX& m)
{
    std::array<float, 16> result{};
    // Element [3][0], the x translation of a row-vector matrix, lands at index 3, the last
    // component of the first register, so the shader can transform with one dot product per
    // register.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[static_cast<size_t>(column * 4 + row)] = m.m[row][column];
    return result;
}

} // namespace

CSmokeParticleRenderer::CSmokeParticleRenderer() = default;
CSmokeParticleRenderer::~CSmokeParticleRenderer() = default;

void CSmokeParticleRenderer::SetTexture(IDirect3DBaseTexture9* texture)
{
    m_Texture = ComReference<IDirect3DBaseTexture9>(texture);
}

void CSmokeParticleRenderer::AddParticle(const TParticle* particle)
{
    m_DrawList.push_back(particle);
}

void CSmokeParticleRenderer::RemoveDeadParticles()
{
    // Reads the dead flag through the stored pointers, so it must run while the dead records are
    // still intact.
    std::erase_if(m_DrawList, [](const TParticle* particle) { return particle->IsDead(); });
}

UINT CSmokeParticleRenderer::GetDrawnCount() const
{
    // The list itself may grow past the limit: with 25000 particles listed, 20000 are drawn and
    // the rest wait until earlier ones are removed.
    return static_cast<UINT>(std::min<size_t>(m_DrawList.size(), kMaxParticles));
}

bool CSmokeParticleRenderer::UseDevice()
{
    // Manager and device are looked up on first use and then kept; while there is no device,
    // Render returns and the lookup is tried again next time.
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    if (m_pDevice == nullptr)
        m_pDevice = m_pDeviceManager->GetDevice();
    return m_pDevice != nullptr;
}

void CSmokeParticleRenderer::Render()
{
    if (m_DrawList.empty() || m_bFailed || !UseDevice())
        return;
    Prepare();
    m_pDeviceManager->PushStates();
    SetStates();
    SetShaderConstants();
    BindStreams();
    Draw();
    m_pDeviceManager->PopStates();
}

void CSmokeParticleRenderer::Prepare()
{
    // If either range is missing both are made again, and the indices are written only then
    // because the quad pattern never changes.
    if (!m_VertexRange || !m_IndexRange) {
        CreateBuffers();
        FillIndices();
    }
    // The flag stops later calls of Render, not this one, which still runs through to its
    // PopStates.
    if (!m_VertexShader && !CreateVertexShader())
        m_bFailed = true;
    FillVertices();
}

void CSmokeParticleRenderer::SetStates()
{
    CDeviceManager& states = *m_pDeviceManager;
    // Stage 0 multiplies texture by vertex colour, for alpha as well, so a particle's grey level
    // and opacity tint the texture; disabling stage 1 ends the chain there.
    states.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    states.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    states.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    states.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    states.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    states.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    states.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    states.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    states.SetTexture(0, m_Texture.Get());
    states.SetTexture(1, nullptr);
    states.SetTexture(2, nullptr);

    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Power = 1.0f;
    m_pDevice->SetMaterial(&material);

    // Without depth writes overlapping squares do not cut each other out, whatever order they are
    // drawn in.
    states.SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    states.SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    states.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    states.SetRenderState(D3DRS_SRCBLEND, m_SourceBlend);
    states.SetRenderState(D3DRS_DESTBLEND, m_DestinationBlend);
    states.SetRenderState(D3DRS_FOGENABLE, m_FogEnable);
}

void CSmokeParticleRenderer::SetShaderConstants()
{
    const std::array<float, 16> view = Transposed(*m_pDeviceManager->GetTransform(D3DTS_VIEW));
    const std::array<float, 16> projection = Transposed(*m_pDeviceManager->GetTransform(D3DTS_PROJECTION));
    m_pDevice->SetVertexShaderConstantF(kShaderViewRegister, view.data(), kMatrixRegisters);
    m_pDevice->SetVertexShaderConstantF(kShaderProjectionRegister, projection.data(), kMatrixRegisters);
    // Kept for shaders that fog by density; "particle.vsh" does not read it.
    const float density = std::bit_cast<float>(m_pDeviceManager->GetRenderState(D3DRS_FOGDENSITY));
    const float fog[4] = {density * density, 1.0f, 0.0f, density};
    m_pDevice->SetVertexShaderConstantF(kShaderFogRegister, fog, 1);
}

void CSmokeParticleRenderer::BindStreams()
{
    m_pDeviceManager->SetVertexShader(m_VertexShader.Get());
    // With no pixel shader bound, the texture stage states from SetStates decide the pixel colour.
    m_pDeviceManager->SetPixelShader(nullptr);
    // The vertex range's place in its buffer is given here as a byte offset, so Draw can pass base
    // vertex 0; SetIndices takes no offset, and the index range's start goes into the draw call
    // instead.
    m_pDevice->SetStreamSource(0, m_VertexRange->GetBuffer(), m_VertexRange->GetOffset(), sizeof(TVertex));
    m_pDevice->SetIndices(m_IndexRange->GetBuffer());
    // Without a shader (the frame it failed in) the declaration may be missing too.
    if (m_Declaration)
        m_pDeviceManager->SetVertexDeclaration(m_Declaration.Get());
    else
        m_pDeviceManager->SetFVF(kVertexFVF);
}

void CSmokeParticleRenderer::Draw()
{
    // A range can exist without a buffer behind it; the draw is then skipped while Render still
    // restores the states.
    if (m_VertexRange->GetBuffer() == nullptr || m_IndexRange->GetBuffer() == nullptr)
        return;
    const UINT count = GetDrawnCount();
    // Ten particles make 40 vertices and 20 triangles.
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, count * kCornersPerParticle,
                                    m_IndexRange->GetStartIndex(), count * kTrianglesPerParticle);
}
