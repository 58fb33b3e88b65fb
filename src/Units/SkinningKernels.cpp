// The blending loops of the processor skinning, in four-wide single precision.
#include "Units/SkinRecord.h"

#include <xmmintrin.h>

#include <cstring>

namespace {

// The rows of Σ weight j x palette[bone j].
struct BlendedMatrix {
    // Row 3 holds the blended translation and, in its fourth float, the sum of the weights as long
    // as each palette matrix has 1 there.
    __m128 rows[4];
};

inline BlendedMatrix Blend(const SkinRecord& record, const D3DXMATRIXA16* palette)
{
    BlendedMatrix m{{_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()}};
    for (int32_t j = 0; j < record.count; ++j) {
        const __m128 weight = _mm_set1_ps(record.weights[j]);
        // The sixteen floats lie row after row from _11, so rows + 4 * r is row r. The aligned
        // load relies on the 16-byte alignment of D3DXMATRIXA16.
        const float* rows = &palette[record.bones[j]]._11;
        for (int r = 0; r < 4; ++r)
            m.rows[r] = _mm_add_ps(m.rows[r], _mm_mul_ps(weight, _mm_load_ps(rows + 4 * r)));
    }
    return m;
}

// (x, y, z) x the upper 3 x 3 rows.
inline __m128 TransformDirection(const BlendedMatrix& m, __m128 v)
{
    // Each coordinate is spread over four lanes to scale a whole row at once. The fourth float of
    // v plays no part, so translation has to be added by the caller.
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m.rows[0]), _mm_mul_ps(y, m.rows[1])),
                      _mm_mul_ps(z, m.rows[2]));
}

// Keeps the fourth float of `original`.
inline __m128 KeepW(__m128 transformed, __m128 original)
{
    // A shuffle takes two lanes from each operand, so joining three lanes of one with one of the
    // other needs this middle step.
    const __m128 wz = _mm_shuffle_ps(transformed, original, _MM_SHUFFLE(3, 3, 2, 2)); // tz tz ow ow
    return _mm_shuffle_ps(transformed, wz, _MM_SHUFFLE(2, 0, 1, 0));                  // tx ty tz ow
}

inline float Lane3(__m128 v)
{
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Writes position, normal and the texture pairs; true when the vertex was blended (a
// vertex without bones or whose weights sum to 0 stays at its bind pose).
inline bool SkinVertex(const SkinRecord& record, const D3DXMATRIXA16* palette, bool longRecord, uint8_t* out,
                       BlendedMatrix& m)
{
    const __m128 position = _mm_load_ps(record.position);
    const __m128 normal = _mm_load_ps(record.normal);
    // Floats 0 to 2 are position, 3 to 5 normal, 6 and 7 the first texture pair. The order of the
    // stores matters: the normal overwrites the position's fourth float, and the texture pair
    // overwrites the normal's.
    alignas(16) float vertex[8];
    bool blended = false;
    if (record.count > 0) {
        m = Blend(record, palette);
        const float weightSum = Lane3(m.rows[3]);
        blended = weightSum != 0.0f;
        if (blended) {
            const __m128 p = _mm_add_ps(TransformDirection(m, position), m.rows[3]);
            // Dividing by the sum removes what the approximate scaling in FillBlend leaves: a sum
            // of 0.999 would otherwise pull the vertex towards the origin.
            _mm_store_ps(vertex, _mm_div_ps(p, _mm_set1_ps(weightSum)));
            _mm_storeu_ps(vertex + 3, TransformDirection(m, normal));
        }
    }
    if (!blended) {
        _mm_store_ps(vertex, position);
        _mm_storeu_ps(vertex + 3, normal);
    }
    std::memcpy(vertex + 6, record.texCoord0, sizeof(record.texCoord0));
    std::memcpy(out, vertex, kSkinnedVertexBytes);
    // Copies both extra pairs as one 16-byte block, since they are neighbours in the record. The
    // output stride must then be at least 48.
    if (longRecord)
        std::memcpy(out + kSkinnedVertexBytes, record.texCoord1,
                    sizeof(record.texCoord1) + sizeof(record.texCoord2));
    return blended;
}

template <bool WithTangents> void SkinAll(const SkinningKernelInput& input)
{
    const SkinMeshData& skin = *input.skin;
    const bool longRecord = skin.recordSize == kLongSkinRecordSize;
    const uint8_t* records = skin.records.data();
    uint8_t* out = input.vertices;
    // Steps by recordSize rather than sizeof(SkinRecord), as short records are only 64 bytes
    // apart.
    for (uint32_t v = 0; v < input.vertexCount; ++v, records += skin.recordSize, out += input.stride) {
        const SkinRecord& record = *reinterpret_cast<const SkinRecord*>(records);
        // Holds usable rows only if SkinVertex returns true, hence the `blended` tests below.
        BlendedMatrix m;
        const bool blended = SkinVertex(record, input.palette, longRecord, out, m);
        if constexpr (WithTangents) {
            const float* source = skin.tangents.data() + size_t{v} * kTangentFloats;
            float* target = input.tangents + size_t{v} * kTangentFloats;
            const __m128 tangent = _mm_load_ps(source);
            const __m128 binormal = _mm_load_ps(source + 4);
            _mm_storeu_ps(target, blended ? KeepW(TransformDirection(m, tangent), tangent) : tangent);
            _mm_storeu_ps(target + 4, blended ? KeepW(TransformDirection(m, binormal), binormal) : binormal);
        }
    }
}

} // namespace

void SkinVertices(const SkinningKernelInput& input)
{
    SkinAll<false>(input);
}

// Needs skin.tangents filled for every vertex counted in the input, and a target of eight floats a
// vertex.
void SkinVerticesAndTangents(const SkinningKernelInput& input)
{
    SkinAll<true>(input);
}
