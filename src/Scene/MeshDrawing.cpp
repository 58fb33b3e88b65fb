// A mesh draws itself: once per pass of its material's current technique, with its
// streams bound, the pass applied and one indexed triangle-list draw; and the per-pass
// render information (a device-state dump and "MeshInfo.txt") when asked for.
#include "Engine/Scene/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/DeviceStateDump.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Tangent, binormal and the rest of a tangent-space record.
constexpr UINT kTangentStride = 32;
// Compared with the technique's name in PreparePasses; the match decides which vertex mode Render
// uploads.
constexpr char kOmniPassTechnique[] = "OmniPass";

float g_fDebugVectorsLength = 0.01f;

// unique_ptr does not call its deleter for a null pointer, so fclose is not reached when opening
// failed.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

// The passes to draw: 1 without a material (or when the material is not used), else
// those of the material's effect once it is ready, 0 before.
int Mesh::PreparePasses()
{
    if (m_pMaterial == nullptr || !m_bUseMaterial)
        return 1;
    // Comes before the readiness test and the technique lookup, so that both see the updated
    // effect.
    if (m_pMaterial->IsDirty())
        m_pMaterial->UpdateEffect();
    if (!m_pMaterial->IsReady())
        return 0;
    Technique* technique = m_pMaterial->GetEffect().GetTechnique();
    // Compares pointers first, so the name is compared only when the technique has changed.
    if (technique != nullptr && technique != m_pLastTechnique) {
        m_pLastTechnique = technique;
        m_bOmniPassTechnique = technique->GetName() == kOmniPassTechnique;
    }
    return m_pMaterial->GetEffect().GetPassCount();
}

// Draws the mesh once per pass. Each pass binds the optional streams, then sets shaders and
// states, then draws, all between PushStates and PopStates so that its states do not leak into the
// next pass or the next mesh.
void Mesh::Render(IDirect3DDevice9* device)
{
    const int passes = PreparePasses();
    if (passes < 0)
        return;
    // Must follow PreparePasses, which refreshes m_bOmniPassTechnique. Mode 1 is asked for only
    // when the mesh has smoothed normals and the technique is the one named above.
    UploadVertices(m_bSmoothedNormals && m_bOmniPassTechnique ? 1 : 0);
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    for (int pass = 0; pass < passes; ++pass) {
        deviceManager->PushStates();
        // Bone data follows the tangents: stream 2 when tangents are bound, stream 1 when not.
        // Without bones that stream is cleared, so nothing from an earlier mesh stays bound to it.
        const UINT nextStream = BindTangentStream(device);
        if (m_bSkinning && m_BoneInfoBuffer != nullptr)
            ApplyBones(device, nextStream);
        else
            device->SetStreamSource(nextStream, nullptr, 0, 0);
        // Through the manager, whose binding cache the material's shaders go through too:
        // a shader unbound behind its back would not be bound again by the next pass.
        if (m_bFixedFunctionFormat) {
            deviceManager->SetFVF(m_VertexFormat);
            deviceManager->SetVertexShader(nullptr);
        }
        // Applied after the fixed-function setup, so that the null vertex shader set there does
        // not undo a shader the material binds.
        if (m_pMaterial != nullptr && m_bUseMaterial)
            m_pMaterial->Apply(device, pass);
        // Set after the material, so the mesh's own cull mode wins. Zero means no override;
        // Direct3D's own cull modes start at 1.
        if (m_CullMode != 0)
            deviceManager->SetRenderState(D3DRS_CULLMODE, m_CullMode);
        // Placed after the material and cull mode, so the dump shows the states this pass has set.
        if (m_bRenderInformation)
            WriteRenderInformation(static_cast<UINT>(pass));
        DrawTriangles(device);
        deviceManager->PopStates();
    }
}

// Stream 1 carries the tangents of the current normals when a pass needs them; the
// next free stream is returned.
UINT Mesh::BindTangentStream(IDirect3DDevice9* device)
{
    // The null test on the technique comes before NeedsTangents, so a material whose effect has no
    // technique gets no tangent stream.
    const bool wanted = m_pMaterial != nullptr && m_pMaterial->GetEffect().GetTechnique() != nullptr &&
                        m_pMaterial->NeedsTangents();
    // A reference on purpose: BuildTangentSpace runs while it is held, and the second test below
    // must see a buffer stored in the member by then. A copied pointer would still be null.
    const std::shared_ptr<CManagedVertexBuffer>& tangents =
        m_bSmoothedNormals ? m_SmoothedTangentBuffer : m_TangentBuffer;
    if (wanted && tangents == nullptr)
        BuildTangentSpace();
    if (wanted && tangents != nullptr) {
        device->SetStreamSource(1, tangents->GetBuffer(), tangents->GetOffset(), kTangentStride);
        return 2;
    }
    // Clears the stream, so tangents of a mesh drawn earlier do not stay bound. This is also the
    // way out when no tangent buffer exists after the build.
    device->SetStreamSource(1, nullptr, 0, 0);
    return 1;
}

void Mesh::DrawTriangles(IDirect3DDevice9* device)
{
    // Buffers released by ReleaseBuffers are not drawn from.
    if (m_IndexBuffer == nullptr || m_VertexBuffer == nullptr)
        return;
    device->SetIndices(m_IndexBuffer->GetBuffer());
    // The range's place in the shared buffer goes in as a byte offset, so the draws below use base
    // vertex 0. Indices have no such offset and use the start index instead.
    device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), m_VertexBuffer->GetOffset(), m_VertexSize);
    const UINT startIndex = m_IndexBuffer->GetStartIndex();
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    if (deviceManager->UpdateClipPlane()) {
        // The first draw after the plane moved into clip space; then the plane is set again.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, startIndex, 1);
        deviceManager->UpdateClipPlane();
    }
    // The real draw. The single triangle above is not counted, so the counters rise by this draw
    // alone.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount, startIndex, m_TriangleCount);
    AddDrawnTriangles(m_TriangleCount);
    CountDrawnMesh();
}

void Mesh::WriteRenderInformation(UINT pass)
{
    const std::string ownerName = m_pOwner != nullptr ? m_pOwner->GetName() : std::string();
    LogPrintf("Out render information %u mesh of %s object\n", m_MeshIndex, ownerName.c_str());
    // The name is made from owner, mesh and pass, as this runs once for each pass drawn while the
    // flag is set.
    const std::string folder = FormatDumpFolderName(ownerName.c_str(), m_MeshIndex, pass);
    DumpDeviceState(folder.c_str());
    WriteMeshInfo(folder);
}

void Mesh::WriteMeshInfo(const std::string& folder)
{
    // The result is ignored because the folder may exist already; if it is truly missing, opening
    // the file fails and the method returns.
    CreateDirectoryA(folder.c_str(), nullptr);
    // Opened before the material is checked, so a mesh without a ready material leaves an empty
    // file. The pointer closes the file on every return.
    std::unique_ptr<FILE, FileCloser> file(crt::fopen((folder + "\\MeshInfo.txt").c_str(), "wb"));
    if (file == nullptr || m_pMaterial == nullptr)
        return;
    if (m_pMaterial->IsDirty())
        m_pMaterial->UpdateEffect();
    if (!m_pMaterial->IsReady())
        return;
    MaterialEffect& effect = m_pMaterial->GetEffect();
    // The ambient technique is reported only for materials that take part in lighting.
    if (m_pMaterial->IsLighting()) {
        const Technique& ambient = effect.GetAmbientTechnique();
        std::fprintf(file.get(), "Ambient effect: %s [%u]\n", ambient.GetName().c_str(),
                     static_cast<unsigned>(ambient.GetPassCount()));
    }
    const Technique* technique = effect.GetTechnique();
    if (technique != nullptr)
        std::fprintf(file.get(), "Effect: %s; Technique: %s [%u]\n", effect.GetName().c_str(),
                     technique->GetName().c_str(), static_cast<unsigned>(technique->GetPassCount()));
}

void Mesh::SetDebugVectorsLength(float length)
{
    g_fDebugVectorsLength = length;
}

// A wireframe of the mesh in the texture factor's white, and from every vertex its
// normal in red and, where there are tangents, its tangent in green and binormal in blue.
void Mesh::DrawDebugVectors()
{
    if (m_IndexBuffer == nullptr || m_VertexBuffer == nullptr)
        return;
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    IDirect3DDevice9* device = deviceManager->GetDevice();
    deviceManager->PushStates();
    device->SetIndices(m_IndexBuffer->GetBuffer());
    device->SetStreamSource(0, m_VertexBuffer->GetBuffer(), 0, m_VertexSize);
    deviceManager->SetFVF(m_VertexFormat);
    // With both shaders off, the fixed-function texture stages set below decide the colour.
    deviceManager->SetVertexShader(nullptr);
    deviceManager->SetPixelShader(nullptr);
    deviceManager->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    deviceManager->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    deviceManager->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    // Stage 0 passes the texture factor through for colour and alpha, and disabling stage 1 ends
    // the chain, so no texture affects the lines.
    deviceManager->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    deviceManager->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    deviceManager->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    deviceManager->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    deviceManager->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    deviceManager->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Stream 0 is bound here with offset 0, so the range's place goes in as a base vertex instead:
    // offset 4096 with 32-byte elements gives 4096 / 32 = 128.
    const UINT elementSize = m_VertexBuffer->GetElementSize();
    const INT baseVertex = elementSize != 0 ? static_cast<INT>(m_VertexBuffer->GetOffset() / elementSize) : 0;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, m_VertexCount,
                                 m_IndexBuffer->GetStartIndex(), m_TriangleCount);
    AddDrawnTriangles(m_TriangleCount);
    DrawDebugLines();
    deviceManager->PopStates();
}

// Expects a vertex buffer to be present; DrawDebugVectors has tested that before the call.
void Mesh::DrawDebugLines() const
{
    constexpr uint32_t kNormalOffset = 12;
    // The normal is read from right after the position, so a vertex needs at least 24 bytes. The
    // test also rules out a zero size, by which the vertex count below is divided.
    if (m_VertexSize < kNormalOffset + sizeof(D3DXVECTOR3) || m_VertexBuffer->GetSize() == 0)
        return;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    if (m_pOwner != nullptr)
        world = m_pOwner->GetWorldMatrix();
    D3DXMATRIX normalMatrix;
    // A world matrix that cannot be inverted, such as one with a zero scale, makes the call return
    // null; the directions are then drawn untransformed.
    if (D3DXMatrixInverse(&normalMatrix, nullptr, &world) == nullptr)
        D3DXMatrixIdentity(&normalMatrix);
    // The inverse transpose keeps normals at right angles to a stretched surface. With x scaled by
    // 2, the normal (1,1,0) becomes (0.5,1,0), and the surface direction (1,-1,0) becomes
    // (2,-1,0); their dot product is still 0.
    D3DXMatrixTranspose(&normalMatrix, &normalMatrix);

    const std::shared_ptr<CManagedVertexBuffer>& tangents =
        m_bSmoothedNormals ? m_SmoothedTangentBuffer : m_TangentBuffer;
    const BYTE* tangentBytes =
        tangents != nullptr && tangents->GetSize() != 0 ? tangents->GetData(false) : nullptr;
    // Zero without tangents, so the loop then draws only normals. A tangent buffer shorter than
    // the vertex list ends the green and blue lines early.
    const uint32_t tangentCount = tangentBytes != nullptr ? tangents->GetSize() / kTangentStride : 0;
    // Read from the vertex range, not from m_Vertices, so the lines start where the drawn vertices
    // are, even after a modifier has moved them.
    const BYTE* vertices = m_VertexBuffer->GetData(false);
    const uint32_t count = std::min(m_VertexCount, m_VertexBuffer->GetSize() / m_VertexSize);
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    const auto line = [&](const D3DXVECTOR3& from, const float* direction, const D3DXCOLOR& colour) {
        D3DXVECTOR3 turned;
        const D3DXVECTOR3 value(direction[0], direction[1], direction[2]);
        D3DXVec3TransformNormal(&turned, &value, &normalMatrix);
        overlay->DrawLine(from, from + turned * g_fDebugVectorsLength, colour);
    };
    for (uint32_t v = 0; v < count; ++v) {
        const BYTE* vertex = vertices + size_t{v} * m_VertexSize;
        float position[3], normal[3];
        std::memcpy(position, vertex, sizeof(position));
        std::memcpy(normal, vertex + kNormalOffset, sizeof(normal));
        D3DXVECTOR3 placed;
        const D3DXVECTOR3 local(position[0], position[1], position[2]);
        // Positions take the full world matrix including its translation, while the directions
        // above are only turned and scaled.
        D3DXVec3TransformCoord(&placed, &local, &world);
        line(placed, normal, D3DXCOLOR(1, 0, 0, 1));
        if (v < tangentCount) {
            // Eight floats fill one 32-byte record: the tangent starts at the first and the
            // binormal at the fifth.
            float frame[8];
            std::memcpy(frame, tangentBytes + size_t{v} * kTangentStride, sizeof(frame));
            line(placed, frame, D3DXCOLOR(0, 1, 0, 1));
            line(placed, frame + 4, D3DXCOLOR(0, 0, 1, 1));
        }
    }
}
