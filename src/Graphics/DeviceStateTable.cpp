// The engine's one table of device states and of the names of their values.
#include "Engine/Graphics/DeviceStateTable.h"

#include <array>

namespace {

using F = EStateValueForm;

// Value names. Where effect descriptions and dumps spell a value differently, both
// spellings stand in its line; a null spelling means that text does not know the value.
constexpr StateValueName kZBuffer[] = {
    {D3DZB_FALSE, "FALSE", nullptr}, {D3DZB_TRUE, "TRUE", nullptr}, {D3DZB_USEW, "USEW", nullptr}};
// The middle column is the spelling for effect descriptions and the last one the spelling for
// dumps. D3DFILL_SOLID is 3, so a device that returns 3 for the fill mode is dumped as FillMode =
// Solid.
constexpr StateValueName kFill[] = {{D3DFILL_POINT, "POINT", "Point"},
                                    {D3DFILL_WIREFRAME, "WIREFRAME", "WireFrame"},
                                    {D3DFILL_SOLID, "SOLID", "Solid"}};
// The enumeration starts at 1, so a value of 0 matches no line and is dumped as empty text.
constexpr StateValueName kShade[] = {{D3DSHADE_FLAT, "FLAT", "Flat"},
                                     {D3DSHADE_GOURAUD, "GOURAUD", "Gouraud"},
                                     {D3DSHADE_PHONG, "PHONG", "Phong"}};
// The dump names the culled face and not its winding: with clockwise triangles taken as front
// faces, D3DCULL_CW removes the front and D3DCULL_CCW the back. The Direct3D default, D3DCULL_CCW,
// is thus dumped as CullMode = Back.
constexpr StateValueName kCull[] = {
    {D3DCULL_NONE, "NONE", "None"}, {D3DCULL_CW, "CW", "Front"}, {D3DCULL_CCW, "CCW", "Back"}};
// Shared by SrcBlend and DestBlend, so a line added or respelled here changes the text of both. A
// blend value without a line, such as D3DBLEND_BLENDFACTOR, is dumped as empty text.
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
// Shared by the depth, alpha and stencil tests. D3DCMP_LESSEQUAL is 4, so a depth test with that
// value is dumped as ZFunc = LessEqual.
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
// Serves both FogTableMode and FogVertexMode, whose values come from the same Direct3D
// enumeration. D3DFOG_NONE is 0 and has its own line, so fog that is off is dumped as None and not
// as empty text.
constexpr StateValueName kFog[] = {{D3DFOG_NONE, "NONE", "None"},
                                   {D3DFOG_EXP, "EXP", "Exp"},
                                   {D3DFOG_EXP2, "EXP2", "Exp2"},
                                   {D3DFOG_LINEAR, "LINEAR", "Linear"}};
// Serves the fail, depth-fail and pass operations. The Sat spellings stand for the operations that
// clamp at the ends of the stencil range, while Incr and Decr wrap around, so the two pairs must
// stay distinct.
constexpr StateValueName kStencil[] = {
    {D3DSTENCILOP_KEEP, "KEEP", "Keep"},          {D3DSTENCILOP_ZERO, "ZERO", "Zero"},
    {D3DSTENCILOP_REPLACE, "REPLACE", "Replace"}, {D3DSTENCILOP_INCRSAT, "INCRSAT", "IncrSat"},
    {D3DSTENCILOP_DECRSAT, "DECRSAT", "DecrSat"}, {D3DSTENCILOP_INVERT, "INVERT", "Invert"},
    {D3DSTENCILOP_INCR, "INCR", "Incr"},          {D3DSTENCILOP_DECR, "DECR", "Decr"},
};
// The dump calls the two vertex colours by their usual role, Diffuse for D3DMCS_COLOR1 and
// Specular for D3DMCS_COLOR2. A line such as AmbientMaterialSource = Diffuse therefore means that
// the ambient term is taken from the first vertex colour, not from the material's diffuse colour.
constexpr StateValueName kMaterialSource[] = {{D3DMCS_MATERIAL, "MATERIAL", "Material"},
                                              {D3DMCS_COLOR1, "COLOR1", "Diffuse"},
                                              {D3DMCS_COLOR2, "COLOR2", "Specular"}};
// The values are not consecutive: the first four run from 0 to 3, but tweening is 255 and zero
// weights is 256. The names must therefore be found by comparing values, never by using the value
// as an index.
constexpr StateValueName kVertexBlend[] = {
    {D3DVBF_DISABLE, "DISABLE", "Disable"},    {D3DVBF_1WEIGHTS, "1WEIGHTS", "1Weights"},
    {D3DVBF_2WEIGHTS, "2WEIGHTS", "2Weights"}, {D3DVBF_3WEIGHTS, "3WEIGHTS", "3Weights"},
    {D3DVBF_TWEENING, "TWEENING", "Tweening"}, {D3DVBF_0WEIGHTS, "0WEIGHTS", "0Weights"},
};
// Both members of the enumeration are listed, with D3DPATCHEDGE_DISCRETE as 0, so the default is
// dumped by name.
constexpr StateValueName kPatchEdge[] = {{D3DPATCHEDGE_DISCRETE, "DISCRETE", "Discrete"},
                                         {D3DPATCHEDGE_CONTINUOUS, "CONTINUOUS", "Continuous"}};
// Effect descriptions have always named the token's two values; the dump writes it as a flag.
constexpr StateValueName kDebugMonitorToken[] = {{0, "ENABLE", nullptr}, {1, "DISABLE", nullptr}};
// Used by BlendOp alone. D3DBLENDOP_ADD is 1, so the usual additive blend is dumped as BlendOp =
// Add.
constexpr StateValueName kBlendOp[] = {{D3DBLENDOP_ADD, "ADD", "Add"},
                                       {D3DBLENDOP_SUBTRACT, "SUBTRACT", "Subtract"},
                                       {D3DBLENDOP_REVSUBTRACT, "REVSUBTRACT", "RevSubtract"},
                                       {D3DBLENDOP_MIN, "MIN", "Min"},
                                       {D3DBLENDOP_MAX, "MAX", "Max"}};
// Shared by ColorOp and AlphaOp. D3DTOP_MODULATE is 4, so a stage that multiplies its arguments is
// dumped as ColorOp = Modulate. The dump spellings are part of the file's text, so they are not
// derived from the upper-case names by a rule, and a new operation needs both spellings written
// out.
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
// Shared by the colour and alpha arguments and by ResultArg. Complement and AlphaReplicate are
// modifier bits, 0x10 and 0x20, that are normally added to a source. Since the dump matches whole
// values, D3DTA_TEXTURE with the complement bit is 0x12, matches no line and gives empty text.
// D3DTA_DIFFUSE is 0, so the same bit added to it leaves 0x10 and is dumped as Complement.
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
// These lines serve only effect descriptions. The dump writes TexcoordIndex as a number, because
// the low bits carry a coordinate set beside the generation mode: camera-space normals with set 1
// are dumped as 0x00010001.
constexpr StateValueName kTexCoordGeneration[] = {
    {D3DTSS_TCI_CAMERASPACENORMAL, "CAMERASPACENORMAL", nullptr},
    {D3DTSS_TCI_CAMERASPACEPOSITION, "CAMERASPACEPOSITION", nullptr},
    {D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, "CAMERASPACEREFLECTIONVECTOR", nullptr},
};
// D3DTTFF_PROJECTED is 256 and is meant to be added to a count, so each pair has a line of its own
// for matching as a whole. The pairs are spelled for effect descriptions only: COUNT3 with
// PROJECTED is 259, and the dump, which finds a null spelling there, gives empty text for it.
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
// Shared by the U, V and W directions. D3DTADDRESS_WRAP is 1, so an unset value of 0 has no name
// and is dumped as empty text.
constexpr StateValueName kAddress[] = {
    {D3DTADDRESS_WRAP, "WRAP", "Wrap"},
    {D3DTADDRESS_MIRROR, "MIRROR", "Mirror"},
    {D3DTADDRESS_CLAMP, "CLAMP", "Clamp"},
    {D3DTADDRESS_BORDER, "BORDER", "Border"},
    {D3DTADDRESS_MIRRORONCE, "MIRRORONCE", "MirrorOnce"},
};
// Shared by the magnification, minification and mip filters. D3DTEXF_NONE is 0, which for
// MipFilter means that mipmapping is off.
constexpr StateValueName kFilter[] = {{D3DTEXF_NONE, "NONE", "None"},
                                      {D3DTEXF_POINT, "POINT", "Point"},
                                      {D3DTEXF_LINEAR, "LINEAR", "Linear"},
                                      {D3DTEXF_ANISOTROPIC, "ANISOTROPIC", "Anisotropic"}};

// In dump order.
constexpr std::array<DeviceStateInfo, 69> kRenderStates{{
    {D3DRS_ZENABLE, "ZEnable", F::Names, "ZEnable", F::Bool, kZBuffer},
    {D3DRS_FILLMODE, "FillMode", F::Names, "FillMode", F::Names, kFill},
    {D3DRS_SHADEMODE, "ShadeMode", F::Names, "ShadeMode", F::Names, kShade},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", F::Bool, "ZWriteEnable", F::Bool, {}},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", F::Bool, "AlphaTestEnable", F::Bool, {}},
    {D3DRS_LASTPIXEL, "LastPixel", F::Bool, "LastPixel", F::Bool, {}},
    {D3DRS_SRCBLEND, "SrcBlend", F::Names, "SrcBlend", F::Names, kBlend},
    {D3DRS_DESTBLEND, "DestBlend", F::Names, "DestBlend", F::Names, kBlend},
    {D3DRS_CULLMODE, "CullMode", F::Names, "CullMode", F::Names, kCull},
    {D3DRS_ZFUNC, "ZFunc", F::Names, "ZFunc", F::Names, kCompare},
    {D3DRS_ALPHAREF, "AlphaRef", F::Integer, "AlphaRef", F::Integer, {}},
    {D3DRS_ALPHAFUNC, "AlphaFunc", F::Names, "AlphaFunc", F::Names, kCompare},
    {D3DRS_DITHERENABLE, "DitherEnable", F::Bool, "DitherEnable", F::Bool, {}},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", F::Bool, "AlphaBlendEnable", F::Bool, {}},
    {D3DRS_FOGENABLE, "FogEnable", F::Bool, "FogEnable", F::Bool, {}},
    {D3DRS_SPECULARENABLE, "SpecularEnable", F::Bool, "SpecularEnable", F::Bool, {}},
    {D3DRS_FOGCOLOR, "FogColor", F::Integer, "FogColor", F::Integer, {}},
    {D3DRS_FOGTABLEMODE, "FogTableMode", F::Names, "FogTableMode", F::Names, kFog},
    {D3DRS_FOGSTART, "FogStart", F::Float, "FogStart", F::Float, {}},
    {D3DRS_FOGEND, "FogEnd", F::Float, "FogEnd", F::Float, {}},
    {D3DRS_FOGDENSITY, "FogDensity", F::Float, "FogDensity", F::Float, {}},
    {D3DRS_DEPTHBIAS, "DepthBias", F::Float, "DepthBias", F::Integer, {}},
    {D3DRS_RANGEFOGENABLE, "RangeFogEnable", F::Bool, "RangeFogEnable", F::Bool, {}},
    {D3DRS_STENCILENABLE, "StencilEnable", F::Bool, "StencilEnable", F::Bool, {}},
    {D3DRS_STENCILFAIL, "StencilFail", F::Names, "StencilFail", F::Names, kStencil},
    {D3DRS_STENCILZFAIL, "StencilZFail", F::Names, "StencilZFail", F::Names, kStencil},
    {D3DRS_STENCILPASS, "StencilPass", F::Names, "StencilPass", F::Names, kStencil},
    {D3DRS_STENCILFUNC, "StencilFunc", F::Names, "StencilFunc", F::Names, kCompare},
    {D3DRS_STENCILREF, "StencilRef", F::Integer, "StencilRef", F::Integer, {}},
    {D3DRS_STENCILMASK, "StencilMask", F::Integer, "StencilMask", F::Integer, {}},
    {D3DRS_STENCILWRITEMASK, "StencilWriteMask", F::Integer, "StencilWriteMask", F::Integer, {}},
    {D3DRS_TEXTUREFACTOR, "TextureFactor", F::Integer, "TextureFactor", F::Integer, {}},
    {D3DRS_WRAP0, "Wrap0", F::Integer, "Wrap0", F::Integer, {}},
    {D3DRS_WRAP1, "Wrap1", F::Integer, "Wrap1", F::Integer, {}},
    {D3DRS_WRAP2, "Wrap2", F::Integer, "Wrap2", F::Integer, {}},
    {D3DRS_WRAP3, "Wrap3", F::Integer, "Wrap3", F::Integer, {}},
    {D3DRS_WRAP4, "Wrap4", F::Integer, "Wrap4", F::Integer, {}},
    {D3DRS_WRAP5, "Wrap5", F::Integer, "Wrap5", F::Integer, {}},
    {D3DRS_WRAP6, "Wrap6", F::Integer, "Wrap6", F::Integer, {}},
    {D3DRS_WRAP7, "Wrap7", F::Integer, "Wrap7", F::Integer, {}},
    {D3DRS_CLIPPING, "Clipping", F::Bool, "Clipping", F::Bool, {}},
    {D3DRS_LIGHTING, "Lighting", F::Bool, "Lighting", F::Bool, {}},
    {D3DRS_AMBIENT, "Ambient", F::Integer, "Ambient", F::Integer, {}},
    {D3DRS_FOGVERTEXMODE, "FogVertexMode", F::Names, "FogVertexMode", F::Names, kFog},
    {D3DRS_COLORVERTEX, "ColorVertex", F::Bool, "ColorVertex", F::Bool, {}},
    {D3DRS_LOCALVIEWER, "LocalViewer", F::Bool, "LocalViewer", F::Bool, {}},
    {D3DRS_NORMALIZENORMALS, "NormalizeNormals", F::Bool, "NormalizeNormals", F::Bool, {}},
    {D3DRS_DIFFUSEMATERIALSOURCE, "DiffuseMaterialSource", F::Names, "DiffuseMaterialSource", F::Names,
     kMaterialSource},
    {D3DRS_SPECULARMATERIALSOURCE, "SpecularMaterialSource", F::Names, "SpecularMaterialSource", F::Names,
     kMaterialSource},
    {D3DRS_AMBIENTMATERIALSOURCE, "AmbientMaterialSource", F::Names, "AmbientMaterialSource", F::Names,
     kMaterialSource},
    {D3DRS_EMISSIVEMATERIALSOURCE, "EmissiveMaterialSource", F::Names, "EmissiveMaterialSource", F::Names,
     kMaterialSource},
    {D3DRS_VERTEXBLEND, "VertexBlend", F::Names, "VertexBlend", F::Names, kVertexBlend},
    {D3DRS_CLIPPLANEENABLE, "ClipPlaneEnable", F::Integer, "ClipPlaneEnable", F::Bool, {}},
    {D3DRS_POINTSIZE, "PointSize", F::Float, "PointSize", F::Float, {}},
    {D3DRS_POINTSIZE_MIN, "PointSizeMin", F::Float, "PointSizeMin", F::Float, {}},
    {D3DRS_POINTSPRITEENABLE, "PointSpriteEnable", F::Bool, "PointSpriteEnable", F::Bool, {}},
    {D3DRS_POINTSCALEENABLE, "PointScaleEnable", F::Bool, "PointScaleEnable", F::Bool, {}},
    {D3DRS_POINTSCALE_A, "PointScaleA", F::Float, "PointScaleA", F::Float, {}},
    {D3DRS_POINTSCALE_B, "PointScaleB", F::Float, "PointScaleB", F::Float, {}},
    {D3DRS_POINTSCALE_C, "PointScaleC", F::Float, "PointScaleC", F::Float, {}},
    {D3DRS_MULTISAMPLEANTIALIAS, "MultiSampleAntialias", F::Bool, "MultisampleAntialias", F::Bool, {}},
    // The dump has always spelled this one so; readers of old dumps look for it.
    {D3DRS_MULTISAMPLEMASK, "MultiSampleMask", F::Integer, "MustisampleMask", F::Integer, {}},
    {D3DRS_PATCHEDGESTYLE, "PatchEdgeStyle", F::Names, "PatchEdgeStyle", F::Names, kPatchEdge},
    {D3DRS_DEBUGMONITORTOKEN, "DebugMonitorToken", F::Names, "DebugMonitorToken", F::Bool,
     kDebugMonitorToken},
    {D3DRS_POINTSIZE_MAX, "PointSizeMax", F::Float, "PointSizeMax", F::Float, {}},
    {D3DRS_INDEXEDVERTEXBLENDENABLE,
     "IndexedVertexBlendEnable",
     F::Bool,
     "IndexedVertexBlendEnable",
     F::Bool,
     {}},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", F::Integer, "ColorWriteEnable", F::Bool, {}},
    {D3DRS_TWEENFACTOR, "TweenFactor", F::Float, "TweenFactor", F::Float, {}},
    {D3DRS_BLENDOP, "BlendOp", F::Names, "BlendOp", F::Names, kBlendOp},
}};

// A row reads: state id, spelling and form for effect descriptions, spelling and form for dumps,
// then the value names. The names matter only to a form that uses them, so number, float and flag
// rows leave them empty. The dump file follows the order of these rows. Spellings may differ
// between the two columns, as in BumpEnvLScale and BumpenvScale, so neither can stand in for the
// other. The array size must be raised with each added row: too many rows do not compile, while
// too few leave blank entries at the end.
constexpr std::array<DeviceStateInfo, 17> kTextureStageStates{{
    {D3DTSS_COLOROP, "ColorOp", F::Names, "ColorOp", F::Names, kTextureOp},
    {D3DTSS_COLORARG1, "ColorArg1", F::Names, "ColorArg1", F::Names, kTextureArgument},
    {D3DTSS_COLORARG2, "ColorArg2", F::Names, "ColorArg2", F::Names, kTextureArgument},
    {D3DTSS_ALPHAOP, "AlphaOp", F::Names, "AlphaOp", F::Names, kTextureOp},
    {D3DTSS_ALPHAARG1, "AlphaArg1", F::Names, "AlphaArg1", F::Names, kTextureArgument},
    {D3DTSS_ALPHAARG2, "AlphaArg2", F::Names, "AlphaArg2", F::Names, kTextureArgument},
    {D3DTSS_BUMPENVMAT00, "BumpEnvMat00", F::Float, "BumpenvMat00", F::Float, {}},
    {D3DTSS_BUMPENVMAT01, "BumpEnvMat01", F::Float, "BumpenvMat01", F::Float, {}},
    {D3DTSS_BUMPENVMAT10, "BumpEnvMat10", F::Float, "BumpenvMat10", F::Float, {}},
    {D3DTSS_BUMPENVMAT11, "BumpEnvMat11", F::Float, "BumpenvMat11", F::Float, {}},
    {D3DTSS_TEXCOORDINDEX, "TexCoordIndex", F::IntegerOrNames, "TexcoordIndex", F::Integer,
     kTexCoordGeneration},
    {D3DTSS_BUMPENVLSCALE, "BumpEnvLScale", F::Float, "BumpenvScale", F::Float, {}},
    {D3DTSS_BUMPENVLOFFSET, "BumpEnvLOffset", F::Float, "BumpenvLoffSet", F::Float, {}},
    {D3DTSS_TEXTURETRANSFORMFLAGS, "TextureTransformFlags", F::Names, "TextureTransformFlags", F::Names,
     kTransformFlags},
    {D3DTSS_COLORARG0, "ColorArg0", F::Names, "ColorArg0", F::Names, kTextureArgument},
    {D3DTSS_ALPHAARG0, "AlphaArg0", F::Names, "AlphaArg0", F::Names, kTextureArgument},
    {D3DTSS_RESULTARG, "ResultArg", F::Names, "ResultArg", F::Names, kTextureArgument},
}};

// The rows without names keep their states present in the table while the dump treats them as
// unnamed: FindDeviceState finds D3DSAMP_SRGBTEXTURE, but DumpSamplerStateName answers Undefined:
// 11. Giving such a row a dump name is not enough for a useful dump, since the form None produces
// no text; name and form have to change together. MipMapLodBias is a float held in a DWORD, so a
// bias of -1 arrives as 0xbf800000 and is dumped as -1.000000.
constexpr std::array<DeviceStateInfo, 13> kSamplerStates{{
    {D3DSAMP_ADDRESSU, "AddressU", F::Names, "AddressU", F::Names, kAddress},
    {D3DSAMP_ADDRESSV, "AddressV", F::Names, "AddressV", F::Names, kAddress},
    {D3DSAMP_ADDRESSW, "AddressW", F::Names, "AddressW", F::Names, kAddress},
    {D3DSAMP_BORDERCOLOR, "BorderColor", F::Integer, "BorderColor", F::Integer, {}},
    {D3DSAMP_MAGFILTER, "MagFilter", F::Names, "MagFilter", F::Names, kFilter},
    {D3DSAMP_MINFILTER, "MinFilter", F::Names, "MinFilter", F::Names, kFilter},
    {D3DSAMP_MIPFILTER, "MipFilter", F::Names, "MipFilter", F::Names, kFilter},
    {D3DSAMP_MIPMAPLODBIAS, "MipMapLodBias", F::Float, "MipMapLodBias", F::Float, {}},
    {D3DSAMP_MAXMIPLEVEL, "MaxMipLevel", F::Integer, "MaxMipLevel", F::Integer, {}},
    {D3DSAMP_MAXANISOTROPY, "MaxAnisotropy", F::Integer, "MaxAnisotropy", F::Integer, {}},
    // Seeded by the cache, but neither effect descriptions nor dumps name them.
    {D3DSAMP_SRGBTEXTURE, nullptr, F::None, nullptr, F::None, {}},
    {D3DSAMP_ELEMENTINDEX, nullptr, F::None, nullptr, F::None, {}},
    {D3DSAMP_DMAPOFFSET, nullptr, F::None, nullptr, F::None, {}},
}};

} // namespace

// The view refers to a constant array that lives as long as the program, so it and pointers to its
// rows may be kept. Some rows use a different form for each text. DepthBias is a float in effect
// descriptions, but the dump shows its bits, so 1.0 appears as 0x3f800000. ClipPlaneEnable and
// ColorWriteEnable are masks that the dump reduces to a flag: 0 gives False and any other mask
// True, so the single planes or channels cannot be read from it.
std::span<const DeviceStateInfo> GetRenderStateTable()
{
    return kRenderStates;
}

// Holds the states that are set per texture stage. The same rows serve each stage, and the caller
// supplies the stage number when it asks the device for a value.
std::span<const DeviceStateInfo> GetTextureStageStateTable()
{
    return kTextureStageStates;
}

// Sampler states are a separate group in Direct3D 9, set by SetSamplerState and not by
// SetTextureStageState, so their ids belong to this table alone.
std::span<const DeviceStateInfo> GetSamplerStateTable()
{
    return kSamplerStates;
}

// The id has meaning only together with its table: D3DTSS_COLOROP and D3DSAMP_ADDRESSU are both 1,
// so searching the wrong table returns a plausible but unrelated row instead of null. The result
// points into the table given and stays usable as long as that table does; for the tables above
// that is the whole run.
const DeviceStateInfo* FindDeviceState(std::span<const DeviceStateInfo> table, DWORD id)
{
    // A plain scan, since the rows stand in dump order and not sorted by id. If an id appeared
    // twice, the first row would win.
    for (const DeviceStateInfo& state : table)
        if (state.id == id)
            return &state;
    // Null means that the table has no row for the id. A row without names is still returned, so
    // callers that need a spelling must test for it as well.
    return nullptr;
}
