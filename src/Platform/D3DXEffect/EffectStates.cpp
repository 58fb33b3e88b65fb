/*
 * Turns the state names and value names written in effect text into Direct3D 9 numbers. Two
 * constant tables pair a state's name with its number and the kind of value it takes; a third
 * pairs a kind and a value name with a number. The lookups chain: the kind in the StateInfo from
 * FindRenderState or FindSamplerState is the key FindStateValue needs to read the assigned value.
 * Searches are linear and ignore case, and an unknown name gives an empty optional, leaving the
 * caller to report it. Nothing here changes at run time, so calls may come in any order.
 */
#include "Platform/D3DXEffect/EffectStates.h"

#include <array>
#include <cctype>
#include <utility>

namespace Platform::Effect {
namespace {

// Compares in place, without making lowercase copies. Two empty names would count as equal, but no
// table holds an empty name, so an empty query finds nothing.
bool SameName(std::string_view a, std::string_view b)
{
    // Equal lengths keep b[i] in range in the loop below, and stop a prefix from matching:
    // "BlendOp" is not taken for "BlendOpAlpha".
    if (a.size() != b.size())
        return false;
    // std::tolower needs a value that fits an unsigned char (or EOF). Where char is signed, the
    // byte 0xE9 would arrive as -23 without the cast, which is undefined behaviour.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct NamedState {
    // Views a string literal, so it stays valid for the whole run.
    std::string_view name;
    // The state number does not tell which table it came from: D3DRS_ZENABLE and D3DSAMP_MIPFILTER
    // are both 7. The caller has to remember which lookup it made.
    StateInfo info;
};

// The array's size follows from its entries, so a new state needs just its row. The kind decides
// which value names fit: SrcBlend takes the Blend names, while AlphaRef is a Number and has no
// names in kValues. ZEnable is a ZBuffer and not a Bool because it also accepts UseW. Float marks
// states whose DWORD carries a float's bits, so a FogEnd of 1.0 is 0x3F800000, not 1.
constexpr std::array kRenderStates = {
    NamedState{"ZEnable", {D3DRS_ZENABLE, ValueKind::ZBuffer}},
    NamedState{"FillMode", {D3DRS_FILLMODE, ValueKind::Fill}},
    NamedState{"ShadeMode", {D3DRS_SHADEMODE, ValueKind::Shade}},
    NamedState{"ZWriteEnable", {D3DRS_ZWRITEENABLE, ValueKind::Bool}},
    NamedState{"AlphaTestEnable", {D3DRS_ALPHATESTENABLE, ValueKind::Bool}},
    NamedState{"LastPixel", {D3DRS_LASTPIXEL, ValueKind::Bool}},
    NamedState{"SrcBlend", {D3DRS_SRCBLEND, ValueKind::Blend}},
    NamedState{"DestBlend", {D3DRS_DESTBLEND, ValueKind::Blend}},
    NamedState{"CullMode", {D3DRS_CULLMODE, ValueKind::Cull}},
    NamedState{"ZFunc", {D3DRS_ZFUNC, ValueKind::Compare}},
    NamedState{"AlphaRef", {D3DRS_ALPHAREF, ValueKind::Number}},
    NamedState{"AlphaFunc", {D3DRS_ALPHAFUNC, ValueKind::Compare}},
    NamedState{"DitherEnable", {D3DRS_DITHERENABLE, ValueKind::Bool}},
    NamedState{"AlphaBlendEnable", {D3DRS_ALPHABLENDENABLE, ValueKind::Bool}},
    NamedState{"FogEnable", {D3DRS_FOGENABLE, ValueKind::Bool}},
    NamedState{"SpecularEnable", {D3DRS_SPECULARENABLE, ValueKind::Bool}},
    NamedState{"FogColor", {D3DRS_FOGCOLOR, ValueKind::Number}},
    NamedState{"FogStart", {D3DRS_FOGSTART, ValueKind::Float}},
    NamedState{"FogEnd", {D3DRS_FOGEND, ValueKind::Float}},
    NamedState{"FogDensity", {D3DRS_FOGDENSITY, ValueKind::Float}},
    NamedState{"StencilEnable", {D3DRS_STENCILENABLE, ValueKind::Bool}},
    NamedState{"StencilFail", {D3DRS_STENCILFAIL, ValueKind::StencilOp}},
    NamedState{"StencilZFail", {D3DRS_STENCILZFAIL, ValueKind::StencilOp}},
    NamedState{"StencilPass", {D3DRS_STENCILPASS, ValueKind::StencilOp}},
    NamedState{"StencilFunc", {D3DRS_STENCILFUNC, ValueKind::Compare}},
    NamedState{"StencilRef", {D3DRS_STENCILREF, ValueKind::Number}},
    NamedState{"StencilMask", {D3DRS_STENCILMASK, ValueKind::Number}},
    NamedState{"StencilWriteMask", {D3DRS_STENCILWRITEMASK, ValueKind::Number}},
    NamedState{"TextureFactor", {D3DRS_TEXTUREFACTOR, ValueKind::Number}},
    NamedState{"Lighting", {D3DRS_LIGHTING, ValueKind::Bool}},
    NamedState{"ColorWriteEnable", {D3DRS_COLORWRITEENABLE, ValueKind::Number}},
    NamedState{"BlendOp", {D3DRS_BLENDOP, ValueKind::BlendOp}},
    NamedState{"ScissorTestEnable", {D3DRS_SCISSORTESTENABLE, ValueKind::Bool}},
    NamedState{"SlopeScaleDepthBias", {D3DRS_SLOPESCALEDEPTHBIAS, ValueKind::Float}},
    NamedState{"DepthBias", {D3DRS_DEPTHBIAS, ValueKind::Float}},
    NamedState{"TwoSidedStencilMode", {D3DRS_TWOSIDEDSTENCILMODE, ValueKind::Bool}},
    NamedState{"SrgbWriteEnable", {D3DRS_SRGBWRITEENABLE, ValueKind::Bool}},
    NamedState{"SeparateAlphaBlendEnable", {D3DRS_SEPARATEALPHABLENDENABLE, ValueKind::Bool}},
    NamedState{"SrcBlendAlpha", {D3DRS_SRCBLENDALPHA, ValueKind::Blend}},
    NamedState{"DestBlendAlpha", {D3DRS_DESTBLENDALPHA, ValueKind::Blend}},
    NamedState{"BlendOpAlpha", {D3DRS_BLENDOPALPHA, ValueKind::BlendOp}},
};

// Separate from kRenderStates because the two number ranges overlap. The kinds differ even between
// related entries: MipMapLodBias is a Float passed by its bits, MaxMipLevel a plain integer.
constexpr std::array kSamplerStates = {
    NamedState{"AddressU", {D3DSAMP_ADDRESSU, ValueKind::Address}},
    NamedState{"AddressV", {D3DSAMP_ADDRESSV, ValueKind::Address}},
    NamedState{"AddressW", {D3DSAMP_ADDRESSW, ValueKind::Address}},
    NamedState{"BorderColor", {D3DSAMP_BORDERCOLOR, ValueKind::Number}},
    NamedState{"MagFilter", {D3DSAMP_MAGFILTER, ValueKind::Filter}},
    NamedState{"MinFilter", {D3DSAMP_MINFILTER, ValueKind::Filter}},
    NamedState{"MipFilter", {D3DSAMP_MIPFILTER, ValueKind::Filter}},
    NamedState{"MipMapLodBias", {D3DSAMP_MIPMAPLODBIAS, ValueKind::Float}},
    NamedState{"MaxMipLevel", {D3DSAMP_MAXMIPLEVEL, ValueKind::Number}},
    NamedState{"MaxAnisotropy", {D3DSAMP_MAXANISOTROPY, ValueKind::Number}},
    NamedState{"SrgbTexture", {D3DSAMP_SRGBTEXTURE, ValueKind::Bool}},
};

// The kind is part of the key because names repeat between sets: "Zero" is D3DBLEND_ZERO (1) as a
// blend factor but D3DSTENCILOP_ZERO (2) as a stencil operation.
struct NamedValue {
    ValueKind kind;
    std::string_view name;
    // 0 is a real value here (False, or None for a filter), so it cannot double as "not found".
    DWORD value;
};

// A pair of kind and name must appear once, since the search stops at the first match and would
// not reach a second row. A new ValueKind with named values needs its rows here, or each of its
// names is unknown.
constexpr std::array kValues = {
    NamedValue{ValueKind::Bool, "True", 1},
    NamedValue{ValueKind::Bool, "False", 0},
    NamedValue{ValueKind::ZBuffer, "True", D3DZB_TRUE},
    NamedValue{ValueKind::ZBuffer, "False", D3DZB_FALSE},
    NamedValue{ValueKind::ZBuffer, "UseW", D3DZB_USEW},
    NamedValue{ValueKind::Blend, "Zero", D3DBLEND_ZERO},
    NamedValue{ValueKind::Blend, "One", D3DBLEND_ONE},
    NamedValue{ValueKind::Blend, "SrcColor", D3DBLEND_SRCCOLOR},
    NamedValue{ValueKind::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR},
    NamedValue{ValueKind::Blend, "SrcAlpha", D3DBLEND_SRCALPHA},
    NamedValue{ValueKind::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    NamedValue{ValueKind::Blend, "DestAlpha", D3DBLEND_DESTALPHA},
    NamedValue{ValueKind::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA},
    NamedValue{ValueKind::Blend, "DestColor", D3DBLEND_DESTCOLOR},
    NamedValue{ValueKind::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR},
    NamedValue{ValueKind::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    NamedValue{ValueKind::Blend, "BothSrcAlpha", D3DBLEND_BOTHSRCALPHA},
    NamedValue{ValueKind::Blend, "BothInvSrcAlpha", D3DBLEND_BOTHINVSRCALPHA},
    NamedValue{ValueKind::Blend, "BlendFactor", D3DBLEND_BLENDFACTOR},
    NamedValue{ValueKind::Blend, "InvBlendFactor", D3DBLEND_INVBLENDFACTOR},
    NamedValue{ValueKind::BlendOp, "Add", D3DBLENDOP_ADD},
    NamedValue{ValueKind::BlendOp, "Subtract", D3DBLENDOP_SUBTRACT},
    NamedValue{ValueKind::BlendOp, "RevSubtract", D3DBLENDOP_REVSUBTRACT},
    NamedValue{ValueKind::BlendOp, "Min", D3DBLENDOP_MIN},
    NamedValue{ValueKind::BlendOp, "Max", D3DBLENDOP_MAX},
    NamedValue{ValueKind::Compare, "Never", D3DCMP_NEVER},
    NamedValue{ValueKind::Compare, "Less", D3DCMP_LESS},
    NamedValue{ValueKind::Compare, "Equal", D3DCMP_EQUAL},
    NamedValue{ValueKind::Compare, "LessEqual", D3DCMP_LESSEQUAL},
    NamedValue{ValueKind::Compare, "Greater", D3DCMP_GREATER},
    NamedValue{ValueKind::Compare, "NotEqual", D3DCMP_NOTEQUAL},
    NamedValue{ValueKind::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL},
    NamedValue{ValueKind::Compare, "Always", D3DCMP_ALWAYS},
    NamedValue{ValueKind::Cull, "None", D3DCULL_NONE},
    NamedValue{ValueKind::Cull, "CW", D3DCULL_CW},
    NamedValue{ValueKind::Cull, "CCW", D3DCULL_CCW},
    NamedValue{ValueKind::Fill, "Point", D3DFILL_POINT},
    NamedValue{ValueKind::Fill, "Wireframe", D3DFILL_WIREFRAME},
    NamedValue{ValueKind::Fill, "Solid", D3DFILL_SOLID},
    NamedValue{ValueKind::Shade, "Flat", D3DSHADE_FLAT},
    NamedValue{ValueKind::Shade, "Gouraud", D3DSHADE_GOURAUD},
    NamedValue{ValueKind::StencilOp, "Keep", D3DSTENCILOP_KEEP},
    NamedValue{ValueKind::StencilOp, "Zero", D3DSTENCILOP_ZERO},
    NamedValue{ValueKind::StencilOp, "Replace", D3DSTENCILOP_REPLACE},
    NamedValue{ValueKind::StencilOp, "IncrSat", D3DSTENCILOP_INCRSAT},
    NamedValue{ValueKind::StencilOp, "DecrSat", D3DSTENCILOP_DECRSAT},
    NamedValue{ValueKind::StencilOp, "Invert", D3DSTENCILOP_INVERT},
    NamedValue{ValueKind::StencilOp, "Incr", D3DSTENCILOP_INCR},
    NamedValue{ValueKind::StencilOp, "Decr", D3DSTENCILOP_DECR},
    NamedValue{ValueKind::Address, "Wrap", D3DTADDRESS_WRAP},
    NamedValue{ValueKind::Address, "Mirror", D3DTADDRESS_MIRROR},
    NamedValue{ValueKind::Address, "Clamp", D3DTADDRESS_CLAMP},
    NamedValue{ValueKind::Address, "Border", D3DTADDRESS_BORDER},
    NamedValue{ValueKind::Address, "MirrorOnce", D3DTADDRESS_MIRRORONCE},
    NamedValue{ValueKind::Filter, "None", D3DTEXF_NONE},
    NamedValue{ValueKind::Filter, "Point", D3DTEXF_POINT},
    NamedValue{ValueKind::Filter, "Linear", D3DTEXF_LINEAR},
    NamedValue{ValueKind::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
    NamedValue{ValueKind::Filter, "PyramidalQuad", D3DTEXF_PYRAMIDALQUAD},
    NamedValue{ValueKind::Filter, "GaussianQuad", D3DTEXF_GAUSSIANQUAD},
};

// A template because the two state tables have different lengths and so are different array types.
template <size_t N>
std::optional<StateInfo> Find(const std::array<NamedState, N>& table, std::string_view name)
{
    // The StateInfo is returned by value, so the result does not point into the table.
    for (const NamedState& entry : table)
        if (SameName(entry.name, name))
            return entry.info;
    return std::nullopt;
}

} // namespace

// A sampler name such as "MinFilter" gives nothing here.
std::optional<StateInfo> FindRenderState(std::string_view name)
{
    return Find(kRenderStates, name);
}

// Answers for the names in kSamplerStates alone; "ZEnable" gives nothing.
std::optional<StateInfo> FindSamplerState(std::string_view name)
{
    return Find(kSamplerStates, name);
}

// For example, Compare with "lessequal" gives D3DCMP_LESSEQUAL (4), while Blend with the same name
// gives nothing.
std::optional<DWORD> FindStateValue(ValueKind kind, std::string_view name)
{
    // The kind is tested first, which is cheap and skips the string comparison for rows of other
    // sets.
    for (const NamedValue& entry : kValues)
        if (entry.kind == kind && SameName(entry.name, name))
            return entry.value;
    // Also the answer for Number and Float, which have no rows: their values are written as
    // numbers, not names.
    return std::nullopt;
}

} // namespace Platform::Effect
