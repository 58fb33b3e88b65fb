// A debugging aid that writes the Direct3D state of one draw call into a folder:
// render states, texture-stage states, the cached transforms, the bound textures as
// bitmaps, the material and the bound shaders. States with a known set of values are
// written by name.
//
// The states, textures, material and shaders are read from the device of the
// process-wide CDeviceManager; the transforms from the manager's cached matrices.
#pragma once

#include "Engine/Utils/System/FileHelpers.h"

#include "Platform/D3D9.h"

#include <cstdio>
#include <string>
#include <string_view>

// Creates the folder (an existing one is used as it is) and writes into it, in this
// order: RenderStates.txt, TextureStageStates.txt, Matrices.txt, the texture images,
// Material.txt and Shaders.txt. The folder is used as given: callers that build it
// from scene names pass those through MakeSafePathComponent. A file that can't be
// created is skipped. Nothing is written without a device.
void DumpDeviceState(const char* folder);

// One file each, at the given path.
void WriteRenderStates(const char* path);
void WriteTextureStageStates(const char* path);
void WriteMatrices(const char* path);
void WriteMaterial(const char* path);
void WriteShaders(const char* path);
// "Texture_<stage>_<level>.bmp" for the levels of a 2D texture, and
// "Texture_<stage>_<face>_<level>.bmp" for the faces of each level of a cube texture,
// for stages 0 up to the first stage without a texture.
void WriteTextureImages(const char* folder);

// Four lines, one per row, each value written as "%f ".
void WriteMatrix(FILE* file, const D3DMATRIX& matrix);
// The sixteen values as "%f", separated by ", " within a row and ending each row in "\n".
std::string FormatMatrix(const float* values);

// Names and value texts. A number not in the tables is named "Undefined: <number>";
// a value its table does not list gives an empty text.
std::string DumpRenderStateName(DWORD state);
std::string DumpRenderStateValue(DWORD state, DWORD value);
std::string DumpTextureStageStateName(DWORD type);
std::string DumpTextureStageStateValue(DWORD value, DWORD type);
std::string DumpSamplerStateName(DWORD state);
std::string DumpSamplerStateValue(DWORD state, DWORD value);
std::string DumpTransformName(DWORD type);

// The device's current values and their texts.
std::string GetRenderStateText(IDirect3DDevice9* device, DWORD state);
DWORD GetTextureStageStateValue(IDirect3DDevice9* device, DWORD stage, DWORD type);
std::string GetTextureStageStateText(IDirect3DDevice9* device, DWORD stage, DWORD type);

// Saves the surface as a BMP file.
HRESULT SaveSurfaceBmp(const char* path, IDirect3DSurface9* surface);

// The folder of one dumped draw, relative to the current folder:
// "<object>_Mesh<mesh>_Pass<pass>" with two-digit numbers and the object name made
// safe.
std::string FormatDumpFolderName(const char* objectName, UINT mesh, UINT pass);
