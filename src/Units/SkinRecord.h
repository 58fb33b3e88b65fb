// What the processor skinning keeps of one vertex: its bind pose in world space, its
// blend weights and bones, and its texture coordinates, laid out so that every four-float
// field is one aligned SSE load.
#pragma once

#include "Engine/Scene/Object.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct alignas(16) SkinRecord {
    static constexpr uint8_t kNoBone = 255;
    static constexpr uint32_t kBoneSlots = 4;

    float position[4]; // x, y, z, 1
    float normal[4];   // x, y, z, 0
    float weights[4];
    float texCoord0[2];
    // How many bones the vertex follows; their indices lead `bones`, their weights `weights`.
    int32_t count;
    uint8_t bones[kBoneSlots];
    // Only in records of meshes with two or more texture sets.
    float texCoord1[2];
    float texCoord2[2];
};

// The short record stops before the second texture pair.
inline constexpr uint32_t kShortSkinRecordSize = 64;
inline constexpr uint32_t kLongSkinRecordSize = 80;
static_assert(sizeof(SkinRecord) == kLongSkinRecordSize);
static_assert(offsetof(SkinRecord, texCoord1) == kShortSkinRecordSize);

// A tangent stream record: tangent (x, y, z, 1) and binormal (x, y, z, extra).
inline constexpr uint32_t kTangentFloats = 8;

using AlignedBytes = std::vector<uint8_t, AlignedAllocator<uint8_t>>;
using AlignedFloats = std::vector<float, AlignedAllocator<float>>;

// The skin of one mesh, by the mesh's index in its object.
struct SkinMeshData {
    uint32_t meshIndex = 0;
    // `recordSize` bytes a vertex, zero-filled when made.
    AlignedBytes records;
    // kTangentFloats a vertex; empty when the mesh has no tangent stream.
    AlignedFloats tangents;
    uint32_t recordSize = kShortSkinRecordSize;

    uint32_t GetRecordCount() const { return static_cast<uint32_t>(records.size() / recordSize); }
    SkinRecord& Record(uint32_t vertex)
    {
        return *reinterpret_cast<SkinRecord*>(&records[vertex * recordSize]);
    }
    const SkinRecord& Record(uint32_t vertex) const
    {
        return *reinterpret_cast<const SkinRecord*>(&records[vertex * recordSize]);
    }
};

// The vertices written by the kernels: position and normal, then the first texture pair,
// and with long records the second and third pairs.
inline constexpr uint32_t kSkinnedVertexBytes = 32;
inline constexpr uint32_t kSkinnedVertexBytesWithExtraSets = 48;

struct SkinningKernelInput {
    const SkinMeshData* skin;
    const D3DXMATRIXA16* palette;
    uint32_t vertexCount;
    uint8_t* vertices;
    uint32_t stride;
    // Null for kernel A.
    float* tangents;
};

// Kernel A: positions, normals and texture pairs.
void SkinVertices(const SkinningKernelInput& input);
// Kernel B: kernel A and the tangent stream.
void SkinVerticesAndTangents(const SkinningKernelInput& input);
