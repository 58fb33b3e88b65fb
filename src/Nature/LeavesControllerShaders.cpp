// The leaf vertex shaders: one plain (lit or unlit) and one projected-shadow pair per fog
// family, assembled the first time a Leaves needs them and kept until the controller goes.
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/Leaves.h"
#include "Nature/LeavesController.h"
#include "Nature/VertexShaderFile.h"
#include "Platform/Win32/ErrorNames.h"

namespace {

constexpr int kFogExp = 1;
constexpr int kFogExp2 = 2;

constexpr VertexShaderFileMessages kPlainMessages{
    "Error while initializing leafs. No file with shader.\n",
    "Error while initializing leafs. Failed to assemble shader from file '%s': %s.\n",
    "Error while initializing leafs. Failed to create vertex shader.\n",
};
constexpr VertexShaderFileMessages kProjectionShadowMessages{
    "Error while initializing leafs. No file with shader LeavesProjShadows.vsh.\n",
    "Error while initializing leafs. Failed to assemble shader from file '%s': %s.\n",
    "Error while initializing leafs. Failed to create vertex shader with projection shadows.\n",
};

// The leaf mesh layout, 40 bytes: position, normal, two texture-coordinate sets.
constexpr D3DVERTEXELEMENT9 kLeafElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

} // namespace

const char* LeavesController::GetVertexShaderFileName(int fogMode, bool lighting)
{
    switch (fogMode) {
    case kFogExp:
        return lighting ? "LeavesFogExp.vsh" : "LeavesNoLightingFogExp.vsh";
    case kFogExp2:
        return lighting ? "LeavesFogExp2.vsh" : "LeavesNoLightingFogExp2.vsh";
    default:
        return lighting ? "LeavesFogLinear.vsh" : "LeavesNoLightingFogLinear.vsh";
    }
}

const char* LeavesController::GetProjectionShadowsVertexShaderFileName(int fogMode)
{
    switch (fogMode) {
    case kFogExp:
        return "LeavesProjShadowsFogExp.vsh";
    case kFogExp2:
        return "LeavesProjShadowsFogExp2.vsh";
    default:
        return "LeavesProjShadowsFogLinear.vsh";
    }
}

LeavesController::FogFamily LeavesController::FamilyOf(int fogMode)
{
    switch (fogMode) {
    case kFogExp:
        return kExp;
    case kFogExp2:
        return kExp2;
    default:
        return kLinear;
    }
}

void LeavesController::SetFog(const TFogRecord& fog)
{
    m_Fog = fog;
    for (const auto& leaves : m_Leaves) {
        if (leaves->GetUseEffect()) {
            GeomObject* object = leaves->GetObject();
            object->SetFogEnable(fog.mode != 0);
            object->SetFogDensity(fog.density);
            object->SetFogColor(fog.color);
        } else {
            GiveShaders(*leaves);
        }
    }
}

// A slot is filled once, by the first Leaves that needs it, whatever the lighting of the
// others; a failed one stays empty and is tried again at the next SetFog.
void LeavesController::GiveShaders(Leaves& leaves)
{
    FamilyShaders& family = m_Shaders[FamilyOf(m_Fog.mode)];
    if (!family.plain.shader)
        CreateShader(GetVertexShaderFileName(m_Fog.mode, leaves.GetLighting()), false, family.plain.shader,
                     family.plain.declaration);
    if (!family.projectionShadows.shader)
        CreateShader(GetProjectionShadowsVertexShaderFileName(m_Fog.mode), true,
                     family.projectionShadows.shader, family.projectionShadows.declaration);
    leaves.SetVertexShader(family.plain.shader.Get());
    leaves.SetVertexDeclaration(family.plain.declaration.Get());
    leaves.SetProjectionShadowShader(family.projectionShadows.shader.Get());
    leaves.SetProjectionShadowDeclaration(family.projectionShadows.declaration.Get());
}

// The file is closed on every path (LoadVertexShaderFile reads it whole first), so a slot
// that fails at every frame leaves no files open.
bool LeavesController::CreateShader(const char* fileName, bool projectionShadows,
                                    ComReference<IDirect3DVertexShader9>& shader,
                                    ComReference<IDirect3DVertexDeclaration9>& declaration)
{
    ComReference<IDirect3DVertexShader9> created =
        LoadVertexShaderFile(fileName, projectionShadows ? kProjectionShadowMessages : kPlainMessages);
    if (!created)
        return false;
    IDirect3DVertexDeclaration9* elements = nullptr;
    const HRESULT hr =
        CDeviceManager::GetInstance()->GetDevice()->CreateVertexDeclaration(kLeafElements, &elements);
    if (FAILED(hr)) {
        LogPrintf("FAILED to create leaves vertex declaration: %s\n", DXGetErrorString(hr));
        return false;
    }
    declaration = ComReference<IDirect3DVertexDeclaration9>::Adopt(elements);
    shader = std::move(created);
    return true;
}
