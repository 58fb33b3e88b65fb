/*
 * Turns Direct3D 9 fixed-function state into GLSL source for a vertex and a pixel stage. State and
 * vertex layout are first reduced to a FixedFunctionKey, and the two source builders read nothing
 * but that key, so equal keys give equal text while matrices, colours and light values stay
 * uniforms. DrawsStageOperations has to approve a key before its pixel source is used. When both
 * stages are generated they must come from the same key, since they share varyings and agree on
 * which stages are active: the list ends at the first colorOp of 0.
 */
#include "Platform/GL/GLFixedFunction.h"

#include "Platform/GL/GLInterface.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <string>

namespace Platform {

namespace {

uint8_t Byte(DWORD value)
{
    return static_cast<uint8_t>(value);
}

// The eye-depth fog of a perspective projection: a w-friendly matrix (_34 non-zero).
bool EyeDepthFog(const D3D9DeviceState& state)
{
    // With row vectors, _34 is the share of view z that goes into clip w. A perspective matrix
    // with _34 = 1 and _44 = 0 makes w the eye depth itself, which the pixel stage can recover; an
    // orthographic one leaves w constant.
    return state.transforms[D3DTS_PROJECTION]._34 != 0.0f;
}

// Expects a zeroed key: the stages it does not reach must keep colorOp 0, the end mark for the
// loops that write the shaders.
void MakeStageKeys(const D3D9DeviceState& state, const std::array<StageTexture, 8>& textures,
                   FixedFunctionKey& key)
{
    for (UINT index = 0; index < 8; ++index) {
        const auto& stage = state.stageStates[index];
        FixedFunctionKey::Stage& out = key.stages[index];
        const DWORD colorOp = stage[D3DTSS_COLOROP];
        // If stage 2 is disabled, stages 2 to 7 stay zero even when stage 3 has an operation set,
        // so leftover state there does not change the key.
        if (colorOp == D3DTOP_DISABLE || colorOp > D3DTOP_LERP)
            break; // this stage and all after it are off
        out.colorOp = Byte(colorOp);
        out.colorArg0 = Byte(stage[D3DTSS_COLORARG0]);
        out.colorArg1 = Byte(stage[D3DTSS_COLORARG1]);
        out.colorArg2 = Byte(stage[D3DTSS_COLORARG2]);
        out.alphaOp = Byte(stage[D3DTSS_ALPHAOP]);
        out.alphaArg0 = Byte(stage[D3DTSS_ALPHAARG0]);
        out.alphaArg1 = Byte(stage[D3DTSS_ALPHAARG1]);
        out.alphaArg2 = Byte(stage[D3DTSS_ALPHAARG2]);
        out.resultTemp = (stage[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        out.texture = static_cast<uint8_t>(textures[index]);
        out.texcoordIndex = Byte(stage[D3DTSS_TEXCOORDINDEX] & 7);
        // Keeps the upper half of the value, where the D3DTSS_TCI modes live; AppendStageTexcoord
        // shifts it back to compare with them.
        out.texcoordGen = Byte(stage[D3DTSS_TEXCOORDINDEX] >> 16);
        const DWORD transform = stage[D3DTSS_TEXTURETRANSFORMFLAGS];
        // D3DTTFF_PROJECTED lies above the low byte, so it is tested apart from the component
        // count.
        out.transformCount = Byte(transform & 7);
        out.projected = (transform & D3DTTFF_PROJECTED) != 0;
    }
}

} // namespace

// Fields of a feature that is off stay at the zero written first, so states that differ only in
// unused settings share one program.
void MakeFixedFunctionKey(const D3D9DeviceState& state, const VertexInputLayout& layout,
                          const std::array<StageTexture, 8>& textures, D3DPRIMITIVETYPE primitive,
                          FixedFunctionKey& key)
{
    std::memset(&key, 0, sizeof key);
    const auto& rs = state.renderStates;
    key.pretransformed = layout.pretransformed;
    key.hasNormal = layout.Has(GLInterface::kNormal);
    key.hasColor0 = layout.Has(GLInterface::kColor0);
    key.hasColor1 = layout.Has(GLInterface::kColor1);
    key.hasPointSize = layout.Has(GLInterface::kPointSize);
    key.texcoordSize = layout.texcoordSize;
    // Pretransformed vertices have no camera-space position or normal to light.
    key.lighting = !layout.pretransformed && rs[D3DRS_LIGHTING] != FALSE;
    if (key.lighting) {
        key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
        key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
        key.colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
        key.diffuseSource = Byte(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
        key.ambientSource = Byte(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        key.specularSource = Byte(rs[D3DRS_SPECULARMATERIALSOURCE]);
        key.emissiveSource = Byte(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
        // Enabled lights are packed together: with lights 0 and 3 on, they become entries 0 and 1,
        // and the light uniforms have to be filled in that same order. Lights beyond the array's
        // size are dropped. The types start at 1, so a 0 marks the end for AppendLighting.
        UINT count = 0;
        for (const auto& light : state.lights)
            if (light.defined && light.enabled && count < key.lightTypes.size())
                key.lightTypes[count++] = Byte(light.light.Type);
    }
    key.specularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
    key.fogEnable = rs[D3DRS_FOGENABLE] != FALSE;
    if (key.fogEnable) {
        key.tableFogMode = Byte(rs[D3DRS_FOGTABLEMODE]);
        // Without a camera-space depth there is no vertex fog to compute, and the factor falls
        // back to the specular alpha.
        key.vertexFogMode = layout.pretransformed ? 0 : Byte(rs[D3DRS_FOGVERTEXMODE]);
        key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != FALSE;
        key.eyeDepthFog = EyeDepthFog(state);
    }
    // The planes are tested against the world position, which pretransformed vertices lack.
    key.clipPlanes = layout.pretransformed ? 0 : Byte(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    key.pointSprite = rs[D3DRS_POINTSPRITEENABLE] != FALSE && primitive == D3DPT_POINTLIST;
    key.pointScale = rs[D3DRS_POINTSCALEENABLE] != FALSE && !layout.pretransformed;
    key.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    key.alphaFunc = rs[D3DRS_ALPHATESTENABLE] ? Byte(rs[D3DRS_ALPHAFUNC]) : Byte(D3DCMP_ALWAYS);
    MakeStageKeys(state, textures, key);
}

// Rejects premodulation in the colour or alpha operation of an active stage. OperationSource has
// no formula for it and returns the current value, so a caller that ignored this answer would draw
// without it.
bool DrawsStageOperations(const FixedFunctionKey& key)
{
    for (const FixedFunctionKey::Stage& stage : key.stages) {
        if (stage.colorOp == 0)
            break;
        if (stage.colorOp == D3DTOP_PREMODULATE || stage.alphaOp == D3DTOP_PREMODULATE)
            return false;
    }
    return true;
}

// --- vertex stage ------------------------------------------------------------------------

namespace {

// The header is the same for each key; uniforms that main does not read are simply inactive.
// aTexcoord takes one location per element, 5 to 12, so a new attribute must not use those.
const char* kVertexHeader = R"(#version 450 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPointSize;
layout(location = 3) in vec4 aColor0;
layout(location = 4) in vec4 aColor1;
layout(location = 5) in vec4 aTexcoord[8];
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uNormalMatrix;
uniform vec4 uViewport;   // x, y, width, height of the viewport in pixels
uniform vec2 uDepthRange; // MinZ, MaxZ
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec4 uAmbient;
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightPosition[8];    // camera space
uniform vec4 uLightDirection[8];   // camera space, unit length, the way the light shines
uniform vec4 uLightAttenuation[8]; // attenuation 0, 1, 2, range
uniform vec4 uLightSpot[8];        // cos(theta / 2), cos(phi / 2), falloff
uniform mat4 uTextureMatrix[8];
uniform vec4 uFog;        // start, end, density
uniform vec4 uClipPlane[6];
uniform vec4 uPoint;      // size, minimum, maximum
uniform vec4 uPointScale; // A, B, C
)";

// The mode numbers are those of D3DFOGMODE: 1 exponential, 2 exponential squared, 3 linear. The
// result is the share of the object's colour that remains: with density 0.5 at distance 4, mode 1
// gives exp(-2), about 0.14, and mode 2 gives exp(-4), about 0.02. An unknown mode returns 1.0, no
// fog.
std::string FogFactorFunction(bool perVertex)
{
    return R"(float FogFactor(int mode, float d)
{
    if (mode == 3)
        return )" +
           LinearFogFactor("d", perVertex) +
           R"(;
    if (mode == 1)
        return exp(-uFog.z * d);
    if (mode == 2)
        return exp(-(uFog.z * d) * (uFog.z * d));
    return 1.0;
}
)";
}

// A vertex colour is used only if the vertex has it; D3DMCS_COLOR2 without a second colour falls
// back to the material's uniform.
std::string MaterialSource(uint8_t source, const char* material, const FixedFunctionKey& key)
{
    if (key.colorVertex && source == D3DMCS_COLOR1 && key.hasColor0)
        return "aColor0";
    if (key.colorVertex && source == D3DMCS_COLOR2 && key.hasColor1)
        return "aColor1";
    return material;
}

// Writes code that relies on viewPos, normal, color0 and color1 being declared already, and
// overwrites the two colours at the end. FixedFunctionVertexSource therefore calls it after the
// position and colour code.
void AppendLighting(const FixedFunctionKey& key, std::string& s)
{
    s += "    vec4 md = " + MaterialSource(key.diffuseSource, "uMaterialDiffuse", key) + ";\n";
    s += "    vec4 ma = " + MaterialSource(key.ambientSource, "uMaterialAmbient", key) + ";\n";
    s += "    vec4 ms = " + MaterialSource(key.specularSource, "uMaterialSpecular", key) + ";\n";
    s += "    vec4 me = " + MaterialSource(key.emissiveSource, "uMaterialEmissive", key) + ";\n";
    s += "    vec3 lightAmbient = vec3(0.0), lightDiffuse = vec3(0.0), lightSpecular = vec3(0.0);\n";
    // Without a local viewer the eye counts as infinitely far away. Camera space looks along +z,
    // so the direction back to the viewer is -z.
    s += key.localViewer ? "    vec3 toViewer = normalize(-viewPos.xyz);\n"
                         : "    vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
    for (UINT i = 0; i < key.lightTypes.size() && key.lightTypes[i] != 0; ++i) {
        const std::string n = std::to_string(i);
        // Each light gets its own braces, so the names L, atten and d can be declared again for
        // the next one.
        s += "    {\n        vec3 L;\n        float atten = 1.0;\n";
        if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
            s += "        L = -uLightDirection[" + n + "].xyz;\n";
        } else {
            // Beyond the range k.w the light gives nothing. With factors 1, 0, 0.25 at distance 2
            // the result is 1 / (1 + 1) = 0.5. The 1e-20 limits prevent a division by zero for a
            // vertex at the light's position or for factors that add up to 0.
            s += "        vec3 toLight = uLightPosition[" + n +
                 "].xyz - viewPos.xyz;\n"
                 "        float d = length(toLight);\n"
                 "        L = toLight / max(d, 1e-20);\n"
                 "        vec4 k = uLightAttenuation[" +
                 n +
                 "];\n"
                 "        atten = d > k.w ? 0.0 : 1.0 / max(k.x + k.y * d + k.z * d * d, 1e-20);\n";
        }
        if (key.lightTypes[i] == D3DLIGHT_SPOT) {
            // rho is a cosine, so it falls as the angle grows, and the inner cone's cone.x is the
            // larger bound. With bounds 0.9 and 0.7, falloff 1 and rho 0.8, half the light
            // remains. If both bounds are equal, one of the first two outcomes applies and the
            // division by their difference is never reached.
            s += "        float rho = dot(-L, uLightDirection[" + n +
                 "].xyz);\n"
                 "        vec4 cone = uLightSpot[" +
                 n +
                 "];\n"
                 "        if (rho <= cone.y) atten = 0.0;\n"
                 "        else if (rho < cone.x) atten *= pow((rho - cone.y) / (cone.x - cone.y), cone.z);\n";
        }
        // Ambient light is attenuated but does not depend on the angle to the surface, unlike the
        // diffuse part.
        s += "        float nDotL = max(dot(normal, L), 0.0);\n"
             "        lightAmbient += atten * uLightAmbient[" +
             n +
             "].rgb;\n"
             "        lightDiffuse += atten * nDotL * uLightDiffuse[" +
             n + "].rgb;\n";
        // Guarded by nDotL, because the half vector alone could give a highlight on a side turned
        // away from the light.
        if (key.specularEnable)
            s += "        if (nDotL > 0.0) lightSpecular += atten * pow(max(dot(normal, normalize(L + "
                 "toViewer)), 0.0), uMaterialPower) * uLightSpecular[" +
                 n + "].rgb;\n";
        s += "    }\n";
    }
    // Lights change only rgb; the alphas come straight from the diffuse and specular sources. With
    // specular off, lightSpecular is still 0 and color1 ends up black with its alpha kept.
    s += "    color0 = vec4(clamp(me.rgb + ma.rgb * (uAmbient.rgb + lightAmbient) + md.rgb * lightDiffuse, "
         "0.0, 1.0), md.a);\n"
         "    color1 = vec4(clamp(ms.rgb * lightSpecular, 0.0, 1.0), ms.a);\n";
}

// A coordinate set of the vertex, padded to four components. The matrix of a texture
// transform takes a 1 after the set's last component, so that its next row
// translates; otherwise the missing components take the default fill (0, 0, 0, 1),
// which a pixel shader sees.
std::string StoredTexcoord(const FixedFunctionKey& key, const FixedFunctionKey::Stage& st)
{
    const std::string t = "aTexcoord[" + std::to_string(st.texcoordIndex) + "]";
    const bool transformed = st.transformCount != 0;
    switch (key.texcoordSize[st.texcoordIndex]) {
    case 0:
        // A set the vertex does not have reads as zeros with the same fill as the others.
        return transformed ? "vec4(0.0, 0.0, 1.0, 0.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
    case 1:
        return "vec4(" + t + (transformed ? ".x, 1.0, 0.0, 0.0)" : ".x, 0.0, 0.0, 1.0)");
    // A set (0.25, 0.5) becomes (0.25, 0.5, 1, 0) for a matrix, whose third row then translates,
    // and (0.25, 0.5, 0, 1) without one.
    case 2:
        return "vec4(" + t + (transformed ? ".xy, 1.0, 0.0)" : ".xy, 0.0, 1.0)");
    case 3:
        // With three components, the 1 for translation and the default fill fall in the same
        // place, so both cases agree.
        return "vec4(" + t + ".xyz, 1.0)";
    default:
        return t;
    }
}

// The coordinate a stage samples with, before any projection: generated or read,
// padded as the device pads it, then transformed.
void AppendStageTexcoord(const FixedFunctionKey& key, UINT stage, std::string& s)
{
    const FixedFunctionKey::Stage& st = key.stages[stage];
    const std::string n = std::to_string(stage);
    std::string source;
    // Undoes the shift by 16 made when the key was filled, so the byte matches the D3DTSS_TCI
    // constants again.
    switch (st.texcoordGen << 16) {
    case D3DTSS_TCI_CAMERASPACENORMAL:
        source = "vec4(normal, 1.0)";
        break;
    case D3DTSS_TCI_CAMERASPACEPOSITION:
        source = "vec4(viewPos.xyz, 1.0)";
        break;
    case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR:
        source = "vec4(reflect(normalize(viewPos.xyz), normal), 1.0)";
        break;
    case D3DTSS_TCI_SPHEREMAP:
        // Maps normal components from -1..1 to 0..1: a normal facing straight at the camera
        // samples the middle, (0.5, 0.5). The 1 in third place lets the matrix's third row
        // translate.
        source = "vec4(0.5 * normal.xy + 0.5, 1.0, 0.0)";
        break;
    default:
        source = StoredTexcoord(key, st);
    }
    // Pre-transformed vertices skip the matrix but keep the projection.
    const bool transform = st.transformCount != 0 && !key.pretransformed;
    s += "    {\n        vec4 t = " + (transform ? "uTextureMatrix[" + n + "] * " : std::string()) + source +
         ";\n";
    // With count 3, (u, v, q) leaves as (u, v, q, q), so AppendStageSample can divide by w
    // whatever the count was. Both functions must keep the same condition, or the pixel stage
    // would divide by a w that was not prepared.
    if (st.projected && st.transformCount != 0) {
        // The pixel stage divides by w: the last of the counted components.
        const UINT last = std::min<UINT>(st.transformCount, 4) - 1;
        s += "        vTexcoord[" + n + "] = vec4(t.xyz, t[" + std::to_string(last) + "]);\n    }\n";
    } else {
        s += "        vTexcoord[" + n + "] = t;\n    }\n";
    }
}

void AppendPretransformed(std::string& s)
{
    // Screen positions with pixel centres at integers; row 0 is at the top. The 1/256
    // keeps the device's top-left rule for edges through pixel centres.
    s += R"(    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = vec2((aPosition.x + 0.5 - uViewport.x) * 2.0 / uViewport.z - 1.0,
                    1.0 - (aPosition.y + 0.5 - 1.0 / 256.0 - uViewport.y) * 2.0 / uViewport.w);
    float z = uDepthRange.y > uDepthRange.x ? (aPosition.z - uDepthRange.x) / (uDepthRange.y - uDepthRange.x)
                                            : aPosition.z;
    gl_Position = vec4(ndc * w, z * w, w);
    vec4 viewPos = vec4(0.0, 0.0, 0.0, 1.0);
    vec3 normal = vec3(0.0);
)";
}

void AppendTransformed(const FixedFunctionKey& key, std::string& s)
{
    // Matrix times vector matches Direct3D's row-vector order when the matrix rows arrive as GLSL
    // columns. The offset is in clip space, so it is scaled by w to survive the divide. Normalised
    // coordinates span 2, so half a pixel is 1 / width; likewise 1/256 of a pixel is 1/128 of 1 /
    // height, the amount taken off the vertical shift.
    s += R"(    vec4 worldPos = uWorld * aPosition;
    vec4 viewPos = uView * worldPos;
    gl_Position = uProjection * viewPos;
    // Pixel centres at integer coordinates, as the device has them: half a pixel
    // right and (less 1/256, so that an edge on a pixel centre keeps the device's
    // top-left rule with rows counted downwards) half a pixel down.
    gl_Position.xy += vec2(1.0 / uViewport.z, -(1.0 - 1.0 / 128.0) / uViewport.w) * gl_Position.w;
)";
    // With a zero normal nDotL is 0 for each light, so only the emissive and ambient parts show.
    s += key.hasNormal ? "    vec3 normal = mat3(uNormalMatrix) * aNormal;\n"
                       : "    vec3 normal = vec3(0.0);\n";
    if (key.normalizeNormals && key.hasNormal)
        s += "    normal = normalize(normal);\n";
    // A negative distance is clipped. Planes outside the mask are left unwritten, so their
    // GL_CLIP_DISTANCE must not be enabled for the draw.
    for (UINT plane = 0; plane < 6; ++plane)
        if (key.clipPlanes & (1u << plane))
            s += "    gl_ClipDistance[" + std::to_string(plane) + "] = dot(worldPos, uClipPlane[" +
                 std::to_string(plane) + "]);\n";
}

} // namespace

// The order of the pieces matters: the position code declares viewPos and normal, which lighting,
// fog, generated coordinates and point scaling use, and lighting replaces the default colours
// before they are copied to the varyings.
std::string FixedFunctionVertexSource(const FixedFunctionKey& key)
{
    std::string s = kVertexHeader;
    s += GLInterface::VaryingDeclarations(true, key.flatShade != 0);
    if (key.clipPlanes != 0)
        s += "out float gl_ClipDistance[6];\n";
    s += FogFactorFunction(true);
    s += "void main()\n{\n";
    if (key.pretransformed)
        AppendPretransformed(s);
    else
        AppendTransformed(key, s);
    // A missing diffuse colour counts as opaque white and a missing specular colour as zero, which
    // leave modulation and addition unchanged.
    s += key.hasColor0 ? "    vec4 color0 = aColor0;\n" : "    vec4 color0 = vec4(1.0);\n";
    s += key.hasColor1 ? "    vec4 color1 = aColor1;\n" : "    vec4 color1 = vec4(0.0);\n";
    if (key.lighting)
        AppendLighting(key, s);
    s += "    vColor0 = color0;\n    vColor1 = color1;\n";
    // Vertex fog from the camera-space depth or distance; otherwise the specular alpha.
    if (key.vertexFogMode != D3DFOG_NONE && key.tableFogMode == D3DFOG_NONE)
        s += std::string("    vFog = clamp(FogFactor(") + std::to_string(key.vertexFogMode) + ", " +
             (key.rangeFog ? "length(viewPos.xyz)" : "abs(viewPos.z)") + "), 0.0, 1.0);\n";
    else
        s += key.hasColor1 ? "    vFog = aColor1.a;\n" : "    vFog = 1.0;\n";
    for (UINT stage = 0; stage < 8 && key.stages[stage].colorOp != 0; ++stage)
        AppendStageTexcoord(key, stage, s);
    s += key.hasPointSize ? "    float pointSize = aPointSize;\n" : "    float pointSize = uPoint.x;\n";
    // Scaled sizes are fractions of the viewport height: at height 480, size 0.1 with A = 1 and B
    // = C = 0 gives 48 pixels. With A = B = 0, C = 1 and distance 4 the root is 0.25, giving 12.
    if (key.pointScale)
        s +=
            "    float dist = length(viewPos.xyz);\n"
            "    pointSize = uViewport.w * pointSize * sqrt(1.0 / max(uPointScale.x + uPointScale.y * dist + "
            "uPointScale.z * dist * dist, 1e-20));\n";
    // Applied after scaling, so the limits are in pixels and hold for both kinds of size.
    s += "    gl_PointSize = clamp(pointSize, uPoint.y, uPoint.z);\n}\n";
    return s;
}

// --- pixel stage -------------------------------------------------------------------------

namespace {

const char* kPixelHeader = R"(#version 450 core
layout(location = 0) out vec4 oColor;
uniform vec4 uTextureFactor;
uniform vec4 uStageConstant[8];
uniform vec4 uBumpEnvMatrix[8]; // 00, 01, 10, 11
uniform vec2 uBumpEnvLuminance[8]; // scale, offset
uniform vec4 uFogColor;
uniform vec4 uFog; // start, end, density
uniform float uAlphaRef;
)";

// Replication comes before the complement: D3DTA_TFACTOR with both flags yields (vec4(1.0) -
// uTextureFactor.aaaa). An unknown selector reads as zero.
std::string ArgumentSource(DWORD arg, UINT stage)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        value = "diffuse";
        break;
    case D3DTA_CURRENT:
        value = "current";
        break;
    case D3DTA_TEXTURE:
        value = "tex" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        value = "uTextureFactor";
        break;
    case D3DTA_SPECULAR:
        value = "specular";
        break;
    case D3DTA_TEMP:
        value = "temp";
        break;
    case D3DTA_CONSTANT:
        value = "uStageConstant[" + std::to_string(stage) + "]";
        break;
    default:
        value = "vec4(0.0)";
    }
    if (arg & D3DTA_ALPHAREPLICATE)
        value = value + ".aaaa";
    if (arg & D3DTA_COMPLEMENT)
        value = "(vec4(1.0) - " + value + ")";
    return value;
}

// The operation on arguments A (arg1), B (arg2) and C (arg0), as a vec4.
std::string OperationSource(DWORD op, UINT stage)
{
    const std::string tex = "tex" + std::to_string(stage);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return "A";
    case D3DTOP_SELECTARG2:
        return "B";
    case D3DTOP_MODULATE:
        return "A * B";
    case D3DTOP_MODULATE2X:
        return "A * B * 2.0";
    case D3DTOP_MODULATE4X:
        return "A * B * 4.0";
    case D3DTOP_ADD:
        return "A + B";
    case D3DTOP_ADDSIGNED:
        return "A + B - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "(A + B - 0.5) * 2.0";
    case D3DTOP_SUBTRACT:
        return "A - B";
    case D3DTOP_ADDSMOOTH:
        return "A + B - A * B";
    case D3DTOP_BLENDDIFFUSEALPHA:
        // GLSL's mix weights its second value by the factor, so A goes in second place to get A *
        // alpha + B * (1 - alpha).
        return "mix(B, A, diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(B, A, " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(B, A, uTextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return "A + B * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(B, A, current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return "vec4(A.rgb + A.a * B.rgb, A.a)";
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return "vec4(A.rgb * B.rgb + A.a, A.a)";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return "vec4((1.0 - A.a) * B.rgb + A.rgb, A.a)";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return "vec4((vec3(1.0) - A.rgb) * B.rgb + A.a, A.a)";
    case D3DTOP_DOTPRODUCT3:
        // Arguments hold signed vectors packed into 0..1. Subtracting 0.5 from both leaves them at
        // half length, which the factor 4 makes up for: (1, 0.5, 0.5) with itself gives 4 * 0.25 =
        // 1.
        return "vec4(clamp(4.0 * dot(A.rgb - 0.5, B.rgb - 0.5), 0.0, 1.0))";
    case D3DTOP_MULTIPLYADD:
        return "C + A * B";
    case D3DTOP_LERP:
        return "C * A + (vec4(1.0) - C) * B";
    // Bump stages leave the colour as it is; their effect appears when AppendStageSample moves the
    // next stage's coordinate.
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
    case D3DTOP_PREMODULATE:
    default:
        return "current";
    }
}

bool IsBumpOp(uint8_t op)
{
    return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE;
}

// Declares texN at the level of main, outside the stage's braces, because the next stage still
// reads it when this one is a bump stage.
void AppendStageSample(const FixedFunctionKey& key, UINT stage, std::string& s)
{
    const FixedFunctionKey::Stage& st = key.stages[stage];
    const std::string n = std::to_string(stage);
    if (st.texture == static_cast<uint8_t>(StageTexture::None)) {
        // Read only by arguments that AppendStage passes over.
        s += "    vec4 tex" + n + " = vec4(1.0);\n";
        return;
    }
    s += key.pointSprite ? "    vec4 coord" + n + " = vec4(gl_PointCoord, 0.0, 1.0);\n"
                         : "    vec4 coord" + n + " = vTexcoord[" + n + "];\n";
    // The same condition as in AppendStageTexcoord, which placed the divisor in w. A point
    // sprite's coordinate replaces the varying and is not divided.
    if (st.projected && st.transformCount != 0 && !key.pointSprite)
        s += "    coord" + n + ".xyz /= coord" + n + ".w;\n";
    if (stage > 0 && IsBumpOp(key.stages[stage - 1].colorOp)) {
        const std::string p = std::to_string(stage - 1);
        // Added after the projection, so the shift is in final texture coordinates. The matrix is
        // stored as 00, 01, 10, 11, hence u takes x and z: with 0.1 on the diagonal, zeros
        // elsewhere and a bump value of (0.5, 0), the coordinate moves by (0.05, 0).
        s += "    coord" + n + ".xy += vec2(dot(uBumpEnvMatrix[" + p + "].xz, tex" + p +
             ".xy), dot(uBumpEnvMatrix[" + p + "].yw, tex" + p + ".xy));\n";
    }
    if (st.texture == static_cast<uint8_t>(StageTexture::Cube))
        s += "    vec4 tex" + n + " = texture(uCube" + n + ", coord" + n + ".xyz);\n";
    else
        s += "    vec4 tex" + n + " = texture(uFlat" + n + ", coord" + n + ".xy);\n";
    // The luminance variant also scales the colour this stage samples.
    if (stage > 0 && key.stages[stage - 1].colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        const std::string p = std::to_string(stage - 1);
        // With scale 1, offset 0.25 and a blue value of 0.5 in the bump texture, the colour is
        // multiplied by 0.75; alpha is untouched.
        s += "    tex" + n + ".rgb *= clamp(tex" + p + ".b * uBumpEnvLuminance[" + p +
             "].x + uBumpEnvLuminance[" + p + "].y, 0.0, 1.0);\n";
    }
}

bool ReadsTexture(uint8_t arg)
{
    // The mask removes the complement and replicate flags, so a modified texture argument still
    // counts.
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// Whether an operation reads a texture that is not there: its arguments, as far as
// the operation uses them.
bool ReadsMissingTexture(const FixedFunctionKey::Stage& st, uint8_t op, uint8_t arg0, uint8_t arg1,
                         uint8_t arg2)
{
    if (st.texture != static_cast<uint8_t>(StageTexture::None))
        return false;
    // The third argument matters to these two operations alone. In the same way, a texture in arg1
    // is ignored under D3DTOP_SELECTARG2, and one in arg2 under D3DTOP_SELECTARG1.
    const bool usesArg0 = op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP;
    return (ReadsTexture(arg1) && op != D3DTOP_SELECTARG2) ||
           (ReadsTexture(arg2) && op != D3DTOP_SELECTARG1) || (ReadsTexture(arg0) && usesArg0);
}

// Writes one stage as a step from the old current and temp to a new value of one of them, so
// stages must be appended in ascending order.
void AppendStage(const FixedFunctionKey& key, UINT stage, std::string& s)
{
    const FixedFunctionKey::Stage& st = key.stages[stage];
    AppendStageSample(key, stage, s);
    // A stage that reads a texture none is bound for passes the current colour or
    // alpha on unchanged, as if it selected the current value.
    const bool colorPasses = ReadsMissingTexture(st, st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2);
    const bool alphaPasses = ReadsMissingTexture(st, st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2);
    s += "    {\n";
    s += "        vec4 A = " + ArgumentSource(st.colorArg1, stage) + ";\n";
    s += "        vec4 B = " + ArgumentSource(st.colorArg2, stage) + ";\n";
    s += "        vec4 C = " + ArgumentSource(st.colorArg0, stage) + ";\n";
    s += "        vec4 color = " +
         (colorPasses ? std::string("current") : OperationSource(st.colorOp, stage)) + ";\n";
    // The dot product comes first even if a texture is missing. When its colour passes through as
    // well, color is current, so color.a still gives the current alpha.
    if (alphaPasses && st.colorOp != D3DTOP_DOTPRODUCT3) {
        s += "        float alpha = current.a;\n";
    } else if (st.colorOp == D3DTOP_DOTPRODUCT3 || st.alphaOp == D3DTOP_DISABLE || st.alphaOp > D3DTOP_LERP) {
        // The dot product goes to alpha too; a stage without an alpha operation keeps it.
        s += st.colorOp == D3DTOP_DOTPRODUCT3 ? "        float alpha = color.a;\n"
                                              : "        float alpha = current.a;\n";
    } else {
        // Reuses A, B and C for the alpha arguments, which works only because color has been
        // computed by then.
        s += "        A = " + ArgumentSource(st.alphaArg1, stage) + ";\n";
        s += "        B = " + ArgumentSource(st.alphaArg2, stage) + ";\n";
        s += "        C = " + ArgumentSource(st.alphaArg0, stage) + ";\n";
        s += "        float alpha = (" + OperationSource(st.alphaOp, stage) + ").a;\n";
    }
    // A stage that writes temp leaves current for the next one to read. Clamping after each stage
    // keeps overshoot from carrying over: 0.8 * 0.8 * 2.0 = 1.28 is stored as 1.
    s += std::string("        ") + (st.resultTemp ? "temp" : "current") +
         " = clamp(vec4(color.rgb, alpha), 0.0, 1.0);\n    }\n";
}

// Expects a and uAlphaRef as whole numbers from 0 to 255, which makes the equality tests exact.
// The condition says when a pixel is kept.
std::string AlphaCondition(uint8_t func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return "false";
    case D3DCMP_LESS:
        return "a < uAlphaRef";
    case D3DCMP_EQUAL:
        return "a == uAlphaRef";
    case D3DCMP_LESSEQUAL:
        return "a <= uAlphaRef";
    case D3DCMP_GREATER:
        return "a > uAlphaRef";
    case D3DCMP_NOTEQUAL:
        return "a != uAlphaRef";
    case D3DCMP_GREATEREQUAL:
        return "a >= uAlphaRef";
    default:
        return "true";
    }
}

} // namespace

// After the stages come specular, fog, alpha test and encoding, in that order. Specular is added
// before the fog so that highlights fade too, and the result reaches oColor from current; temp is
// lost unless a later stage reads it.
std::string FixedFunctionPixelSource(const FixedFunctionKey& key)
{
    std::string s = kPixelHeader;
    s += GLInterface::VaryingDeclarations(false, key.flatShade != 0);
    for (UINT stage = 0; stage < 8 && key.stages[stage].colorOp != 0; ++stage) {
        const std::string n = std::to_string(stage);
        // The binding equals the stage number, so the stage's texture must be bound to that unit.
        // Stages without a texture declare no sampler, as AppendStageSample samples none for them.
        if (key.stages[stage].texture == static_cast<uint8_t>(StageTexture::Cube))
            s += "layout(binding = " + n + ") uniform samplerCube uCube" + n + ";\n";
        else if (key.stages[stage].texture == static_cast<uint8_t>(StageTexture::Flat))
            s += "layout(binding = " + n + ") uniform sampler2D uFlat" + n + ";\n";
    }
    s += FogFactorFunction(false);
    s += "void main()\n{\n"
         "    vec4 diffuse = vColor0;\n    vec4 specular = vColor1;\n"
         "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n";
    for (UINT stage = 0; stage < 8 && key.stages[stage].colorOp != 0; ++stage)
        AppendStage(key, stage, s);
    if (key.specularEnable)
        s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    if (key.fogEnable) {
        // gl_FragCoord.w is 1 / clip w, so its reciprocal gives back the eye depth of a
        // perspective projection; otherwise the window depth is used.
        if (key.tableFogMode != D3DFOG_NONE)
            s += std::string("    float fog = clamp(FogFactor(") + std::to_string(key.tableFogMode) + ", " +
                 (key.eyeDepthFog ? "1.0 / gl_FragCoord.w" : "gl_FragCoord.z") + "), 0.0, 1.0);\n";
        else
            s += "    float fog = clamp(vFog, 0.0, 1.0);\n";
        // A factor of 1 keeps the colour and 0 gives pure fog colour. Alpha is left out, so fog
        // does not affect the test below.
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, fog);\n";
    }
    // Alpha is rounded to eight-bit steps before the comparison: 0.5 becomes floor(128.0) = 128.
    // uAlphaRef must therefore be given on the 0 to 255 scale.
    if (key.alphaFunc != D3DCMP_ALWAYS)
        s += "    float a = floor(current.a * 255.0 + 0.5);\n    if (!(" + AlphaCondition(key.alphaFunc) +
             ")) discard;\n";
    // Encoding comes last, so that specular and fog are mixed on values not yet encoded.
    if (key.srgbWrite != 0)
        s += SrgbEncode("current");
    s += "    oColor = current;\n}\n";
    return s;
}

} // namespace Platform
