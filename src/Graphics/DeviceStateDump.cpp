// The dump as a whole, and its transform, material and shader files.
#include "Engine/Graphics/DeviceStateDump.h"

#include "DeviceStateDumpFile.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/Files/CrtFiles.h"
#include "Platform/Files/FileSystem.h"
#include "Platform/Win32/PointerFormat.h"

#include "Engine/Utils/ComReference.h"
#include <memory>
#include <string>

namespace {

using DeviceStateDumpFile::CurrentDevice;
using DeviceStateDumpFile::TextFile;

// Writes a snapshot of the device into a folder as text files and bitmaps. DumpDeviceState checks
// folder and device, creates the folder and then calls one writer per file; the matrix, material
// and shader writers are here. Each of these opens its own file and returns quietly if that fails,
// so one failure does not stop the rest. Matrices come from the device manager's cache, while
// material and shaders are asked of the device itself.
void WriteTransform(FILE* file, const char* title, D3DTRANSFORMSTATETYPE type)
{
    std::fputs(title, file);
    WriteMatrix(file, *CDeviceManager::GetInstance()->GetTransform(type));
}

void WriteColor(FILE* file, const char* title, const D3DCOLORVALUE& color)
{
    std::fprintf(file, "%s: R:%f G:%f B:%f A:%f\n", title, static_cast<double>(color.r),
                 static_cast<double>(color.g), static_cast<double>(color.b), static_cast<double>(color.a));
}

// The text is the address of the shader object, which tells shaders apart within one run but means
// nothing in the next.
template <typename Shader> std::string ShaderAddress(const ComReference<Shader>& shader)
{
    return Platform::FormatPointer(shader.Get());
}

} // namespace

// CreateDirectoryA makes only the last part of the path, so the parent folder must exist already;
// otherwise the writers find no place for their files.
void DumpDeviceState(const char* folder)
{
    if (folder == nullptr || CurrentDevice() == nullptr)
        return;
    // An existing folder is used as it is.
    CreateDirectoryA(folder, nullptr);
    const std::string base = folder;
    WriteRenderStates((base + "\\RenderStates.txt").c_str());
    WriteTextureStageStates((base + "\\TextureStageStates.txt").c_str());
    WriteMatrices((base + "\\Matrices.txt").c_str());
    WriteTextureImages(folder);
    WriteMaterial((base + "\\Material.txt").c_str());
    WriteShaders((base + "\\Shaders.txt").c_str());
}

// Writes four lines of four values, each value followed by a space, including the last of a line.
void WriteMatrix(FILE* file, const D3DMATRIX& matrix)
{
    for (const auto& row : matrix.m) {
        for (const float value : row)
            std::fprintf(file, "%f ", static_cast<double>(value));
        std::fputs("\n", file);
    }
}

// Expects 16 floats in row order and separates them with commas, unlike WriteMatrix.
std::string FormatMatrix(const float* values)
{
    std::string text;
    for (int i = 0; i < 16; ++i) {
        text += FormatString("%f", static_cast<double>(values[i]));
        // The line breaks fall after i = 3, 7, 11 and 15, so the text also ends with one.
        text += i % 4 == 3 ? "\n" : ", ";
    }
    return text;
}

void WriteMatrices(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    WriteTransform(file.get(), "World:\n", D3DTS_WORLD);
    WriteTransform(file.get(), "View:\n", D3DTS_VIEW);
    // This is the projection as the caller set it; a near-plane adjustment goes only to the device
    // and does not show here.
    WriteTransform(file.get(), "Projections:\n", D3DTS_PROJECTION);
    for (int i = 0; i < 8; ++i) {
        const std::string title = FormatString("Texture%02i:\n", i);
        // The texture transform types are consecutive, so i = 7 gives D3DTS_TEXTURE7 under the
        // title Texture07.
        WriteTransform(file.get(), title.c_str(), static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + i));
    }
}

void WriteMaterial(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    // Cleared first so that the file shows zeros if the device does not fill the material in.
    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    WriteColor(file.get(), "Ambient", material.Ambient);
    WriteColor(file.get(), "Diffuse", material.Diffuse);
    WriteColor(file.get(), "Emissive", material.Emissive);
    WriteColor(file.get(), "Specular", material.Specular);
    std::fprintf(file.get(), "Power: %f\n", static_cast<double>(material.Power));
}

void WriteShaders(const char* path)
{
    const TextFile file = DeviceStateDumpFile::Create(path);
    if (file == nullptr)
        return;
    IDirect3DDevice9* device = CurrentDevice();
    ComReference<IDirect3DVertexShader9> vertexShader;
    // GetVertexShader adds a reference to the shader it returns, so it is received into a
    // ComReference and not a bare pointer.
    device->GetVertexShader(vertexShader.Receive());
    ComReference<IDirect3DPixelShader9> pixelShader;
    device->GetPixelShader(pixelShader.Receive());
    std::fprintf(file.get(), "VertexShader: 0x%s\n", ShaderAddress(vertexShader).c_str());
    std::fprintf(file.get(), "PixelShader: 0x%s\n", ShaderAddress(pixelShader).c_str());
}
