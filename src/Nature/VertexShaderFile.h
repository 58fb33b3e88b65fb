// An assembly vertex shader (".vsh" text) read through the main storage, assembled and
// created on the device of the device manager. The renderers that draw with such
// shaders each log their failures in words of their own.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

// printf formats of the caller. openFailed and createFailed receive the file name;
// assembleFailed the file name and the assembler's text. A format may leave them out.
struct VertexShaderFileMessages {
    const char* openFailed;
    const char* assembleFailed;
    const char* createFailed;
};

// Null without a message on a device below vertex shader 1.1; null with the matching
// message when the file is missing, does not assemble or the device refuses the shader.
ComReference<IDirect3DVertexShader9> LoadVertexShaderFile(const char* fileName,
                                                          const VertexShaderFileMessages& messages);
