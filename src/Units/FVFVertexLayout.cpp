/*
 * Finds where each part of a packed vertex begins by adding up the sizes of the parts the format
 * flags name. Each offset builds on the one before it, and the vertex data itself is not read.
 */
#include "Units/FVFVertexLayout.h"

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Fvf.h"

#include <algorithm>

namespace {

constexpr uint32_t kFloatBytes = 4;
constexpr uint32_t kVectorBytes = 3 * kFloatBytes;
constexpr uint32_t kColourBytes = 4;
constexpr uint32_t kTextureCountShift = 8;
constexpr uint32_t kTextureCountMask = 0xF;
constexpr uint32_t kTextureFormatShift = 16;
constexpr uint32_t kOneFloatFormat = 3;

// The two format bits of a set: 3 is one float, 0, 1 and 2 are two, three and four.
uint32_t FloatsOfSet(uint32_t fvf, uint32_t set)
{
    const uint32_t bits = (fvf >> (kTextureFormatShift + 2 * set)) & 3;
    return bits == kOneFloatFormat ? 1 : bits + 2;
}

} // namespace

// The initialisers read members set before them, so they rely on the declaration order in the
// header. An absent part adds no bytes, and the set count is capped because the mask admits 15
// while the arrays hold eight.
FVFVertexLayout::FVFVertexLayout(const uint8_t* vertices, uint32_t format)
    : data(vertices), fvf(format), stride(D3DXGetFVFVertexSize(format)),
      hasPosition((format & D3DFVF_XYZ) != 0), hasNormal((format & D3DFVF_NORMAL) != 0),
      normalOffset(hasPosition ? kVectorBytes : 0), hasDiffuse((format & D3DFVF_DIFFUSE) != 0),
      diffuseOffset(hasNormal ? normalOffset + kVectorBytes : normalOffset),
      hasSpecular((format & D3DFVF_SPECULAR) != 0),
      specularOffset(hasDiffuse ? diffuseOffset + kColourBytes : diffuseOffset),
      textureSetCount(std::min((format >> kTextureCountShift) & kTextureCountMask, kMaxTextureSets))
{
    // With position, normal, diffuse and no specular, the first set starts at 12 + 12 + 4 = 28.
    uint32_t offset = hasSpecular ? specularOffset + kColourBytes : specularOffset;
    for (uint32_t set = 0; set < textureSetCount; ++set) {
        textureSetFloats[set] = FloatsOfSet(format, set);
        textureSetOffsets[set] = offset;
        offset += kFloatBytes * textureSetFloats[set];
    }
}
