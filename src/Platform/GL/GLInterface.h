// The one interface between vertex input, vertex stage and pixel stage, keyed by
// semantic. Generated fixed-function programs and translated shaders both use
// these locations, so any vertex stage meets any pixel stage.
#pragma once

namespace Platform::GLInterface {

// Vertex attribute locations.
inline constexpr unsigned kPosition = 0; // POSITION, or POSITIONT for pre-transformed vertices
inline constexpr unsigned kNormal = 1;
inline constexpr unsigned kPointSize = 2;
inline constexpr unsigned kColor0 = 3;
inline constexpr unsigned kColor1 = 4;
inline constexpr unsigned kTexcoord0 = 5; // TEXCOORD0-7 at 5-12
inline constexpr unsigned kBlendWeight = 13;
inline constexpr unsigned kBlendIndices = 14;
inline constexpr unsigned kFog = 15;
inline constexpr unsigned kAttributeCount = 16;
inline constexpr unsigned kTexcoordCount = 8;

// Locations of the vertex stage's outputs, which are the pixel stage's inputs. As
// with the device, TEXCOORDn of the fixed-function vertex stage is the coordinate of
// texture stage n (its TEXCOORDINDEX set, generated or transformed); FOG is the fog
// factor; PSIZE is gl_PointSize and POSITION gl_Position.
inline constexpr unsigned kOutColor0 = 0;
inline constexpr unsigned kOutColor1 = 1;
inline constexpr unsigned kOutTexcoord0 = 2; // TEXCOORD0-7 at 2-9
inline constexpr unsigned kOutFog = 10;

// Declarations of those outputs in GLSL, for a stage reading (`in`) or writing
// (`out`) them; `flat` for flat shading of the colours.
const char* VaryingDeclarations(bool vertexStage, bool flatColors);

} // namespace Platform::GLInterface
