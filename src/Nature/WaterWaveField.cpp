/*
 * Animates a mesh as a height field made of several fading sine waves. The first successful Update
 * copies the vertex positions and picks two neighbours for each vertex; after that, each Update
 * ages the waves, sums their heights, derives normals from the neighbours and writes the result to
 * the mesh's vertex range. The heights live in m_Vertices between these steps, so the steps must
 * run in that order. Owners shape the waves through GetSources.
 */
#include "Nature/WaterWaveField.h"

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Random.h"

#include <cmath>
#include <cstring>

namespace {

// A wave fades in over the first quarter of its life and out over the last: with a life of 8 it is
// at full strength from 2 to 6.
constexpr float kFadeQuarter = 0.25f;
constexpr float kFadeOutStart = 0.75f;
constexpr float kMinWavelength = 3.0f, kMaxWavelength = 6.0f;
constexpr float kMinPhaseSpeed = 4.0f, kMaxPhaseSpeed = 8.0f;
constexpr float kMinLife = 5.0f, kMaxLife = 10.0f;
constexpr float kMaxNoiseOffset = 1000.0f;
constexpr float kMinNoiseFrequency = 0.1f, kMaxNoiseFrequency = 0.3f;
// Byte offsets in a vertex that starts with x, y, z: the normal follows at byte 12, and the height
// is the z at byte 8.
constexpr size_t kNormalOffset = 3 * sizeof(float);
constexpr size_t kHeightOffset = 2 * sizeof(float);

// rand () / 32767 in [0, 1], both ends included, scaled to [low, high].
float Uniform(float low, float high)
{
    return low + (high - low) * (static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE));
}

Mesh* FirstMesh(Object& object)
{
    // The type tag has to be checked before the static_cast, which checks nothing itself.
    if (object.GetType() != Object::kTypeGeomObject)
        return nullptr;
    auto& geometry = static_cast<GeomObject&>(object);
    return geometry.GetMeshCount() > 0 ? geometry.GetMesh(0) : nullptr;
}

float Fade(float time, float life)
{
    // With a life of 8, time 1 gives 1 / 2 = 0.5 and time 7 gives 1 - (7 - 6) / 2 = 0.5.
    if (time < kFadeQuarter * life)
        return time / (kFadeQuarter * life);
    if (time > kFadeOutStart * life)
        return 1.0f - (time - kFadeOutStart * life) / (kFadeQuarter * life);
    return 1.0f;
}

} // namespace

WaterWaveField::WaveSource::WaveSource(CTimer* clock) : timer(1.0f, 0.0, clock) {}

// The clock is not owned; it must outlive the field, since later waves are started on it too.
WaterWaveField::WaterWaveField(CTimer* clock) : m_pClock(clock != nullptr ? clock : GetGlobalTimer()) {}

void WaterWaveField::Update(Object& object)
{
    // BuildVertices and WriteVertices dereference FirstMesh without a test and rely on this one.
    if (FirstMesh(object) == nullptr)
        return;
    // The records are built once and then kept, so a field should stay with one object. A failed
    // build is tried again on the next update.
    if (!m_bBuilt && !BuildVertices(object))
        return;
    UpdateSources();
    SumHeights();
    // Needs the new heights of all vertices, because each normal also reads its neighbours'
    // heights.
    ComputeNormals();
    WriteVertices(object);
}

// Each vertex takes the other two corners of the first triangle that holds it.
bool WaterWaveField::BuildVertices(Object& object)
{
    const Mesh& mesh = *FirstMesh(object);
    const size_t stride = mesh.GetVertexSize();
    const size_t count = mesh.GetVertexCount();
    if (count == 0 || mesh.GetIndexCount() == 0 || stride < kNormalOffset)
        return false;
    const std::vector<BYTE>& data = mesh.GetVertexData();
    const std::vector<uint16_t>& indices = mesh.GetIndexData();
    // Data shorter than the mesh's own counts is refused, as the loops below read up to those
    // counts.
    if (data.size() < stride * count || indices.size() < mesh.GetIndexCount())
        return false;
    m_Vertices.assign(count, VertexRecord{});
    for (size_t v = 0; v < count; ++v)
        std::memcpy(&m_Vertices[v].position, &data[v * stride], sizeof(D3DXVECTOR3));
    // The bound leaves out an incomplete last triangle: with 7 indices the corners start at 0 and
    // 3 only.
    for (size_t corner = 0; corner + 2 < mesh.GetIndexCount(); corner += 3) {
        const std::array<int, 3> triangle = {indices[corner], indices[corner + 1], indices[corner + 2]};
        for (int k = 0; k < 3; ++k) {
            if (triangle[k] >= static_cast<int>(count))
                continue;
            VertexRecord& record = m_Vertices[static_cast<size_t>(triangle[k])];
            if (record.neighbours[0] != kNoNeighbour)
                continue;
            // Taking the corners in cyclic order keeps the triangle's winding: in (5, 6, 7),
            // vertex 6 gets 7 and 5.
            record.neighbours = {triangle[(k + 1) % 3], triangle[(k + 2) % 3]};
        }
    }
    m_bBuilt = true;
    return true;
}

void WaterWaveField::AddSource()
{
    // Growing the vector can move its elements, so references taken through GetSources must not be
    // kept across an Update.
    WaveSource& source = m_Sources.emplace_back(m_pClock);
    // x is drawn before y, and the draws below follow in a fixed order; reordering them changes
    // the waves a given random sequence produces.
    const float x = Uniform(-1.0f, 1.0f), y = Uniform(-1.0f, 1.0f);
    D3DXVECTOR3 direction(x, y, 0.0f);
    // A draw of exactly (0, 0) cannot be normalised, so the default direction along x stays.
    if (D3DXVec3Length(&direction) > 0.0f)
        D3DXVec3Normalize(&source.direction, &direction);
    source.wavelength = Uniform(kMinWavelength, kMaxWavelength);
    source.phaseSpeed = Uniform(kMinPhaseSpeed, kMaxPhaseSpeed);
    source.lifeTime = Uniform(kMinLife, kMaxLife);
    source.fade = 1.0f;
    source.amplitude = 0.0f;
    source.noiseOffset = Uniform(0.0f, kMaxNoiseOffset);
    source.noiseFrequency = Uniform(kMinNoiseFrequency, kMaxNoiseFrequency);
    source.noiseValue = Uniform(0.0f, 1.0f);
    // Stored row by row: row 2, column 5 is element 2 * 30 + 5 = 65.
    for (int row = 0; row < kNoiseSize; ++row)
        for (int column = 0; column < kNoiseSize; ++column)
            source.noise[static_cast<size_t>(row * kNoiseSize + column)] =
                source.noiseValue * std::sin((source.noiseOffset + column) * source.noiseFrequency) *
                std::cos((source.noiseOffset + row) * source.noiseFrequency);
}

void WaterWaveField::UpdateSources()
{
    // At most one wave starts per update, so an empty field needs four updates to fill up.
    if (m_Sources.size() < kMaxSources)
        AddSource();
    for (WaveSource& source : m_Sources)
        source.fade = Fade(static_cast<float>(source.timer.GetTime()), source.lifeTime);
    for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it)
        if (it->timer.GetTime() > it->lifeTime) {
            // Erasing invalidates the iterator, so the loop must stop here. Further finished waves
            // wait for later updates.
            m_Sources.erase(it);
            break;
        }
}

void WaterWaveField::SumHeights()
{
    for (VertexRecord& vertex : m_Vertices) {
        vertex.height = 0.0f;
        for (WaveSource& source : m_Sources) {
            const float time = static_cast<float>(source.timer.GetTime());
            // Distance of the vertex along the wave's direction; the stored z plays no part.
            const float along =
                source.direction.x * vertex.position.x + source.direction.y * vertex.position.y;
            // The wavelength divides the distance directly, so crests lie 2π times that value
            // apart, about 18.8 units for 3. Time is added, which moves the crests against the
            // direction vector. For along = 6, wavelength 3, time 0.5 and speed 4 the sine is
            // taken of 2 + 2 = 4.
            vertex.height += source.amplitude * source.fade *
                             std::sin(along / source.wavelength + time * source.phaseSpeed);
        }
    }
}

// The water's normal faces up whichever way the triangle runs.
void WaterWaveField::ComputeNormals()
{
    for (VertexRecord& vertex : m_Vertices) {
        // A vertex that no triangle uses keeps its initial upward normal.
        if (vertex.neighbours[0] == kNoNeighbour || vertex.neighbours[1] == kNoNeighbour)
            continue;
        const VertexRecord& a = m_Vertices[static_cast<size_t>(vertex.neighbours[0])];
        const VertexRecord& b = m_Vertices[static_cast<size_t>(vertex.neighbours[1])];
        // The edges take z from the summed heights, not from the positions copied at the build.
        const D3DXVECTOR3 edgeA(a.position.x - vertex.position.x, a.position.y - vertex.position.y,
                                a.height - vertex.height);
        const D3DXVECTOR3 edgeB(b.position.x - vertex.position.x, b.position.y - vertex.position.y,
                                b.height - vertex.height);
        D3DXVECTOR3 normal;
        D3DXVec3Cross(&normal, &edgeA, &edgeB);
        // Corners in one line span no plane; the vertex keeps its previous normal instead of
        // dividing by zero.
        if (D3DXVec3Length(&normal) == 0.0f)
            continue;
        // On flat water, edges (1, 0, 0) and (0, 1, 0) give (0, 0, 1); swapped, they give (0, 0,
        // -1), which is turned round here.
        if (normal.z < 0.0f)
            normal = -normal;
        D3DXVec3Normalize(&vertex.normal, &normal);
    }
}

void WaterWaveField::WriteVertices(Object& object) const
{
    Mesh& mesh = *FirstMesh(object);
    const std::shared_ptr<CManagedVertexBuffer>& range = mesh.GetVertexRange();
    if (range == nullptr)
        return;
    const size_t stride = mesh.GetVertexSize();
    // A range too small for all vertices is left untouched rather than partly written.
    if (range->GetSize() < stride * m_Vertices.size())
        return;
    // The format flag alone is not enough: the stride must also hold 24 bytes, position plus
    // normal.
    const bool hasNormal = (mesh.GetVertexFormat() & D3DFVF_NORMAL) != 0 && stride >= 2 * kNormalOffset;
    BYTE* data = range->GetData(true);
    for (size_t v = 0; v < m_Vertices.size(); ++v) {
        BYTE* vertex = data + v * stride;
        // Only z is replaced, so x, y and any texture coordinates in the range stay as they are.
        std::memcpy(vertex + kHeightOffset, &m_Vertices[v].height, sizeof(float));
        if (hasNormal)
            std::memcpy(vertex + kNormalOffset, &m_Vertices[v].normal, sizeof(D3DXVECTOR3));
    }
}
