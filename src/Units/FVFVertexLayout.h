// Where the parts of a vertex lie in a buffer of a flexible vertex format: the offsets of
// position, normal, colours and every texture-coordinate set, and the stride.
#pragma once

#include <array>
#include <cstdint>

struct FVFVertexLayout {
    static constexpr uint32_t kMaxTextureSets = 8;

    FVFVertexLayout(const uint8_t* data, uint32_t fvf);

    const uint8_t* Position(uint32_t vertex) const { return data + vertex * stride; }
    const uint8_t* Normal(uint32_t vertex) const { return data + vertex * stride + normalOffset; }
    const uint8_t* TextureSet(uint32_t vertex, uint32_t set) const
    {
        return data + vertex * stride + textureSetOffsets[set];
    }

    const uint8_t* data;
    uint32_t fvf;
    uint32_t stride;
    bool hasPosition;
    bool hasNormal;
    uint32_t normalOffset;
    bool hasDiffuse;
    uint32_t diffuseOffset;
    bool hasSpecular;
    uint32_t specularOffset;
    uint32_t textureSetCount;
    std::array<uint32_t, kMaxTextureSets> textureSetFloats{};
    std::array<uint32_t, kMaxTextureSets> textureSetOffsets{};
};
