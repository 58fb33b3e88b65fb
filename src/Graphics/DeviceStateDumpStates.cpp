// The dumped states: their names, the texts of their values and the two state files.
#include "Engine/Graphics/DeviceStateDump.h"

#include "DeviceStateDumpFile.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/CrtFiles.h"

#include <bit>
#include <memory>
#include <span>

namespace {

using DeviceStateDumpFile::CurrentDevice;
using DeviceStateDumpFile::TextFile;

enum class ValueKind {
    Bool,
    Hex,
    Float,
    Fill,
    Shade,
    Cull,
    Blend,
    Compare,
    Fog,
    Stencil,
    MaterialSource,
    VertexBlend,
    Patch,
    BlendOperation,
    Operation,
    Argument,
    TransformFlags,
    Address,
    Filter,
};

struct NamedState {
    DWORD number;
    const char* name;
    ValueKind kind;
};

struct NamedValue {
    DWORD value;
    const char* text;
};

using K = ValueKind;

// In dump order.
constexpr NamedState kRenderStates[] = {
    {7, "ZEnable", K::Bool},
    {8, "FillMode", K::Fill},
    {9, "ShadeMode", K::Shade},
    {14, "ZWriteEnable", K::Bool},
    {15, "AlphaTestEnable", K::Bool},
    {16, "LastPixel", K::Bool},
    {19, "SrcBlend", K::Blend},
    {20, "DestBlend", K::Blend},
    {22, "CullMode", K::Cull},
    {23, "ZFunc", K::Compare},
    {24, "AlphaRef", K::Hex},
    {25, "AlphaFunc", K::Compare},
    {26, "DitherEnable", K::Bool},
    {27, "AlphaBlendEnable", K::Bool},
    {28, "FogEnable", K::Bool},
    {29, "SpecularEnable", K::Bool},
    {34, "FogColor", K::Hex},
    {35, "FogTableMode", K::Fog},
    {36, "FogStart", K::Float},
    {37, "FogEnd", K::Float},
    {38, "FogDensity", K::Float},
    {195, "DepthBias", K::Hex},
    {48, "RangeFogEnable", K::Bool},
    {52, "StencilEnable", K::Bool},
    {53, "StencilFail", K::Stencil},
    {54, "StencilZFail", K::Stencil},
    {55, "StencilPass", K::Stencil},
    {56, "StencilFunc", K::Compare},
    {57, "StencilRef", K::Hex},
    {58, "StencilMask", K::Hex},
    {59, "StencilWriteMask", K::Hex},
    {60, "TextureFactor", K::Hex},
    {128, "Wrap0", K::Hex},
    {129, "Wrap1", K::Hex},
    {130, "Wrap2", K::Hex},
    {131, "Wrap3", K::Hex},
    {132, "Wrap4", K::Hex},
    {133, "Wrap5", K::Hex},
    {134, "Wrap6", K::Hex},
    {135, "Wrap7", K::Hex},
    {136, "Clipping", K::Bool},
    {137, "Lighting", K::Bool},
    {139, "Ambient", K::Hex},
    {140, "FogVertexMode", K::Fog},
    {141, "ColorVertex", K::Bool},
    {142, "LocalViewer", K::Bool},
    {143, "NormalizeNormals", K::Bool},
    {145, "DiffuseMaterialSource", K::MaterialSource},
    {146, "SpecularMaterialSource", K::MaterialSource},
    {147, "AmbientMaterialSource", K::MaterialSource},
    {148, "EmissiveMaterialSource", K::MaterialSource},
    {151, "VertexBlend", K::VertexBlend},
    {152, "ClipPlaneEnable", K::Bool},
    {154, "PointSize", K::Float},
    {155, "PointSizeMin", K::Float},
    {156, "PointSpriteEnable", K::Bool},
    {157, "PointScaleEnable", K::Bool},
    {158, "PointScaleA", K::Float},
    {159, "PointScaleB", K::Float},
    {160, "PointScaleC", K::Float},
    {161, "MultisampleAntialias", K::Bool},
    // The name has always been written this way; readers of old dumps look for it.
    {162, "MustisampleMask", K::Hex},
    {163, "PatchEdgeStyle", K::Patch},
    {165, "DebugMonitorToken", K::Bool},
    {166, "PointSizeMax", K::Float},
    {167, "IndexedVertexBlendEnable", K::Bool},
    {168, "ColorWriteEnable", K::Bool},
    {170, "TweenFactor", K::Float},
    {171, "BlendOp", K::BlendOperation},
};

// In dump order.
constexpr NamedState kTextureStageStates[] = {
    {1, "ColorOp", K::Operation},     {2, "ColorArg1", K::Argument},
    {3, "ColorArg2", K::Argument},    {4, "AlphaOp", K::Operation},
    {5, "AlphaArg1", K::Argument},    {6, "AlphaArg2", K::Argument},
    {7, "BumpenvMat00", K::Float},    {8, "BumpenvMat01", K::Float},
    {9, "BumpenvMat10", K::Float},    {10, "BumpenvMat11", K::Float},
    {11, "TexcoordIndex", K::Hex},    {22, "BumpenvScale", K::Float},
    {23, "BumpenvLoffSet", K::Float}, {24, "TextureTransformFlags", K::TransformFlags},
    {26, "ColorArg0", K::Argument},   {27, "AlphaArg0", K::Argument},
    {28, "ResultArg", K::Argument},
};

constexpr NamedState kSamplerStates[] = {
    {1, "AddressU", K::Address},   {2, "AddressV", K::Address},    {3, "AddressW", K::Address},
    {4, "BorderColor", K::Hex},    {5, "MagFilter", K::Filter},    {6, "MinFilter", K::Filter},
    {7, "MipFilter", K::Filter},   {8, "MipMapLodBias", K::Float}, {9, "MaxMipLevel", K::Hex},
    {10, "MaxAnisotropy", K::Hex},
};

constexpr NamedValue kFill[] = {{1, "Point"}, {2, "WireFrame"}, {3, "Solid"}};
constexpr NamedValue kShade[] = {{1, "Flat"}, {2, "Gouraud"}, {3, "Phong"}};
constexpr NamedValue kCull[] = {{1, "None"}, {2, "Front"}, {3, "Back"}};
constexpr NamedValue kBlend[] = {
    {1, "Zero"},
    {2, "One"},
    {3, "SrcColor"},
    {4, "InvSrcColor"},
    {5, "SrcAlpha"},
    {6, "InvSrcAlpha"},
    {7, "DestAlpha"},
    {8, "InvDestAlpha"},
    {9, "DestColor"},
    {10, "InvDestColor"},
    {11, "SrcAlphaSat"},
    {12, "BothSrcAlpha"},
    {13, "BothInvSrcAlpha"},
};
constexpr NamedValue kCompare[] = {
    {1, "Never"},   {2, "Less"},     {3, "Equal"},        {4, "LessEqual"},
    {5, "Greater"}, {6, "NotEqual"}, {7, "GreaterEqual"}, {8, "Always"},
};
constexpr NamedValue kFog[] = {{0, "None"}, {1, "Exp"}, {2, "Exp2"}, {3, "Linear"}};
constexpr NamedValue kStencil[] = {
    {1, "Keep"},    {2, "Zero"},   {3, "Replace"}, {4, "IncrSat"},
    {5, "DecrSat"}, {6, "Invert"}, {7, "Incr"},    {8, "Decr"},
};
constexpr NamedValue kMaterialSource[] = {{0, "Material"}, {1, "Diffuse"}, {2, "Specular"}};
constexpr NamedValue kVertexBlend[] = {
    {0, "Disable"}, {1, "1Weights"}, {2, "2Weights"}, {3, "3Weights"}, {255, "Tweening"}, {256, "0Weights"},
};
constexpr NamedValue kPatch[] = {{0, "Discrete"}, {1, "Continuous"}};
constexpr NamedValue kBlendOperation[] = {
    {1, "Add"}, {2, "Subtract"}, {3, "RevSubtract"}, {4, "Min"}, {5, "Max"},
};
constexpr NamedValue kOperation[] = {
    {1, "Disable"},
    {2, "SelectArg1"},
    {3, "SelectArg2"},
    {4, "Modulate"},
    {5, "Modulate2x"},
    {6, "Modulate4x"},
    {7, "Add"},
    {8, "AddSigned"},
    {9, "AddSigned2x"},
    {10, "Subtract"},
    {11, "AddSmooth"},
    {12, "BlendDiffuseAlpha"},
    {13, "BlendTextureAlpha"},
    {14, "BlendFactorAlpha"},
    {15, "BlendTextureAlphaPM"},
    {16, "BlendCurrentAlpha"},
    {17, "Premodulate"},
    {18, "ModulateAlpha_AddColor"},
    {19, "ModulateAlpha_AddAlpha"},
    {20, "ModulateInvAlpha_AddColor"},
    {21, "ModulateInvColor_AddAlpha"},
    {22, "BumpenvMap"},
    {23, "BumpenvMapLuminance"},
    {24, "DotProduct3"},
    {25, "MultiplyAdd"},
    {26, "Lerp"},
};
constexpr NamedValue kArgument[] = {
    {0, "Diffuse"}, {1, "Current"},     {2, "Texture"},     {3, "TFactor"},         {4, "Specular"},
    {5, "Temp"},    {15, "SelectMask"}, {16, "Complement"}, {32, "AlphaReplicate"},
};
constexpr NamedValue kTransformFlags[] = {
    {0, "Disable"}, {1, "Count1"}, {2, "Count2"}, {3, "Count3"}, {4, "Count4"}, {256, "Projected"},
};
constexpr NamedValue kAddress[] = {
    {1, "Wrap"}, {2, "Mirror"}, {3, "Clamp"}, {4, "Border"}, {5, "MirrorOnce"}};
constexpr NamedValue kFilter[] = {{0, "None"}, {1, "Point"}, {2, "Linear"}, {3, "Anisotropic"}};

const NamedState* FindState(std::span<const NamedState> table, DWORD number)
{
    for (const NamedState& state : table)
        if (state.number == number)
            return &state;
    return nullptr;
}

// Values are matched whole: a value with modifier or flag bits added has no text.
std::string Lookup(std::span<const NamedValue> table, DWORD value)
{
    for (const NamedValue& entry : table)
        if (entry.value == value)
            return entry.text;
    return {};
}

std::span<const NamedValue> ValueTable(ValueKind kind)
{
    switch (kind) {
    case K::Fill:
        return kFill;
    case K::Shade:
        return kShade;
    case K::Cull:
        return kCull;
    case K::Blend:
        return kBlend;
    case K::Compare:
        return kCompare;
    case K::Fog:
        return kFog;
    case K::Stencil:
        return kStencil;
    case K::MaterialSource:
        return kMaterialSource;
    case K::VertexBlend:
        return kVertexBlend;
    case K::Patch:
        return kPatch;
    case K::BlendOperation:
        return kBlendOperation;
    case K::Operation:
        return kOperation;
    case K::Argument:
        return kArgument;
    case K::TransformFlags:
        return kTransformFlags;
    case K::Address:
        return kAddress;
    case K::Filter:
        return kFilter;
    default:
        return {};
    }
}

std::string ValueText(ValueKind kind, DWORD value)
{
    switch (kind) {
    case K::Bool:
        return value != 0 ? "True" : "False";
    case K::Hex:
        return FormatString("0x%08x", value);
    case K::Float:
        return FormatString("%f", static_cast<double>(std::bit_cast<float>(value)));
    default:
        return Lookup(ValueTable(kind), value);
    }
}

std::string StateName(std::span<const NamedState> table, DWORD number)
{
    const NamedState* state = FindState(table, number);
    return state != nullptr ? state->name : FormatString("Undefined: %u", number);
}

std::string StateValue(std::span<const NamedState> table, DWORD number, DWORD value)
{
    const NamedState* state = FindState(table, number);
    return state != nullptr ? ValueText(state->kind, value) : std::string();
}


} // namespace

void WriteRenderStates(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    for (const NamedState& state : kRenderStates)
        std::fprintf(file.get(), "%s = %s\n", state.name, GetRenderStateText(device, state.number).c_str());
}

void WriteTextureStageStates(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    for (DWORD stage = 0; stage < CDeviceManager::kStageCount; ++stage) {
        std::fprintf(file.get(), "Stage: %u\n", stage);
        for (const NamedState& type : kTextureStageStates)
            std::fprintf(file.get(), "\t%s = %s\n", type.name,
                         GetTextureStageStateText(device, stage, type.number).c_str());
    }
}

std::string GetRenderStateText(IDirect3DDevice9* device, DWORD state)
{
    DWORD value = 0;
    device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value);
    return DumpRenderStateValue(state, value);
}

DWORD GetTextureStageStateValue(IDirect3DDevice9* device, DWORD stage, DWORD type)
{
    DWORD value = 0;
    device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &value);
    return value;
}

std::string GetTextureStageStateText(IDirect3DDevice9* device, DWORD stage, DWORD type)
{
    return DumpTextureStageStateValue(GetTextureStageStateValue(device, stage, type), type);
}

std::string DumpRenderStateName(DWORD state)
{
    return StateName(kRenderStates, state);
}

std::string DumpRenderStateValue(DWORD state, DWORD value)
{
    return StateValue(kRenderStates, state, value);
}

std::string DumpTextureStageStateName(DWORD type)
{
    return StateName(kTextureStageStates, type);
}

std::string DumpTextureStageStateValue(DWORD value, DWORD type)
{
    return StateValue(kTextureStageStates, type, value);
}

std::string DumpSamplerStateName(DWORD state)
{
    return StateName(kSamplerStates, state);
}

std::string DumpSamplerStateValue(DWORD state, DWORD value)
{
    const NamedState* named = FindState(kSamplerStates, state);
    return named != nullptr ? ValueText(named->kind, value) : FormatString("Undefined: %u", state);
}

std::string DumpTransformName(DWORD type)
{
    switch (type) {
    case 2:
        return "View";
    case 3:
        return "Projection";
    case 256:
        return "World";
    default:
        break;
    }
    if (type >= 16 && type <= 23)
        return FormatString("Texture%u", type - 16);
    if (type >= 257 && type <= 259)
        return FormatString("World%u", type - 256);
    return "Undefined";
}
