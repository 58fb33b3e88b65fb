/*
 * Turns an FVF code or a vertex declaration into a list of elements, each with its stream, offset,
 * type and GL attribute location. For the fixed-function stage, locations come from the usage of
 * each element; for a vertex shader they are the numbers of the input registers that read them.
 * Each path ends in Add, which keeps the element list, the location mask and the supported flag in
 * step. An FVF code under a shader is first laid out for fixed function, then translated back to
 * usages and matched to registers.
 */
#include "Platform/GL/GLVertexInput.h"

#include "Platform/D3D9/D3D9Fvf.h"
#include "Platform/GL/GLInterface.h"

#include <algorithm>

namespace Platform {

namespace {

// Appends one element. `location` must be below 16, as it becomes a bit of the 16-bit
// locationMask.
void Add(VertexInputLayout& layout, BYTE stream, UINT offset, BYTE type, unsigned location)
{
    // The first element at a location wins; later duplicates are dropped, as is whatever would
    // overflow the 16 slots.
    if (layout.count == layout.elements.size() || layout.Has(location))
        return;
    layout.elements[layout.count++] = {stream, static_cast<WORD>(offset), type, static_cast<BYTE>(location)};
    layout.locationMask = static_cast<WORD>(layout.locationMask | (1u << location));
    if (location >= GLInterface::kTexcoord0 &&
        location < GLInterface::kTexcoord0 + GLInterface::kTexcoordCount)
        layout.texcoordSize[location - GLInterface::kTexcoord0] = DeclTypeComponents(type);
    // The element stays in the list, but one unreadable type marks the whole layout unsupported.
    if (AttributeFormat(type).size == 0)
        layout.supported = false;
}

// Relies on FLOAT1 to FLOAT4 being consecutive, so `components` must be 1 to 4: 3 gives FLOAT1 +
// 2, which is FLOAT3.
BYTE FloatType(UINT components)
{
    return static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + components - 1);
}

// Components of texture coordinate set `index` of an FVF code.
UINT FvfTexcoordComponents(DWORD fvf, UINT index)
{
    // Each set has two bits, starting at bit 16: set 1 is read from bits 18 and 19. Two components
    // are encoded as 0, so a code that says nothing about a set lands in the default.
    switch ((fvf >> (16 + index * 2)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
        return 1;
    case D3DFVF_TEXTUREFORMAT3:
        return 3;
    case D3DFVF_TEXTUREFORMAT4:
        return 4;
    default:
        return 2;
    }
}

// Answers -1 for a usage or index that has no fixed-function attribute; the caller then leaves the
// element out.
int LocationOfUsage(BYTE usage, BYTE index)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return index == 0 ? static_cast<int>(GLInterface::kPosition) : -1;
    case D3DDECLUSAGE_NORMAL:
        return index == 0 ? static_cast<int>(GLInterface::kNormal) : -1;
    case D3DDECLUSAGE_PSIZE:
        return index == 0 ? static_cast<int>(GLInterface::kPointSize) : -1;
    case D3DDECLUSAGE_COLOR:
        return index < 2 ? static_cast<int>(GLInterface::kColor0 + index) : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return index < GLInterface::kTexcoordCount ? static_cast<int>(GLInterface::kTexcoord0 + index) : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return index == 0 ? static_cast<int>(GLInterface::kBlendWeight) : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return index == 0 ? static_cast<int>(GLInterface::kBlendIndices) : -1;
    case D3DDECLUSAGE_FOG:
        return index == 0 ? static_cast<int>(GLInterface::kFog) : -1;
    default:
        return -1; // tangents, binormals...: only shaders read them
    }
}

} // namespace

// The default covers the four-component types, D3DCOLOR and UBYTE4 among them.
BYTE DeclTypeComponents(BYTE declType)
{
    switch (declType) {
    case D3DDECLTYPE_FLOAT1:
        return 1;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2:
        return 2;
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
        return 3;
    default:
        return 4;
    }
}

// Normalized types reach the shader as 0..1 or -1..1; the others keep their numeric value, so a
// SHORT2 of 300 is read as 300.0.
GLAttributeFormat AttributeFormat(BYTE declType)
{
    switch (declType) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
        return {static_cast<GLint>(declType - D3DDECLTYPE_FLOAT1 + 1), GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_D3DCOLOR:
        // GL_BGRA in place of a size makes GL swap red and blue while fetching, since D3DCOLOR
        // lies in memory as blue, green, red, alpha. GL accepts it only with normalized data,
        // hence GL_TRUE.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2:
        return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4:
        return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT2N:
        return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N:
        return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    default:
        return {}; // UDEC3 and DEC3N have no GL form with a w of 1
    }
}

// An FVF vertex is one packed struct in stream 0 with its parts in a fixed order, so `offset` just
// accumulates and the order of the tests below must not change. For XYZ, NORMAL, DIFFUSE and one
// two-component texture set the offsets are 0, 12, 24 and 28, and the vertex ends at 36.
VertexInputLayout LayoutFromFvf(DWORD fvf)
{
    VertexInputLayout layout;
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Both forms hold four floats, but only XYZRHW is already in screen space and sets
    // pretransformed.
    if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        Add(layout, 0, offset, D3DDECLTYPE_FLOAT4, GLInterface::kPosition);
        layout.pretransformed = position == D3DFVF_XYZRHW;
        offset += 16;
    } else if (position != 0) {
        Add(layout, 0, offset, D3DDECLTYPE_FLOAT3, GLInterface::kPosition);
        offset += 12;
        // XYZB1..XYZB5: blend weights (the last may be indices) follow; fixed-function
        // vertex blending is not done, so they are skipped.
        if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5)
            offset += (position - D3DFVF_XYZ) / 2 * 4;
    }
    if (fvf & D3DFVF_NORMAL) {
        Add(layout, 0, offset, D3DDECLTYPE_FLOAT3, GLInterface::kNormal);
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        Add(layout, 0, offset, D3DDECLTYPE_FLOAT1, GLInterface::kPointSize);
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        Add(layout, 0, offset, D3DDECLTYPE_D3DCOLOR, GLInterface::kColor0);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        Add(layout, 0, offset, D3DDECLTYPE_D3DCOLOR, GLInterface::kColor1);
        offset += 4;
    }
    // The count field has four bits and could say up to 15; the clamp keeps to the eight sets that
    // texcoordSize has room for.
    const UINT texcoords = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    for (UINT index = 0; index < texcoords; ++index) {
        const UINT components = FvfTexcoordComponents(fvf, index);
        // The offset must advance by the set's own size, since sets of one to four floats can be
        // mixed in one vertex.
        Add(layout, 0, offset, FloatType(components), GLInterface::kTexcoord0 + index);
        offset += components * 4;
    }
    return layout;
}

VertexInputLayout LayoutFromDeclaration(const VertexDeclaration& declaration)
{
    VertexInputLayout layout;
    for (const D3DVERTEXELEMENT9& element : declaration.Elements()) {
        // Stream 0xFF is the end marker of a declaration, not an element.
        if (element.Stream == 0xFF)
            break;
        const int location = LocationOfUsage(element.Usage, element.UsageIndex);
        // Skipped before Add, so an element without a fixed-function use cannot make the layout
        // unsupported through its type.
        if (location < 0)
            continue;
        if (element.Usage == D3DDECLUSAGE_POSITIONT)
            layout.pretransformed = true;
        Add(layout, static_cast<BYTE>(element.Stream), element.Offset, element.Type,
            static_cast<unsigned>(location));
    }
    return layout;
}

} // namespace Platform

namespace Platform {

namespace {

// The usage an FVF element of a fixed-function location has.
bool UsageOfLocation(unsigned location, BYTE& usage, BYTE& index)
{
    // The reverse of LocationOfUsage for the locations LayoutFromFvf hands out. Index 0 holds for
    // all but texture coordinates and the second color.
    index = 0;
    if (location >= GLInterface::kTexcoord0 &&
        location < GLInterface::kTexcoord0 + GLInterface::kTexcoordCount) {
        usage = D3DDECLUSAGE_TEXCOORD;
        index = static_cast<BYTE>(location - GLInterface::kTexcoord0);
        return true;
    }
    switch (location) {
    case GLInterface::kPosition:
        usage = D3DDECLUSAGE_POSITION;
        return true;
    case GLInterface::kNormal:
        usage = D3DDECLUSAGE_NORMAL;
        return true;
    case GLInterface::kPointSize:
        usage = D3DDECLUSAGE_PSIZE;
        return true;
    case GLInterface::kColor0:
    case GLInterface::kColor1:
        usage = D3DDECLUSAGE_COLOR;
        index = static_cast<BYTE>(location - GLInterface::kColor0);
        return true;
    case GLInterface::kBlendWeight:
        usage = D3DDECLUSAGE_BLENDWEIGHT;
        return true;
    case GLInterface::kBlendIndices:
        usage = D3DDECLUSAGE_BLENDINDICES;
        return true;
    default:
        return false;
    }
}

// Finds the first declared register with this usage and index, or -1 when the shader does not read
// it.
int InputRegister(const std::array<ShaderInputSemantic, 16>& inputs, BYTE usage, BYTE index)
{
    // POSITIONT is read by a shader's position input.
    if (usage == D3DDECLUSAGE_POSITIONT)
        usage = D3DDECLUSAGE_POSITION;
    for (int r = 0; r < 16; ++r)
        if (inputs[r].declared && inputs[r].usage == usage && inputs[r].index == index)
            return r;
    return -1;
}

} // namespace

// Here an element's location is the shader's register number, not a GLInterface constant. With a
// declaration, elements that no register reads are left out before Add, so their types do not
// affect `supported`.
VertexInputLayout LayoutForShaderInputs(const VertexDeclaration* declaration, DWORD fvf,
                                        const std::array<ShaderInputSemantic, 16>& inputs)
{
    VertexInputLayout layout;
    if (declaration != nullptr) {
        for (const D3DVERTEXELEMENT9& element : declaration->Elements()) {
            if (element.Stream == 0xFF)
                break;
            const int r = InputRegister(inputs, element.Usage, element.UsageIndex);
            if (r >= 0)
                Add(layout, static_cast<BYTE>(element.Stream), element.Offset, element.Type,
                    static_cast<unsigned>(r));
        }
        return layout;
    }
    // An FVF code carries no usages, so its fixed-function locations are mapped back to usage and
    // index before the registers are searched. The second diffuse-like color, kColor1, becomes
    // COLOR with index 1.
    const VertexInputLayout fixed = LayoutFromFvf(fvf);
    layout.supported = fixed.supported;
    for (UINT i = 0; i < fixed.count; ++i) {
        const VertexInputElement& element = fixed.elements[i];
        BYTE usage = 0, index = 0;
        if (!UsageOfLocation(element.location, usage, index))
            continue;
        const int r = InputRegister(inputs, usage, index);
        if (r >= 0)
            Add(layout, element.stream, element.offset, element.type, static_cast<unsigned>(r));
    }
    return layout;
}

} // namespace Platform
