// Vertex input: the elements of an FVF code or a declaration, by semantic, and
// their GL attribute formats.
#pragma once

#include "Platform/D3D9/D3D9Shader.h"
#include "Platform/GL/GLApi.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <array>

namespace Platform {

struct VertexInputElement {
    BYTE stream = 0;
    WORD offset = 0;
    BYTE type = D3DDECLTYPE_UNUSED;
    BYTE location = 0; // GLInterface attribute location
};

struct VertexInputLayout {
    std::array<VertexInputElement, 16> elements{};
    UINT count = 0;
    bool pretransformed = false; // POSITIONT / D3DFVF_XYZRHW
    bool supported = true;       // false: an element type GL cannot read as the device does
    WORD locationMask = 0;
    std::array<BYTE, 8> texcoordSize{}; // components of TEXCOORDn; 0 when absent

    bool Has(unsigned location) const { return (locationMask & (1u << location)) != 0; }
};

VertexInputLayout LayoutFromFvf(DWORD fvf);
VertexInputLayout LayoutFromDeclaration(const VertexDeclaration& declaration);
// The input of a vertex shader: each element whose usage and index a declared input
// register reads goes to that register's location. `declaration` may be null: then the
// FVF code's elements are matched.
VertexInputLayout LayoutForShaderInputs(const VertexDeclaration* declaration, DWORD fvf,
                                        const std::array<ShaderInputSemantic, 16>& inputs);

struct GLAttributeFormat {
    GLint size = 0; // 0: not expressible; GL_BGRA for D3DCOLOR
    GLenum type = GL_FLOAT;
    GLboolean normalized = GL_FALSE;
};
GLAttributeFormat AttributeFormat(BYTE declType);
// Components the element type supplies.
BYTE DeclTypeComponents(BYTE declType);

} // namespace Platform
