// Three words that identify the geometry a surface cache file was made from, so that a
// cache made for other geometry is not taken for the current object.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>

class GeomObject;

class SurfaceHash {
public:
    static constexpr uint32_t kSeedA = 0xAAAAAAAA;
    static constexpr uint32_t kSeedB = 0xBBBBBBBB;
    static constexpr uint32_t kSeedC = 0xCCCCCCCC;

    SurfaceHash() = default;
    SurfaceHash(uint32_t a, uint32_t b, uint32_t c) : A(a), B(b), C(c) {}

    // The hash of an object: the seeds XOR the bit patterns of every vertex position of
    // its only mesh. A null object, one without meshes or with a null first mesh keeps
    // the seeds; an object with two or more meshes gives three zero words, as the cache
    // files of such objects were written.
    static SurfaceHash OfObject(const GeomObject* object);

    void Set(uint32_t a, uint32_t b, uint32_t c);
    // The bit patterns of x, y and z into A, B and C.
    void Xor(const D3DXVECTOR3& position);
    void Xor(const SurfaceHash& other);
    bool operator==(const SurfaceHash& other) const = default;

    uint32_t A = kSeedA;
    uint32_t B = kSeedB;
    uint32_t C = kSeedC;
};
