/*
 * Supplies the GLSL declarations of the values passed from vertex to pixel stage, as one of four
 * string literals chosen by stage and by colour shading.
 */
#include "Platform/GL/GLInterface.h"

namespace Platform::GLInterface {

// The numbers in the text repeat the kOut constants of the header, so both must change together.
// The array starts at 2 and takes eight locations, 2 to 9, which puts fog at 10.
const char* VaryingDeclarations(bool vertexStage, bool flatColors)
{
    // The texture coordinates are one array so that stage code can index them.
    if (vertexStage)
        return flatColors ? "layout(location = 0) flat out vec4 vColor0;\n"
                            "layout(location = 1) flat out vec4 vColor1;\n"
                            "layout(location = 2) out vec4 vTexcoord[8];\n"
                            "layout(location = 10) out float vFog;\n"
                          : "layout(location = 0) out vec4 vColor0;\n"
                            "layout(location = 1) out vec4 vColor1;\n"
                            "layout(location = 2) out vec4 vTexcoord[8];\n"
                            "layout(location = 10) out float vFog;\n";
    // Names, types and locations mirror the outputs above. Only the colours turn flat; coordinates
    // and fog are still interpolated.
    return flatColors ? "layout(location = 0) flat in vec4 vColor0;\n"
                        "layout(location = 1) flat in vec4 vColor1;\n"
                        "layout(location = 2) in vec4 vTexcoord[8];\n"
                        "layout(location = 10) in float vFog;\n"
                      : "layout(location = 0) in vec4 vColor0;\n"
                        "layout(location = 1) in vec4 vColor1;\n"
                        "layout(location = 2) in vec4 vTexcoord[8];\n"
                        "layout(location = 10) in float vFog;\n";
}

} // namespace Platform::GLInterface
