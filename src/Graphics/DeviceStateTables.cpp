/*
 * Keeps two constant tables of Direct3D 9 states, one row per state, and lends them out through
 * two accessors. A caller walks the returned span and takes the id, name, seed and value kind from
 * the same row, so facts about one state stay together. The rows are constants fixed at compile
 * time, so there is no setup call and no state shared between callers. Rows are found by walking
 * or searching, because a row's position is not its state id.
 */
#include "DeviceStateTables.h"

#include <array>

namespace {

using K = EStateValueKind;

// Rows rise by D3DRS id, but the ids have gaps: ZENABLE is 7 and sits in row 0, while ZWRITEENABLE
// is 14 and sits in row 3. A new state goes in at its place by id, and the array size must grow
// with it: too many rows fail to compile, while too few leave zeroed rows with a null name at the
// end. Float states store their bit pattern, because Direct3D takes each render state as a DWORD;
// FloatBits(1.0f) gives 0x3F800000, not 1. The kind limits the random test value and not the seed,
// so PointSizeMax can be UnitFloat and still start at 64.0f.
constexpr std::array<StateInfo, 69> kRenderStates{{
    {D3DRS_ZENABLE, "ZEnable", 1, K::Bool},
    {D3DRS_FILLMODE, "FillMode", 3, K::OneToThree},
    {D3DRS_SHADEMODE, "ShadeMode", 2, K::OneToThree},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", 1, K::Bool},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", 0, K::Bool},
    {D3DRS_LASTPIXEL, "LastPixel", 1, K::Bool},
    {D3DRS_SRCBLEND, "SrcBlend", 2, K::BlendFactor},
    {D3DRS_DESTBLEND, "DestBlend", 1, K::BlendFactor},
    {D3DRS_CULLMODE, "CullMode", 3, K::OneToThree},
    {D3DRS_ZFUNC, "ZFunc", 4, K::CompareOrOp},
    {D3DRS_ALPHAREF, "AlphaRef", 0, K::Any32},
    {D3DRS_ALPHAFUNC, "AlphaFunc", 8, K::CompareOrOp},
    {D3DRS_DITHERENABLE, "DitherEnable", 0, K::Bool},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", 0, K::Bool},
    {D3DRS_FOGENABLE, "FogEnable", 0, K::Bool},
    {D3DRS_SPECULARENABLE, "SpecularEnable", 0, K::Bool},
    {D3DRS_FOGCOLOR, "FogColor", 0, K::Any32},
    {D3DRS_FOGTABLEMODE, "FogTableMode", 0, K::FogMode},
    {D3DRS_FOGSTART, "FogStart", FloatBits(0.0f), K::UnitFloat},
    {D3DRS_FOGEND, "FogEnd", FloatBits(1.0f), K::UnitFloat},
    {D3DRS_FOGDENSITY, "FogDensity", FloatBits(1.0f), K::UnitFloat},
    {D3DRS_RANGEFOGENABLE, "RangeFogEnable", 0, K::Bool},
    {D3DRS_STENCILENABLE, "StencilEnable", 0, K::Bool},
    {D3DRS_STENCILFAIL, "StencilFail", 1, K::CompareOrOp},
    {D3DRS_STENCILZFAIL, "StencilZFail", 1, K::CompareOrOp},
    {D3DRS_STENCILPASS, "StencilPass", 1, K::CompareOrOp},
    {D3DRS_STENCILFUNC, "StencilFunc", 8, K::CompareOrOp},
    {D3DRS_STENCILREF, "StencilRef", 0, K::Any32},
    {D3DRS_STENCILMASK, "StencilMask", 0xFFFFFFFF, K::Any32},
    {D3DRS_STENCILWRITEMASK, "StencilWriteMask", 0xFFFFFFFF, K::Any32},
    {D3DRS_TEXTUREFACTOR, "TextureFactor", 0xFFFFFFFF, K::Any32},
    {D3DRS_WRAP0, "Wrap0", 0, K::Any32},
    {D3DRS_WRAP1, "Wrap1", 0, K::Any32},
    {D3DRS_WRAP2, "Wrap2", 0, K::Any32},
    {D3DRS_WRAP3, "Wrap3", 0, K::Any32},
    {D3DRS_WRAP4, "Wrap4", 0, K::Any32},
    {D3DRS_WRAP5, "Wrap5", 0, K::Any32},
    {D3DRS_WRAP6, "Wrap6", 0, K::Any32},
    {D3DRS_WRAP7, "Wrap7", 0, K::Any32},
    {D3DRS_CLIPPING, "Clipping", 1, K::Bool},
    {D3DRS_LIGHTING, "Lighting", 1, K::Bool},
    {D3DRS_AMBIENT, "Ambient", 0, K::Any32},
    {D3DRS_FOGVERTEXMODE, "FogVertexMode", 0, K::FogMode},
    {D3DRS_COLORVERTEX, "ColorVertex", 1, K::Bool},
    {D3DRS_LOCALVIEWER, "LocalViewer", 1, K::Bool},
    {D3DRS_NORMALIZENORMALS, "NormalizeNormals", 0, K::Bool},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DiffuseMaterialSource", 1, K::MaterialSource},
    {D3DRS_SPECULARMATERIALSOURCE, "SpecularMaterialSource", 2, K::MaterialSource},
    {D3DRS_AMBIENTMATERIALSOURCE, "AmbientMaterialSource", 0, K::MaterialSource},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EmissiveMaterialSource", 0, K::MaterialSource},
    {D3DRS_VERTEXBLEND, "VertexBlend", 0, K::VertexBlend},
    {D3DRS_CLIPPLANEENABLE, "ClipPlaneEnable", 0, K::Any32},
    {D3DRS_POINTSIZE, "PointSize", FloatBits(1.0f), K::UnitFloat},
    {D3DRS_POINTSIZE_MIN, "PointSizeMin", FloatBits(1.0f), K::UnitFloat},
    {D3DRS_POINTSPRITEENABLE, "PointSpriteEnable", 0, K::Bool},
    {D3DRS_POINTSCALEENABLE, "PointScaleEnable", 0, K::Bool},
    {D3DRS_POINTSCALE_A, "PointScaleA", FloatBits(1.0f), K::UnitFloat},
    {D3DRS_POINTSCALE_B, "PointScaleB", FloatBits(0.0f), K::UnitFloat},
    {D3DRS_POINTSCALE_C, "PointScaleC", FloatBits(0.0f), K::UnitFloat},
    {D3DRS_MULTISAMPLEANTIALIAS, "MultiSampleAntialias", 1, K::Bool},
    {D3DRS_MULTISAMPLEMASK, "MultiSampleMask", 0xFFFFFFFF, K::Any32},
    {D3DRS_PATCHEDGESTYLE, "PatchEdgeStyle", 0, K::Bool},
    {D3DRS_DEBUGMONITORTOKEN, "DebugMonitorToken", 0xBAADCAFE, K::Any32},
    {D3DRS_POINTSIZE_MAX, "PointSizeMax", FloatBits(64.0f), K::UnitFloat},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, "IndexedVertexBlendEnable", 0, K::Bool},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", 0x0F, K::Any32},
    {D3DRS_TWEENFACTOR, "TweenFactor", FloatBits(0.0f), K::UnitFloat},
    {D3DRS_BLENDOP, "BlendOp", 1, K::BlendOp},
    {D3DRS_DEPTHBIAS, "DepthBias", 0, K::DepthBias},
}};

// The rows follow the same rules as the render states: rising D3DTSS id with gaps, float values as
// bits, and an array size that matches the number of rows. TexCoordIndex is 11 and the next row,
// BumpEnvLScale, is 22. The table describes a single stage, so code that seeds several stages
// walks it once per stage. TextureTransformFlags shares the TextureArg kind because both take
// small numbers from 0 to 4, not because it is an argument.
constexpr std::array<StateInfo, 17> kTextureStageStates{{
    {D3DTSS_COLOROP, "ColorOp", 4, K::TextureOp},
    {D3DTSS_COLORARG1, "ColorArg1", 2, K::TextureArg},
    {D3DTSS_COLORARG2, "ColorArg2", 1, K::TextureArg},
    {D3DTSS_ALPHAOP, "AlphaOp", 2, K::TextureOp},
    {D3DTSS_ALPHAARG1, "AlphaArg1", 2, K::TextureArg},
    {D3DTSS_ALPHAARG2, "AlphaArg2", 1, K::TextureArg},
    {D3DTSS_BUMPENVMAT00, "BumpEnvMat00", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_BUMPENVMAT01, "BumpEnvMat01", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_BUMPENVMAT10, "BumpEnvMat10", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_BUMPENVMAT11, "BumpEnvMat11", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_TEXCOORDINDEX, "TexCoordIndex", 0, K::TexCoordIndex},
    {D3DTSS_BUMPENVLSCALE, "BumpEnvLScale", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_BUMPENVLOFFSET, "BumpEnvLOffset", FloatBits(0.0f), K::UnitFloat},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TextureTransformFlags", 0, K::TextureArg},
    {D3DTSS_COLORARG0, "ColorArg0", 1, K::TextureArg},
    {D3DTSS_ALPHAARG0, "AlphaArg0", 1, K::TextureArg},
    {D3DTSS_RESULTARG, "ResultArg", 1, K::TextureArg},
}};

} // namespace

// The span points straight at the constant array, which has static storage, so it stays valid for
// the whole run and the caller frees nothing. Its length comes from the array size.
std::span<const StateInfo> GetRenderStateTable()
{
    return kRenderStates;
}
// Returns a view like the one for render states. The rows carry no stage number, so the caller
// supplies the stage.
std::span<const StateInfo> GetTextureStageStateTable()
{
    return kTextureStageStates;
}
