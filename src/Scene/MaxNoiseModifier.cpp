/*
 * Shifts the vertices of a geometry object by animated Perlin noise, working from a remembered
 * rest shape so that the shifts do not add up. Apply drives it: it has Prepare rebuild the
 * per-vertex records when a setting has made them stale, advances the noise time, asks FadeWeight
 * how strong the effect is at this distance from the camera, and writes the moved positions into
 * each mesh's vertex range. The setters only store values, which take effect at the next Apply.
 * The camera is a single pointer shared by all modifiers.
 */
#include "Engine/Scene/MaxNoiseModifier.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kStillTime = 1.1920928955078125e-7f;
constexpr float kNoFade = 1.0f;
// Negative, so that Apply can tell "do not update" from a real weight, which lies above 0 and up
// to 1.
constexpr float kTooFar = -1.0f;

Object* g_pNoiseCamera = nullptr;

D3DXVECTOR3 WorldPosition(const Object& object)
{
    const D3DXMATRIX& world = object.GetWorldMatrix();
    return D3DXVECTOR3(world._41, world._42, world._43);
}

} // namespace

MaxNoiseModifier::MaxNoiseModifier() : m_Timer(1.0f, 0.0, GetGlobalTimer()) {}

// The pointer is stored without ownership, so pass null before the camera is destroyed.
void MaxNoiseModifier::SetCamera(Object* camera)
{
    g_pNoiseCamera = camera;
}

Object* MaxNoiseModifier::GetCamera()
{
    return g_pNoiseCamera;
}

void MaxNoiseModifier::SetParameters(float scale, float speed, float phase, const D3DXVECTOR3& strength,
                                     bool weighted)
{
    // The weights are baked into the records, so a change of weighting needs a new Prepare; scale,
    // speed and strength are read afresh in Apply.
    if (phase != m_fPhase || weighted != m_bWeighted)
        m_bPrepared = false;
    m_fScale = scale;
    m_fSpeed = speed;
    m_fPhase = phase;
    m_Strength = strength;
    m_bWeighted = weighted;
}

void MaxNoiseModifier::SetPhase(float phase)
{
    m_fPhase = phase;
    m_bPrepared = false;
}

void MaxNoiseModifier::SetWeighted(bool weighted)
{
    m_bWeighted = weighted;
    m_bPrepared = false;
}

void MaxNoiseModifier::SetDistanceFade(bool on, float nearDistance, float farDistance)
{
    m_bDistanceFade = on;
    m_fFadeNear = nearDistance;
    m_fFadeFar = farDistance;
}

void MaxNoiseModifier::SetDrift(const D3DXVECTOR3& drift, float factor)
{
    m_OffsetDrift = drift;
    m_fDriftFactor = factor;
}

void MaxNoiseModifier::Prepare(Object* object)
{
    auto* geometry = static_cast<GeomObject*>(object);
    m_bPrepared = true;
    m_VertexRecords.clear();
    // Captured once, before the first shift. Later the vertex range holds moved positions, and
    // reading those back would make the noise pile up.
    if (m_RestPositions.empty()) {
        for (int m = 0; m < geometry->GetMeshCount(); ++m) {
            Mesh* mesh = geometry->GetMesh(m);
            // Must come before the read below, because a change of usage replaces the mesh's
            // vertex range.
            mesh->SetVertexBufferUsage(mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
            std::vector<D3DXVECTOR3> rest(mesh->GetVertexCount());
            const BYTE* vertices = mesh->GetVertexRange()->GetData(false);
            for (size_t v = 0; v < rest.size(); ++v)
                std::memcpy(&rest[v], vertices + v * mesh->GetVertexSize(), sizeof(D3DXVECTOR3));
            m_RestPositions.push_back(std::move(rest));
        }
    }
    for (const std::vector<D3DXVECTOR3>& rest : m_RestPositions) {
        std::vector<VertexRecord> records(rest.size());
        float largest = 0.0f;
        for (size_t v = 0; v < rest.size(); ++v) {
            records[v] = {rest[v].x, rest[v].y, rest[v].z, 0.0f, 0.0f};
            if (m_bWeighted) {
                records[v].distance = D3DXVec3Length(&rest[v]);
                largest = std::max(largest, records[v].distance);
            }
        }
        // A mesh whose vertices all lie at its origin has no outermost vertex: nothing moves.
        if (m_bWeighted && largest > 0.0f) {
            // The squared share keeps the middle calm and the rim lively: at distance 2 with the
            // outermost vertex at 4, the weight is 0.5 * 0.5 = 0.25.
            for (VertexRecord& record : records) {
                const float share = record.distance / largest;
                record.weight = share * share;
            }
        }
        m_VertexRecords.push_back(std::move(records));
    }
}

float MaxNoiseModifier::FadeWeight(Object* object) const
{
    if (!m_bDistanceFade)
        return kNoFade;
    if (g_pNoiseCamera == nullptr)
        return kTooFar;
    const D3DXVECTOR3 between = WorldPosition(*object) - WorldPosition(*g_pNoiseCamera);
    const float d = D3DXVec3Length(&between);
    if (d <= m_fFadeNear)
        return kNoFade;
    // Here d lies strictly between near and far, so the divisor is positive. With near 10, far 30
    // and d 15 the weight is 15 / 20 = 0.75.
    if (d < m_fFadeFar)
        return (m_fFadeFar - d) / (m_fFadeFar - m_fFadeNear);
    return kTooFar;
}

void MaxNoiseModifier::Apply(Object* object)
{
    if (object == nullptr || object->GetType() != Object::kTypeGeomObject)
        return;
    if (!m_bPrepared)
        Prepare(object);
    const float now = float(m_Timer.GetTime());
    if (std::fabs(now - m_fLastTime) < kStillTime)
        return;
    // Advanced before the distance test, so the noise time keeps running while the object is too
    // far away to be updated.
    m_fNoiseTime += float(m_Timer.GetFrameTime()) * m_fSpeed;
    m_fLastTime = now;
    const float w = FadeWeight(object);
    if (w < 0.0f)
        return;
    m_NoiseOffset += m_OffsetDrift * m_fDriftFactor;

    auto* geometry = static_cast<GeomObject*>(object);
    const float t = m_fNoiseTime + m_fPhase;
    const size_t meshCount = std::min(m_VertexRecords.size(), size_t(geometry->GetMeshCount()));
    for (size_t m = 0; m < meshCount; ++m) {
        Mesh* mesh = geometry->GetMesh(int(m));
        const std::vector<VertexRecord>& records = m_VertexRecords[m];
        const uint32_t stride = mesh->GetVertexSize();
        const size_t count = std::min<size_t>(records.size(), mesh->GetVertexRange()->GetSize() / stride);
        BYTE* vertices = mesh->GetVertexRange()->GetData(true);
        for (size_t v = 0; v < count; ++v) {
            const VertexRecord& r = records[v];
            const float px = m_fScale * r.x + m_NoiseOffset.x;
            const float py = m_fScale * r.y + m_NoiseOffset.y;
            const float pz = m_fScale * r.z + m_NoiseOffset.z;
            const float k = (m_bWeighted ? r.weight : 1.0f) * w;
            // Each axis samples the noise with the other two coordinates and the time. The sum
            // starts from the rest position, and only the 12 position bytes of the vertex are
            // overwritten.
            const float moved[3] = {r.x + PerlinNoise(py, pz, t) * m_Strength.x * k,
                                    r.y + PerlinNoise(px, pz, t) * m_Strength.y * k,
                                    r.z + PerlinNoise(px, py, t) * m_Strength.z * k};
            std::memcpy(vertices + v * stride, moved, sizeof(moved));
        }
    }
}
