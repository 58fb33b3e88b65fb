// A geometry object's description on the debug overlay console, and its selection hooks.
#include "Engine/Scene/ObjectDescription.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <cmath>
#include <cstdio>

namespace {

// Pairs one value of the vertex format's position field with the text printed for it.
struct PositionText {
    DWORD bits;
    const char* text;
};

// These are values of a multi-bit field, not independent flags: D3DFVF_XYZB1 contains the bits of
// both D3DFVF_XYZ and D3DFVF_XYZRHW. They have to be compared for equality after masking.
constexpr PositionText kPositionTexts[] = {
    {D3DFVF_XYZ, "POSITION "},      {D3DFVF_XYZRHW, "POSITION_RHW "}, {D3DFVF_XYZB1, "POSITION_B1 "},
    {D3DFVF_XYZB2, "POSITION_B2 "}, {D3DFVF_XYZB3, "POSITION_B3 "},   {D3DFVF_XYZB4, "POSITION_B4 "},
    {D3DFVF_XYZB5, "POSITION_B5 "}, {D3DFVF_XYZW, "POSITION_W "},
};

// Letters of the texture-map slots, in slot order.
constexpr const char* kMapLetters[kSlotCount] = {"D", "D", "D", "B", "E", "A", "L", "Da", "Ea", "P", "S"};

// Output beyond 255 characters is cut off. Callers here pass numbers and append names and other
// long text to the returned string instead.
std::string Format(const char* format, auto... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, values...);
    return buffer;
}

// Builds the text piece by piece and sends it as several console messages, reusing one string, so
// the order of assignments and AddMessage calls decides what appears on which line.
void DescribeMesh(CDebugInfo& console, unsigned index, Mesh& mesh)
{
    Material* material = mesh.GetMaterial();
    // Three indices make one face, so 36 indices are reported as 12 faces.
    std::string text = Format("Mesh %u: [faces: %u   vertices: %u", index, mesh.GetIndexCount() / 3,
                              static_cast<unsigned>(mesh.GetVertexCount()));
    if (material != nullptr) {
        text += "   material: " + material->GetName() + "   maps: ";
        // Letters are joined without separators, and the first three slots share a letter: slots
        // 0, 1 and 3 in use print as "DDB".
        for (int slot = 0; slot < kSlotCount; ++slot)
            if (material->IsMapUsed(slot))
                text += kMapLetters[slot];
        console.AddMessage("%s", text.c_str());
        text = "   effect: " + material->GetEffect().GetName();
    }
    console.AddMessage("%s", text.c_str());
    std::string format = "   format: " + DescribeVertexFormat(mesh.GetVertexFormat());
    if (material != nullptr && material->NeedsTangents())
        format += " S: TANGENT BINORMAL ";
    if (mesh.GetBoneInfoRange())
        format += " S: TEXCOORD0(3) BLENDINDICES ";
    console.AddMessage("%s\n", format.c_str());
    if (material != nullptr) {
        console.AddMessage("%s", DescribeMaterialColours(material->GetD3DMaterial()).c_str());
        // The effect line has already been sent; clearing the string lets the last message hold
        // just the metadata, if there is some, and the closing bracket.
        text.clear();
        if (!material->GetMetadata().is_null())
            text = "   metadata: " + material->GetMetadata().dump();
    }
    text += "]";
    console.AddMessage("%s", text.c_str());
}

} // namespace

std::string DescribeVertexFormat(DWORD fvf)
{
    std::string text = "S: ";
    // Masking first removes the normal, colour and texture bits. At most one entry can then match,
    // and an unlisted position value adds no text.
    for (const PositionText& position : kPositionTexts)
        if ((fvf & D3DFVF_POSITION_MASK) == position.bits)
            text += position.text;
    if (fvf & D3DFVF_NORMAL)
        text += "NORMAL ";
    if (fvf & D3DFVF_DIFFUSE)
        text += "COLOR0 ";
    if (fvf & D3DFVF_SPECULAR)
        text += "COLOR1 ";
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) {
        // Each texture coordinate set has a two-bit size code, starting at bit 16: set 0 uses bits
        // 16 and 17, set 1 bits 18 and 19.
        const DWORD size = (fvf >> (i * 2 + 16)) & 3;
        // The codes do not equal the float counts; two floats is code 0, the fallback here. For
        // position, normal and one set with code 1, the result is "S: POSITION NORMAL TEXCOORD0(3)
        // ".
        const int floats = size == D3DFVF_TEXTUREFORMAT1   ? 1
                           : size == D3DFVF_TEXTUREFORMAT3 ? 3
                           : size == D3DFVF_TEXTUREFORMAT4 ? 4
                                                           : 2;
        text += Format("TEXCOORD%i(%i) ", static_cast<int>(i), floats);
    }
    return text;
}

std::string DescribeColour(const D3DCOLORVALUE& colour)
{
    return Format("%.2f %.2f %.2f %.2f", colour.r, colour.g, colour.b, colour.a);
}

// Covers diffuse, ambient and specular, in that order; the emissive colour and specular power are
// left out.
std::string DescribeMaterialColours(const D3DMATERIAL9& material)
{
    return "   material props: (D " + DescribeColour(material.Diffuse) + ", A " +
           DescribeColour(material.Ambient) + ", S " + DescribeColour(material.Specular) + ")";
}

// --- the geometry object's hooks of the object-information display ------------------------

void GeomObject::SetSelectionMarked(bool marked)
{
    if (marked)
        SetDebugFlags();
    else
        ClearDebugFlags();
}

void GeomObject::ToggleVisibility()
{
    SetVisible(!m_bVisible, true);
}

// Prints the object's own data first and then one block per mesh, in mesh order. A null
// cameraPosition drops the distance line; otherwise it must point to at least three floats.
void GeomObject::Describe(const float* cameraPosition)
{
    CDebugInfo& console = *CDebugInfo::GetInstance();
    // Names reach the console as arguments, never as the format.
    console.AddMessage("Object: %s", GetName().c_str());
    const D3DXVECTOR3 position = GetInformationPosition();
    console.AddMessage("Position: %f, %f, %f", position.x, position.y, position.z);
    console.AddMessage("Animation time: %f", GetAnimationTimeMs());
    if (cameraPosition != nullptr) {
        const D3DXVECTOR3 offset =
            position - D3DXVECTOR3(cameraPosition[0], cameraPosition[1], cameraPosition[2]);
        console.AddMessage("Distance from camera: %f", D3DXVec3Length(&offset));
    }
    // A root object has no parent to name, so the line is omitted.
    if (GetParent() != nullptr)
        console.AddMessage("Parent: %s", GetParent()->GetName().c_str());
    console.AddMessage("Visible: %s", m_bVisible ? "true" : "false");
    for (int i = 0; i < GetMeshCount(); ++i)
        DescribeMesh(console, static_cast<unsigned>(i), *GetMesh(i));
}
