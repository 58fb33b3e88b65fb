/*
 * Computes vertex sizes in bytes, either for a whole FVF code by adding up the parts its bits
 * select, or for a single declaration element by its type.
 */
#include "Platform/D3D9/D3D9Fvf.h"

// Position, optional parts and texture coordinates add up independently: XYZ, a normal and one
// default texture set give 12 + 12 + 8 = 32. A code without a position contributes 0 for it.
UINT D3DXGetFVFVertexSize(DWORD FVF)
{
    UINT size = 0;
    switch (FVF & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        size = 12;
        break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
        size = 16;
        break;
    // For XYZB3, code 10, this gives (10 - 6 + 2) / 2 = 3 weights and 12 + 12 = 24 bytes.
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // XYZB1 is 6, each further weight adds 2 to the code and 4 bytes.
        size = 12 + ((FVF & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1 + 2) / 2 * 4;
        break;
    default:
        break;
    }
    if (FVF & D3DFVF_NORMAL)
        size += 12;
    if (FVF & D3DFVF_PSIZE)
        size += 4;
    if (FVF & D3DFVF_DIFFUSE)
        size += 4;
    if (FVF & D3DFVF_SPECULAR)
        size += 4;
    const DWORD texCount = (FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but there are size bits for eight sets only; the cap
    // keeps the shift at 30 or below.
    for (DWORD i = 0; i < texCount && i < D3DDP_MAXTEXCOORD; ++i) {
        // Each set has two bits from bit 16 up. The codes are not in size order: 0 means two
        // floats, so a set without size bits takes 8 bytes, and 3 means one float.
        switch ((FVF >> (i * 2 + 16)) & 3) {
        case D3DFVF_TEXTUREFORMAT1:
            size += 4;
            break;
        case D3DFVF_TEXTUREFORMAT2:
            size += 8;
            break;
        case D3DFVF_TEXTUREFORMAT3:
            size += 12;
            break;
        case D3DFVF_TEXTUREFORMAT4:
            size += 16;
            break;
        }
    }
    return size;
}

namespace Platform {

// Sizes depend on storage, not on component count: FLOAT1 and UBYTE4 both take 4 bytes.
// Unrecognised types give 0, like the unused one.
UINT DeclTypeSize(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

} // namespace Platform
