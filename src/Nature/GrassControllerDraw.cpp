// What the controller draws each frame and the device objects all its areas share:
// the fog records, the vertex shaders of the fog mode and the blade declaration.
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Nature/GrassArea.h"
#include "Nature/GrassController.h"
#include "Nature/SurfaceNet.h"
#include "Nature/VertexShaderFile.h"
#include "Platform/Win32/ErrorNames.h"

#include <algorithm>

namespace {

// The values equal D3DFOG_EXP and D3DFOG_EXP2 of Direct3D 9. Every other mode, D3DFOG_NONE
// included, falls to the linear shader in both name functions below.
constexpr int kFogExp = 1;
constexpr int kFogExp2 = 2;

// The second text takes two strings, the file name and then the assembler's message; the other two
// take the file name alone.
constexpr VertexShaderFileMessages kShaderMessages{
    "Error while generating grass. Failed to open file with shader \"%s\". \n",
    "Error while generating grass. Failed to assemble shader from file \"%s\": %s\n",
    "Error while generating grass. Failed to create vertex shader \"%s\".\n",
};

// Position, then (u, v, blade scale) as the shaders' v7.
constexpr D3DVERTEXELEMENT9 kBladeElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

constexpr UINT kDebugTextX = 400;
constexpr UINT kDebugTextY = 100;
constexpr UINT kDebugLineHeight = 20;
const D3DXCOLOR kDebugTextColor(255.0f, 255.0f, 255.0f, 255.0f);

} // namespace

const char* GrassController::GetVertexShaderFileName(int fogMode)
{
    switch (fogMode) {
    case kFogExp:
        return "GrassFogExp.vsh";
    case kFogExp2:
        return "GrassFogExp2.vsh";
    default:
        return "GrassFogLinear.vsh";
    }
}

// Must tell the same modes apart as GetVertexShaderFileName, because SetFog drops both shaders
// together and each is then reloaded by the same m_Fog.mode.
const char* GrassController::GetProjectionShadowsVertexShaderFileName(int fogMode)
{
    switch (fogMode) {
    case kFogExp:
        return "GrassProjShadowsFogExp.vsh";
    case kFogExp2:
        return "GrassProjShadowsFogExp2.vsh";
    default:
        return "GrassProjShadowsFogLinear.vsh";
    }
}

// Only the mode picks a shader file, so a change of the other fog values keeps the loaded shaders.
// The modes are compared before the record is overwritten. Going from 1 to 2, for example, empties
// both references, and the next GetVertexShader loads GrassFogExp2.vsh.
void GrassController::SetFog(const TFogRecord& fog)
{
    if (fog.mode != m_Fog.mode) {
        m_VertexShader = {};
        m_ProjectionShadowsVertexShader = {};
    }
    m_Fog = fog;
}

ComReference<IDirect3DVertexShader9> GrassController::LoadVertexShader(const char* fileName)
{
    return LoadVertexShaderFile(fileName, kShaderMessages);
}

void GrassController::CreateVertexShader()
{
    m_VertexShader = LoadVertexShader(GetVertexShaderFileName(m_Fog.mode));
}

void GrassController::CreateProjectionShadowsVertexShader()
{
    m_ProjectionShadowsVertexShader = LoadVertexShader(GetProjectionShadowsVertexShaderFileName(m_Fog.mode));
}

// The controller keeps its reference and hands out a plain pointer. Ask again after SetFog rather
// than storing it, since a mode change lets go of the shader behind it.
IDirect3DVertexShader9* GrassController::GetVertexShader()
{
    if (!m_VertexShader)
        CreateVertexShader();
    return m_VertexShader.Get();
}

IDirect3DVertexShader9* GrassController::GetProjectionShadowsVertexShader()
{
    if (!m_ProjectionShadowsVertexShader)
        CreateProjectionShadowsVertexShader();
    return m_ProjectionShadowsVertexShader.Get();
}

IDirect3DVertexDeclaration9* GrassController::GetVertexDeclaration()
{
    // The layout does not depend on the fog, so SetFog leaves it alone and one declaration serves
    // every mode.
    if (m_VertexDeclaration)
        return m_VertexDeclaration.Get();
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const HRESULT hr =
        CDeviceManager::GetInstance()->GetDevice()->CreateVertexDeclaration(kBladeElements, &declaration);
    if (FAILED(hr)) {
        LogPrintf("FAILED to create grass vertex declaration: %s\n", DXGetErrorString(hr));
        return nullptr;
    }
    m_VertexDeclaration = ComReference<IDirect3DVertexDeclaration9>::Adopt(declaration);
    return declaration;
}

void GrassController::Render()
{
    Camera* camera = m_pScene != nullptr ? m_pScene->GetCurrentCamera() : nullptr;
    // Without a camera the areas keep the distances of the last view.
    if (camera != nullptr) {
        const float* eye = camera->GetPosition();
        const D3DXVECTOR3 eyePosition(eye[0], eye[1], eye[2]);
        // The eye distances must be updated before the sort below, which orders the areas by them.
        for (const auto& area : m_Areas)
            area->SetViewPosition(eyePosition);
    }
    // Far to near, so that soft grass blends over what lies behind it.
    std::sort(m_Areas.begin(), m_Areas.end(),
              [](const auto& a, const auto& b) { return a->GetEyeDistance() > b->GetEyeDistance(); });
    // The sort moved the entries of m_Areas themselves, so an area's index can differ from one
    // frame to the next.
    for (const auto& area : m_Areas)
        area->Render(0);
}

// Writes one text line per area, at y = 100, 120, 140 and so on, in the order of m_Areas, which
// the last Render left far to near. Areas that share a surface net each draw it again.
void GrassController::DrawDebugInfo()
{
    CDebugInfo& overlay = *CDebugInfo::GetInstance();
    UINT y = kDebugTextY;
    for (const auto& area : m_Areas) {
        const SurfaceNet* net = area->GetSurface();
        // An area may have no net, or one that is not built yet; its own debug drawing and its
        // text line still follow.
        if (net != nullptr && net->IsBuilt())
            net->GetNet().DebugDraw(overlay);
        area->DebugDraw();
        const std::string text =
            FormatString("%s Rendered sub areas: %d", area->GetSurfaceName().c_str(), area->GetDrawnCount());
        overlay.DrawText(kDebugTextX, y, text.c_str(), kDebugTextColor);
        y += kDebugLineHeight;
    }
}

// Passes the point and direction on to each area. It leaves the order of the areas themselves
// alone, which Render sets.
void GrassController::SortTriangles(const D3DXVECTOR3& point, bool farFirst)
{
    for (const auto& area : m_Areas)
        area->SortTriangles(point, farFirst);
}
