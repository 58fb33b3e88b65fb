// How each Direct3D 9 pixel format lives in OpenGL: one table.
//
// Formats GL stores natively keep their bytes (swizzles supply missing or moved
// channels: L8 reads as RRR1, A8 as 000R); DXT is S3TC; the remaining formats the
// layer can read pixel by pixel are converted to RGBA floats.
#pragma once

#include "Platform/D3D9/D3D9Formats.h"
#include "Platform/GL/GLApi.h"

#include <array>

namespace Platform {

struct GLFormat {
    GLenum internalFormat = 0; // 0: the format has no GL form
    GLenum srgbFormat = 0;     // the internal format of an sRGB view of it; 0: none
    GLenum format = 0;         // of the client data (upload and read-back)
    GLenum type = 0;
    std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool converted = false; // uploaded as RGBA floats through the layer's pixel conversion
    bool depth = false;

    bool Known() const { return internalFormat != 0; }
};

GLFormat GetGLFormat(D3DFORMAT format);

} // namespace Platform
