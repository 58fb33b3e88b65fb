// The engine's one table of device states and of the names of their values.
#include "Engine/Graphics/DeviceStateTable.h"

#include <array>

namespace {

using F = EStateValueForm;

// Value names. Where effect descriptions and dumps spell a value differently, both
// spellings stand in its line; a null spelling means that text does not know the value.
constexpr StateValueName kZBuffer[] = {
    {D3DZB_FALSE, "FALSE", nullptr}, {D3DZB_TRUE, "TRUE", nullptr}, {D3DZB_USEW, "USEW", nullptr}};
constexpr StateValueName kFill[] = {{D3DFILL_POINT, "POINT", "Point"},
                                    {D3DFILL_WIREFRAME, "WIREFRAME", "WireFrame"},
                                    {D3DFILL_SOLID, "SOLID", "Solid"}};
constexpr StateValueName kShade[] = {{D3DSHADE_FLAT, "FLAT", "Flat"},
                                     {D3DSHADE_GOURAUD, "GOURAUD", "Gouraud"},
                                     {D3DSHADE_PHONG, "PHONG", "Phong"}};
constexpr StateValueName kCull[] = {
    {D3DCULL_NONE, "NONE", "None"}, {D3DCULL_CW, "CW", "Front"}, {D3DCULL_CCW, "CCW", "Back"}};
constexpr StateValueName kBlend[] = {
    {D3DBLEND_ZERO, "ZERO", "Zero"},
    {D3DBLEND_ONE, "ONE", "One"},
    {D3DBLEND_SRCCOLOR, "SRCCOLOR", "SrcColor"},
    {D3DBLEND_INVSRCCOLOR, "INVSRCCOLOR", "InvSrcColor"},
    {D3DBLEND_SRCALPHA, "SRCALPHA", "SrcAlpha"},
    {D3DBLEND_INVSRCALPHA, "INVSRCALPHA", "InvSrcAlpha"},
    {D3DBLEND_DESTALPHA, "DESTALPHA", "DestAlpha"},
    {D3DBLEND_INVDESTALPHA, "INVDESTALPHA", "InvDestAlpha"},
    {D3DBLEND_DESTCOLOR, "DESTCOLOR", "DestColor"},
    {D3DBLEND_INVDESTCOLOR, "INVDESTCOLOR", "InvDestColor"},
    {D3DBLEND_SRCALPHASAT, "SRCALPHASAT", "SrcAlphaSat"},
    {D3DBLEND_BOTHSRCALPHA, "BOTHSRCALPHA", "BothSrcAlpha"},
    {D3DBLEND_BOTHINVSRCALPHA, "BOTHINVSRCALPHA", "BothInvSrcAlpha"},
};
constexpr StateValueName kCompare[] = {
    {D3DCMP_NEVER, "NEVER", "Never"},
    {D3DCMP_LESS, "LESS", "Less"},
    {D3DCMP_EQUAL, "EQUAL", "Equal"},
    {D3DCMP_LESSEQUAL, "LESSEQUAL", "LessEqual"},
    {D3DCMP_GREATER, "GREATER", "Greater"},
    {D3DCMP_NOTEQUAL, "NOTEQUAL", "NotEqual"},
    {D3DCMP_GREATEREQUAL, "GREATEREQUAL", "GreaterEqual"},
    {D3DCMP_ALWAYS, "ALWAYS", "Always"},
};
constexpr StateValueName kFog[] = {{D3DFOG_NONE, "NONE", "None"},
                                   {D3DFOG_EXP, "EXP", "Exp"},
                                   {D3DFOG_EXP2, "EXP2", "Exp2"},
                                   {D3DFOG_LINEAR, "LINEAR", "Linear"}};
constexpr StateValueName kStencil[] = {
    {D3DSTENCILOP_KEEP, "KEEP", "Keep"},          {D3DSTENCILOP_ZERO, "ZERO", "Zero"},
    {D3DSTENCILOP_REPLACE, "REPLACE", "Replace"}, {D3DSTENCILOP_INCRSAT, "INCRSAT", "IncrSat"},
    {D3DSTENCILOP_DECRSAT, "DECRSAT", "DecrSat"}, {D3DSTENCILOP_INVERT, "INVERT", "Invert"},
    {D3DSTENCILOP_INCR, "INCR", "Incr"},          {D3DSTENCILOP_DECR, "DECR", "Decr"},
};
constexpr StateValueName kMaterialSource[] = {{D3DMCS_MATERIAL, "MATERIAL", "Material"},
                                              {D3DMCS_COLOR1, "COLOR1", "Diffuse"},
                                              {D3DMCS_COLOR2, "COLOR2", "Specular"}};
constexpr StateValueName kVertexBlend[] = {
    {D3DVBF_DISABLE, "DISABLE", "Disable"},    {D3DVBF_1WEIGHTS, "1WEIGHTS", "1Weights"},
    {D3DVBF_2WEIGHTS, "2WEIGHTS", "2Weights"}, {D3DVBF_3WEIGHTS, "3WEIGHTS", "3Weights"},
    {D3DVBF_TWEENING, "TWEENING", "Tweening"}, {D3DVBF_0WEIGHTS, "0WEIGHTS", "0Weights"},
};
constexpr StateValueName kPatchEdge[] = {{D3DPATCHEDGE_DISCRETE, "DISCRETE", "Discrete"},
                                         {D3DPATCHEDGE_CONTINUOUS, "CONTINUOUS", "Continuous"}};
// Effect descriptions have always named the token's two values; the dump writes it as a flag.
constexpr StateValueName kDebugMonitorToken[] = {{0, "ENABLE", nullptr}, {1, "DISABLE", nullptr}};
constexpr StateValueName kBlendOp[] = {{D3DBLENDOP_ADD, "ADD", "Add"},
                                       {D3DBLENDOP_SUBTRACT, "SUBTRACT", "Subtract"},
                                       {D3DBLENDOP_REVSUBTRACT, "REVSUBTRACT", "RevSubtract"},
                                       {D3DBLENDOP_MIN, "MIN", "Min"},
                                       {D3DBLENDOP_MAX, "MAX", "Max"}};
constexpr StateValueName kTextureOp[] = {
    {D3DTOP_DISABLE, "DISABLE", "Disable"},
    {D3DTOP_SELECTARG1, "SELECTARG1", "SelectArg1"},
    {D3DTOP_SELECTARG2, "SELECTARG2", "SelectArg2"},
    {D3DTOP_MODULATE, "MODULATE", "Modulate"},
    {D3DTOP_MODULATE2X, "MODULATE2X", "Modulate2x"},
    {D3DTOP_MODULATE4X, "MODULATE4X", "Modulate4x"},
    {D3DTOP_ADD, "ADD", "Add"},
    {D3DTOP_ADDSIGNED, "ADDSIGNED", "AddSigned"},
    {D3DTOP_ADDSIGNED2X, "ADDSIGNED2X", "AddSigned2x"},
    {D3DTOP_SUBTRACT, "SUBTRACT", "Subtract"},
    {D3DTOP_ADDSMOOTH, "ADDSMOOTH", "AddSmooth"},
    {D3DTOP_BLENDDIFFUSEALPHA, "BLENDDIFFUSEALPHA", "BlendDiffuseAlpha"},
    {D3DTOP_BLENDTEXTUREALPHA, "BLENDTEXTUREALPHA", "BlendTextureAlpha"},
    {D3DTOP_BLENDFACTORALPHA, "BLENDFACTORALPHA", "BlendFactorAlpha"},
    {D3DTOP_BLENDTEXTUREALPHAPM, "BLENDTEXTUREALPHAPM", "BlendTextureAlphaPM"},
    {D3DTOP_BLENDCURRENTALPHA, "BLENDCURRENTALPHA", "BlendCurrentAlpha"},
    {D3DTOP_PREMODULATE, "PREMODULATE", "Premodulate"},
    {D3DTOP_MODULATEALPHA_ADDCOLOR, "MODULATEALPHA_ADDCOLOR", "ModulateAlpha_AddColor"},
    // The dump has always written this one so; readers of old dumps look for it.
    {D3DTOP_MODULATECOLOR_ADDALPHA, "MODULATECOLOR_ADDALPHA", "ModulateAlpha_AddAlpha"},
    {D3DTOP_MODULATEINVALPHA_ADDCOLOR, "MODULATEINVALPHA_ADDCOLOR", "ModulateInvAlpha_AddColor"},
    {D3DTOP_MODULATEINVCOLOR_ADDALPHA, "MODULATEINVCOLOR_ADDALPHA", "ModulateInvColor_AddAlpha"},
    {D3DTOP_BUMPENVMAP, "BUMPENVMAP", "BumpenvMap"},
    {D3DTOP_BUMPENVMAPLUMINANCE, "BUMPENVMAPLUMINANCE", "BumpenvMapLuminance"},
    {D3DTOP_DOTPRODUCT3, "DOTPRODUCT3", "DotProduct3"},
    {D3DTOP_MULTIPLYADD, "MULTIPLYADD", "MultiplyAdd"},
    {D3DTOP_LERP, "LERP", "Lerp"},
};
constexpr StateValueName kTextureArgument[] = {
    {D3DTA_DIFFUSE, "DIFFUSE", "Diffuse"},
    {D3DTA_CURRENT, "CURRENT", "Current"},
    {D3DTA_TEXTURE, "TEXTURE", "Texture"},
    {D3DTA_TFACTOR, "TFACTOR", "TFactor"},
    {D3DTA_SPECULAR, "SPECULAR", "Specular"},
    {D3DTA_TEMP, "TEMP", "Temp"},
    {D3DTA_SELECTMASK, "SELECTMASK", "SelectMask"},
    {D3DTA_COMPLEMENT, nullptr, "Complement"},
    {D3DTA_ALPHAREPLICATE, nullptr, "AlphaReplicate"},
};
constexpr StateValueName kTexCoordGeneration[] = {
    {D3DTSS_TCI_CAMERASPACENORMAL, "CAMERASPACENORMAL", nullptr},
    {D3DTSS_TCI_CAMERASPACEPOSITION, "CAMERASPACEPOSITION", nullptr},
    {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, "CAMERASPACEREFLECTIONVECTOR", nullptr},
};
constexpr StateValueName kTransformFlags[] = {
    {D3DTTFF_DISABLE, "DISABLE", "Disable"},
    {D3DTTFF_COUNT1, "COUNT1", "Count1"},
    {D3DTTFF_COUNT2, "COUNT2", "Count2"},
    {D3DTTFF_COUNT3, "COUNT3", "Count3"},
    {D3DTTFF_COUNT4, "COUNT4", "Count4"},
    {D3DTTFF_PROJECTED, "PROJECTED", "Projected"},
    {D3DTTFF_COUNT1 | D3DTTFF_PROJECTED, "COUNT1|PROJECTED", nullptr},
    {D3DTTFF_COUNT2 | D3DTTFF_PROJECTED, "COUNT2|PROJECTED", nullptr},
    {D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, "COUNT3|PROJECTED", nullptr},
    {D3DTTFF_COUNT4 | D3DTTFF_PROJECTED, "COUNT4|PROJECTED", nullptr},
};
constexpr StateValueName kAddress[] = {
    {D3DTADDRESS_WRAP, "WRAP", "Wrap"},
    {D3DTADDRESS_MIRROR, "MIRROR", "Mirror"},
    {D3DTADDRESS_CLAMP, "CLAMP", "Clamp"},
    {D3DTADDRESS_BORDER, "BORDER", "Border"},
    {D3DTADDRESS_MIRRORONCE, "MIRRORONCE", "MirrorOnce"},
};
constexpr StateValueName kFilter[] = {{D3DTEXF_NONE, "NONE", "None"},
                                      {D3DTEXF_POINT, "POINT", "Point"},
                                      {D3DTEXF_LINEAR, "LINEAR", "Linear"},
                                      {D3DTEXF_ANISOTROPIC, "ANISOTROPIC", "Anisotropic"}};

constexpr DWORD kAllBits = 0xFFFFFFFF;

// In dump order.
constexpr std::array<DeviceStateInfo, 69> kRenderStates{{
    {D3DRS_ZENABLE, "ZEnable", D3DZB_TRUE, F::Names, "ZEnable", F::Bool, kZBuffer},
    {D3DRS_FILLMODE, "FillMode", D3DFILL_SOLID, F::Names, "FillMode", F::Names, kFill},
    {D3DRS_SHADEMODE, "ShadeMode", D3DSHADE_GOURAUD, F::Names, "ShadeMode", F::Names, kShade},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", TRUE, F::Bool, "ZWriteEnable", F::Bool, {}},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", FALSE, F::Bool, "AlphaTestEnable", F::Bool, {}},
    {D3DRS_LASTPIXEL, "LastPixel", TRUE, F::Bool, "LastPixel", F::Bool, {}},
    {D3DRS_SRCBLEND, "SrcBlend", D3DBLEND_ONE, F::Names, "SrcBlend", F::Names, kBlend},
    {D3DRS_DESTBLEND, "DestBlend", D3DBLEND_ZERO, F::Names, "DestBlend", F::Names, kBlend},
    {D3DRS_CULLMODE, "CullMode", D3DCULL_CCW, F::Names, "CullMode", F::Names, kCull},
    {D3DRS_ZFUNC, "ZFunc", D3DCMP_LESSEQUAL, F::Names, "ZFunc", F::Names, kCompare},
    {D3DRS_ALPHAREF, "AlphaRef", 0, F::Integer, "AlphaRef", F::Integer, {}},
    {D3DRS_ALPHAFUNC, "AlphaFunc", D3DCMP_ALWAYS, F::Names, "AlphaFunc", F::Names, kCompare},
    {D3DRS_DITHERENABLE, "DitherEnable", FALSE, F::Bool, "DitherEnable", F::Bool, {}},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", FALSE, F::Bool, "AlphaBlendEnable", F::Bool, {}},
    {D3DRS_FOGENABLE, "FogEnable", FALSE, F::Bool, "FogEnable", F::Bool, {}},
    {D3DRS_SPECULARENABLE, "SpecularEnable", FALSE, F::Bool, "SpecularEnable", F::Bool, {}},
    {D3DRS_FOGCOLOR, "FogColor", 0, F::Integer, "FogColor", F::Integer, {}},
    {D3DRS_FOGTABLEMODE, "FogTableMode", D3DFOG_NONE, F::Names, "FogTableMode", F::Names, kFog},
    {D3DRS_FOGSTART, "FogStart", FloatBits(0.0f), F::Float, "FogStart", F::Float, {}},
    {D3DRS_FOGEND, "FogEnd", FloatBits(1.0f), F::Float, "FogEnd", F::Float, {}},
    {D3DRS_FOGDENSITY, "FogDensity", FloatBits(1.0f), F::Float, "FogDensity", F::Float, {}},
    {D3DRS_DEPTHBIAS, "DepthBias", 0, F::Float, "DepthBias", F::Integer, {}},
    {D3DRS_RANGEFOGENABLE, "RangeFogEnable", FALSE, F::Bool, "RangeFogEnable", F::Bool, {}},
    {D3DRS_STENCILENABLE, "StencilEnable", FALSE, F::Bool, "StencilEnable", F::Bool, {}},
    {D3DRS_STENCILFAIL, "StencilFail", D3DSTENCILOP_KEEP, F::Names, "StencilFail", F::Names, kStencil},
    {D3DRS_STENCILZFAIL, "StencilZFail", D3DSTENCILOP_KEEP, F::Names, "StencilZFail", F::Names, kStencil},
    {D3DRS_STENCILPASS, "StencilPass", D3DSTENCILOP_KEEP, F::Names, "StencilPass", F::Names, kStencil},
    {D3DRS_STENCILFUNC, "StencilFunc", D3DCMP_ALWAYS, F::Names, "StencilFunc", F::Names, kCompare},
    {D3DRS_STENCILREF, "StencilRef", 0, F::Integer, "StencilRef", F::Integer, {}},
    {D3DRS_STENCILMASK, "StencilMask", kAllBits, F::Integer, "StencilMask", F::Integer, {}},
    {D3DRS_STENCILWRITEMASK, "StencilWriteMask", kAllBits, F::Integer, "StencilWriteMask", F::Integer, {}},
    {D3DRS_TEXTUREFACTOR, "TextureFactor", kAllBits, F::Integer, "TextureFactor", F::Integer, {}},
    {D3DRS_WRAP0, "Wrap0", 0, F::Integer, "Wrap0", F::Integer, {}},
    {D3DRS_WRAP1, "Wrap1", 0, F::Integer, "Wrap1", F::Integer, {}},
    {D3DRS_WRAP2, "Wrap2", 0, F::Integer, "Wrap2", F::Integer, {}},
    {D3DRS_WRAP3, "Wrap3", 0, F::Integer, "Wrap3", F::Integer, {}},
    {D3DRS_WRAP4, "Wrap4", 0, F::Integer, "Wrap4", F::Integer, {}},
    {D3DRS_WRAP5, "Wrap5", 0, F::Integer, "Wrap5", F::Integer, {}},
    {D3DRS_WRAP6, "Wrap6", 0, F::Integer, "Wrap6", F::Integer, {}},
    {D3DRS_WRAP7, "Wrap7", 0, F::Integer, "Wrap7", F::Integer, {}},
    {D3DRS_CLIPPING, "Clipping", TRUE, F::Bool, "Clipping", F::Bool, {}},
    {D3DRS_LIGHTING, "Lighting", TRUE, F::Bool, "Lighting", F::Bool, {}},
    {D3DRS_AMBIENT, "Ambient", 0, F::Integer, "Ambient", F::Integer, {}},
    {D3DRS_FOGVERTEXMODE, "FogVertexMode", D3DFOG_NONE, F::Names, "FogVertexMode", F::Names, kFog},
    {D3DRS_COLORVERTEX, "ColorVertex", TRUE, F::Bool, "ColorVertex", F::Bool, {}},
    {D3DRS_LOCALVIEWER, "LocalViewer", TRUE, F::Bool, "LocalViewer", F::Bool, {}},
    {D3DRS_NORMALIZENORMALS, "NormalizeNormals", FALSE, F::Bool, "NormalizeNormals", F::Bool, {}},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DiffuseMaterialSource", D3DMCS_COLOR1, F::Names, "DiffuseMaterialSource",
     F::Names, kMaterialSource},
    {D3DRS_SPECULARMATERIALSOURCE, "SpecularMaterialSource", D3DMCS_COLOR2, F::Names,
     "SpecularMaterialSource", F::Names, kMaterialSource},
    {D3DRS_AMBIENTMATERIALSOURCE, "AmbientMaterialSource", D3DMCS_MATERIAL, F::Names, "AmbientMaterialSource",
     F::Names, kMaterialSource},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EmissiveMaterialSource", D3DMCS_MATERIAL, F::Names,
     "EmissiveMaterialSource", F::Names, kMaterialSource},
    {D3DRS_VERTEXBLEND, "VertexBlend", D3DVBF_DISABLE, F::Names, "VertexBlend", F::Names, kVertexBlend},
    {D3DRS_CLIPPLANEENABLE, "ClipPlaneEnable", 0, F::Integer, "ClipPlaneEnable", F::Bool, {}},
    {D3DRS_POINTSIZE, "PointSize", FloatBits(1.0f), F::Float, "PointSize", F::Float, {}},
    {D3DRS_POINTSIZE_MIN, "PointSizeMin", FloatBits(1.0f), F::Float, "PointSizeMin", F::Float, {}},
    {D3DRS_POINTSPRITEENABLE, "PointSpriteEnable", FALSE, F::Bool, "PointSpriteEnable", F::Bool, {}},
    {D3DRS_POINTSCALEENABLE, "PointScaleEnable", FALSE, F::Bool, "PointScaleEnable", F::Bool, {}},
    {D3DRS_POINTSCALE_A, "PointScaleA", FloatBits(1.0f), F::Float, "PointScaleA", F::Float, {}},
    {D3DRS_POINTSCALE_B, "PointScaleB", FloatBits(0.0f), F::Float, "PointScaleB", F::Float, {}},
    {D3DRS_POINTSCALE_C, "PointScaleC", FloatBits(0.0f), F::Float, "PointScaleC", F::Float, {}},
    {D3DRS_MULTISAMPLEANTIALIAS, "MultiSampleAntialias", TRUE, F::Bool, "MultisampleAntialias", F::Bool, {}},
    // The dump has always spelled this one so; readers of old dumps look for it.
    {D3DRS_MULTISAMPLEMASK, "MultiSampleMask", kAllBits, F::Integer, "MustisampleMask", F::Integer, {}},
    {D3DRS_PATCHEDGESTYLE, "PatchEdgeStyle", D3DPATCHEDGE_DISCRETE, F::Names, "PatchEdgeStyle", F::Names,
     kPatchEdge},
    {D3DRS_DEBUGMONITORTOKEN, "DebugMonitorToken", 0xBAADCAFE, F::Names, "DebugMonitorToken", F::Bool,
     kDebugMonitorToken},
    {D3DRS_POINTSIZE_MAX, "PointSizeMax", FloatBits(64.0f), F::Float, "PointSizeMax", F::Float, {}},
    {D3DRS_INDEXEDVERTEXBLENDENABLE,
     "IndexedVertexBlendEnable",
     FALSE,
     F::Bool,
     "IndexedVertexBlendEnable",
     F::Bool,
     {}},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", 0x0F, F::Integer, "ColorWriteEnable", F::Bool, {}},
    {D3DRS_TWEENFACTOR, "TweenFactor", FloatBits(0.0f), F::Float, "TweenFactor", F::Float, {}},
    {D3DRS_BLENDOP, "BlendOp", D3DBLENDOP_ADD, F::Names, "BlendOp", F::Names, kBlendOp},
}};

constexpr std::array<DeviceStateInfo, 17> kTextureStageStates{{
    {D3DTSS_COLOROP, "ColorOp", D3DTOP_MODULATE, F::Names, "ColorOp", F::Names, kTextureOp},
    {D3DTSS_COLORARG1, "ColorArg1", D3DTA_TEXTURE, F::Names, "ColorArg1", F::Names, kTextureArgument},
    {D3DTSS_COLORARG2, "ColorArg2", D3DTA_CURRENT, F::Names, "ColorArg2", F::Names, kTextureArgument},
    {D3DTSS_ALPHAOP, "AlphaOp", D3DTOP_SELECTARG1, F::Names, "AlphaOp", F::Names, kTextureOp},
    {D3DTSS_ALPHAARG1, "AlphaArg1", D3DTA_TEXTURE, F::Names, "AlphaArg1", F::Names, kTextureArgument},
    {D3DTSS_ALPHAARG2, "AlphaArg2", D3DTA_CURRENT, F::Names, "AlphaArg2", F::Names, kTextureArgument},
    {D3DTSS_BUMPENVMAT00, "BumpEnvMat00", FloatBits(0.0f), F::Float, "BumpenvMat00", F::Float, {}},
    {D3DTSS_BUMPENVMAT01, "BumpEnvMat01", FloatBits(0.0f), F::Float, "BumpenvMat01", F::Float, {}},
    {D3DTSS_BUMPENVMAT10, "BumpEnvMat10", FloatBits(0.0f), F::Float, "BumpenvMat10", F::Float, {}},
    {D3DTSS_BUMPENVMAT11, "BumpEnvMat11", FloatBits(0.0f), F::Float, "BumpenvMat11", F::Float, {}},
    {D3DTSS_TEXCOORDINDEX, "TexCoordIndex", 0, F::IntegerOrNames, "TexcoordIndex", F::Integer,
     kTexCoordGeneration},
    {D3DTSS_BUMPENVLSCALE, "BumpEnvLScale", FloatBits(0.0f), F::Float, "BumpenvScale", F::Float, {}},
    {D3DTSS_BUMPENVLOFFSET, "BumpEnvLOffset", FloatBits(0.0f), F::Float, "BumpenvLoffSet", F::Float, {}},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TextureTransformFlags", D3DTTFF_DISABLE, F::Names,
     "TextureTransformFlags", F::Names, kTransformFlags},
    {D3DTSS_COLORARG0, "ColorArg0", D3DTA_CURRENT, F::Names, "ColorArg0", F::Names, kTextureArgument},
    {D3DTSS_ALPHAARG0, "AlphaArg0", D3DTA_CURRENT, F::Names, "AlphaArg0", F::Names, kTextureArgument},
    {D3DTSS_RESULTARG, "ResultArg", D3DTA_CURRENT, F::Names, "ResultArg", F::Names, kTextureArgument},
}};

constexpr std::array<DeviceStateInfo, 13> kSamplerStates{{
    {D3DSAMP_ADDRESSU, "AddressU", D3DTADDRESS_WRAP, F::Names, "AddressU", F::Names, kAddress},
    {D3DSAMP_ADDRESSV, "AddressV", D3DTADDRESS_WRAP, F::Names, "AddressV", F::Names, kAddress},
    {D3DSAMP_ADDRESSW, "AddressW", D3DTADDRESS_WRAP, F::Names, "AddressW", F::Names, kAddress},
    {D3DSAMP_BORDERCOLOR, "BorderColor", 0, F::Integer, "BorderColor", F::Integer, {}},
    {D3DSAMP_MAGFILTER, "MagFilter", D3DTEXF_POINT, F::Names, "MagFilter", F::Names, kFilter},
    {D3DSAMP_MINFILTER, "MinFilter", D3DTEXF_POINT, F::Names, "MinFilter", F::Names, kFilter},
    {D3DSAMP_MIPFILTER, "MipFilter", D3DTEXF_NONE, F::Names, "MipFilter", F::Names, kFilter},
    {D3DSAMP_MIPMAPLODBIAS, "MipMapLodBias", 0, F::Float, "MipMapLodBias", F::Float, {}},
    {D3DSAMP_MAXMIPLEVEL, "MaxMipLevel", 0, F::Integer, "MaxMipLevel", F::Integer, {}},
    {D3DSAMP_MAXANISOTROPY, "MaxAnisotropy", 1, F::Integer, "MaxAnisotropy", F::Integer, {}},
    // Seeded by the cache, but neither effect descriptions nor dumps name them.
    {D3DSAMP_SRGBTEXTURE, nullptr, 0, F::None, nullptr, F::None, {}},
    {D3DSAMP_ELEMENTINDEX, nullptr, 0, F::None, nullptr, F::None, {}},
    {D3DSAMP_DMAPOFFSET, nullptr, 0, F::None, nullptr, F::None, {}},
}};

} // namespace

std::span<const DeviceStateInfo> GetRenderStateTable()
{
    return kRenderStates;
}

std::span<const DeviceStateInfo> GetTextureStageStateTable()
{
    return kTextureStageStates;
}

std::span<const DeviceStateInfo> GetSamplerStateTable()
{
    return kSamplerStates;
}

const DeviceStateInfo* FindDeviceState(std::span<const DeviceStateInfo> table, DWORD id)
{
    for (const DeviceStateInfo& state : table)
        if (state.id == id)
            return &state;
    return nullptr;
}
