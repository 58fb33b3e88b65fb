// Face ordering after T. Forsyth's linear-speed vertex cache optimisation: every
// vertex scores by its position in a simulated LRU cache and by how many of its
// triangles are still to be drawn; the next triangle is the best-scoring one among
// those that touch the cache.
#include "Platform/D3DX9Mesh.h"

#include "Platform/D3D9Types.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr int kCacheSize = 32;
constexpr float kLastTriangleScore = 0.75f;
constexpr float kCacheDecayPower = 1.5f;
constexpr float kValenceBoostScale = 2.0f;
constexpr float kValenceBoostPower = 0.5f;

std::vector<UINT> ReadIndices(LPCVOID data, UINT faces, BOOL is32Bit)
{
    std::vector<UINT> indices(static_cast<size_t>(faces) * 3);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = is32Bit ? static_cast<const DWORD*>(data)[i] : static_cast<const WORD*>(data)[i];
    return indices;
}

bool ValidIndices(const std::vector<UINT>& indices, UINT vertices)
{
    return std::all_of(indices.begin(), indices.end(), [&](UINT i) { return i < vertices; });
}

struct VertexState {
    int cachePosition = -1;
    UINT remaining = 0; // triangles still to be added that use the vertex
    float score = 0.0f;
};

float VertexScore(const VertexState& v)
{
    if (v.remaining == 0)
        return -1.0f; // nothing left to gain from this vertex
    float score = 0.0f;
    if (v.cachePosition >= 0) {
        if (v.cachePosition < 3) {
            score = kLastTriangleScore;
        } else {
            const float scale = 1.0f / (kCacheSize - 3);
            score = std::pow(1.0f - (v.cachePosition - 3) * scale, kCacheDecayPower);
        }
    }
    return score + kValenceBoostScale * std::pow(static_cast<float>(v.remaining), -kValenceBoostPower);
}

// The triangles of every vertex in one flat list, vertex by vertex in triangle order,
// so a large mesh costs a few allocations instead of one list per vertex.
class VertexTriangles {
public:
    VertexTriangles(const std::vector<UINT>& indices, UINT vertexCount) : m_first(size_t{vertexCount} + 1, 0)
    {
        // A degenerate triangle lists its repeated vertex once.
        std::vector<UINT> last(vertexCount, kNoTriangle);
        ForEachCorner(indices, [&](UINT t, UINT vertex) {
            if (last[vertex] != t) {
                last[vertex] = t;
                ++m_first[vertex + 1];
            }
        });
        for (UINT v = 0; v < vertexCount; ++v)
            m_first[v + 1] += m_first[v];
        m_triangles.resize(m_first[vertexCount]);
        std::vector<UINT>& next = last; // reused: where each vertex's next triangle goes
        std::copy(m_first.begin(), m_first.end() - 1, next.begin());
        ForEachCorner(indices, [&](UINT t, UINT vertex) {
            if (next[vertex] == m_first[vertex] || m_triangles[next[vertex] - 1] != t)
                m_triangles[next[vertex]++] = t;
        });
    }

    std::span<const UINT> Of(UINT vertex) const
    {
        return {m_triangles.data() + m_first[vertex], m_first[vertex + 1] - m_first[vertex]};
    }

private:
    static constexpr UINT kNoTriangle = 0xFFFFFFFFu;

    template <typename Visit> static void ForEachCorner(const std::vector<UINT>& indices, Visit visit)
    {
        for (size_t i = 0; i < indices.size(); ++i)
            visit(static_cast<UINT>(i / 3), indices[i]);
    }

    std::vector<UINT> m_first; // vertex v's triangles are [m_first[v], m_first[v + 1])
    std::vector<UINT> m_triangles;
};

class FaceOrderer {
public:
    FaceOrderer(const std::vector<UINT>& indices, UINT vertexCount)
        : m_indices(indices), m_vertices(vertexCount), m_vertexTriangles(indices, vertexCount),
          m_added(indices.size() / 3, false), m_triangleScore(indices.size() / 3, 0.0f)
    {
        for (UINT v = 0; v < vertexCount; ++v)
            m_vertices[v].remaining = static_cast<UINT>(m_vertexTriangles.Of(v).size());
        for (VertexState& v : m_vertices)
            v.score = VertexScore(v);
        for (UINT t = 0; t < TriangleCount(); ++t)
            m_triangleScore[t] = TriangleScore(t);
        m_cache.reserve(kCacheSize + 3);
        m_nextCache.reserve(kCacheSize + 3);
        m_touched.reserve(2 * kCacheSize + 3);
    }

    std::vector<DWORD> Order()
    {
        std::vector<DWORD> order;
        order.reserve(TriangleCount());
        int best = BestUnaddedTriangle();
        while (best >= 0) {
            Add(static_cast<UINT>(best), order);
            best = BestTriangleInCache();
            if (best < 0)
                best = BestUnaddedTriangle();
        }
        return order;
    }

private:
    UINT TriangleCount() const { return static_cast<UINT>(m_added.size()); }

    float TriangleScore(UINT t) const
    {
        float score = 0.0f;
        for (UINT corner = 0; corner < 3; ++corner)
            score += m_vertices[m_indices[t * 3 + corner]].score;
        return score;
    }

    // Used when the cache offers nothing: the next triangle in input order that is
    // left, which keeps the whole pass linear.
    int BestUnaddedTriangle()
    {
        while (m_cursor < TriangleCount() && m_added[m_cursor])
            ++m_cursor;
        return m_cursor < TriangleCount() ? static_cast<int>(m_cursor) : -1;
    }

    int BestTriangleInCache() const
    {
        int best = -1;
        float bestScore = -1.0f;
        for (UINT vertex : m_cache)
            for (UINT t : m_vertexTriangles.Of(vertex))
                if (!m_added[t] && m_triangleScore[t] > bestScore) {
                    bestScore = m_triangleScore[t];
                    best = static_cast<int>(t);
                }
        return best;
    }

    void Add(UINT t, std::vector<DWORD>& order)
    {
        m_added[t] = true;
        order.push_back(t);
        std::vector<UINT>& cache = m_nextCache;
        cache.clear();
        for (UINT corner = 0; corner < 3; ++corner) {
            const UINT vertex = m_indices[t * 3 + corner];
            if (std::find(cache.begin(), cache.end(), vertex) != cache.end())
                continue;
            cache.push_back(vertex);
            --m_vertices[vertex].remaining;
        }
        for (UINT vertex : m_cache)
            if (std::find(cache.begin(), cache.end(), vertex) == cache.end())
                cache.push_back(vertex);
        // Vertices that fall out of the cache lose their cache score.
        for (size_t i = kCacheSize; i < cache.size(); ++i)
            m_vertices[cache[i]].cachePosition = -1;
        if (cache.size() > kCacheSize)
            cache.resize(kCacheSize);
        for (size_t i = 0; i < cache.size(); ++i)
            m_vertices[cache[i]].cachePosition = static_cast<int>(i);
        // Rescore the vertices that moved or left, then their triangles.
        m_touched.assign(cache.begin(), cache.end());
        for (UINT vertex : m_cache)
            if (m_vertices[vertex].cachePosition < 0)
                m_touched.push_back(vertex);
        for (UINT vertex : m_touched)
            m_vertices[vertex].score = VertexScore(m_vertices[vertex]);
        for (UINT vertex : m_touched)
            for (UINT tri : m_vertexTriangles.Of(vertex))
                if (!m_added[tri])
                    m_triangleScore[tri] = TriangleScore(tri);
        m_cache.swap(m_nextCache);
    }

    const std::vector<UINT>& m_indices;
    std::vector<VertexState> m_vertices;
    VertexTriangles m_vertexTriangles;
    std::vector<bool> m_added;
    std::vector<float> m_triangleScore;
    std::vector<UINT> m_cache; // most recent first
    // Buffers of Add, kept so that adding a triangle allocates nothing.
    std::vector<UINT> m_nextCache;
    std::vector<UINT> m_touched;
    UINT m_cursor = 0;
};

} // namespace

HRESULT D3DXOptimizeFaces(LPCVOID pbIndices, UINT NumFaces, UINT NumVertices, BOOL b32BitIndices,
                          DWORD* pFaceRemap)
{
    if (pFaceRemap == nullptr || (pbIndices == nullptr && NumFaces > 0))
        return D3DERR_INVALIDCALL;
    const std::vector<UINT> indices = ReadIndices(pbIndices, NumFaces, b32BitIndices);
    if (!ValidIndices(indices, NumVertices))
        return D3DERR_INVALIDCALL;
    const std::vector<DWORD> order = FaceOrderer(indices, NumVertices).Order();
    std::copy(order.begin(), order.end(), pFaceRemap);
    return S_OK;
}

HRESULT D3DXOptimizeVertices(LPCVOID pbIndices, UINT NumFaces, UINT NumVertices, BOOL b32BitIndices,
                             DWORD* pVertexRemap)
{
    if (pVertexRemap == nullptr || (pbIndices == nullptr && NumFaces > 0))
        return D3DERR_INVALIDCALL;
    const std::vector<UINT> indices = ReadIndices(pbIndices, NumFaces, b32BitIndices);
    if (!ValidIndices(indices, NumVertices))
        return D3DERR_INVALIDCALL;
    constexpr DWORD kUnassigned = 0xFFFFFFFFu;
    std::fill(pVertexRemap, pVertexRemap + NumVertices, kUnassigned);
    DWORD next = 0;
    for (UINT index : indices)
        if (pVertexRemap[index] == kUnassigned)
            pVertexRemap[index] = next++;
    for (UINT v = 0; v < NumVertices; ++v)
        if (pVertexRemap[v] == kUnassigned)
            pVertexRemap[v] = next++;
    return S_OK;
}
