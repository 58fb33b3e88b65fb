// D3DX shader functions: the assembler, the HLSL compiler and the constant table.
//
// Failures return E_FAIL (bad arguments D3DERR_INVALIDCALL, a missing file
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) and, when the text was read, an error buffer
// holding zero-terminated messages, one a line, each "(line,col): error: text" with line
// and column 1-based in the given source.
//
// Code buffers start with the version token and end with the end token (ShaderTokens.h).
// Assembled code holds the instructions. HLSL code holds, instead of instructions,
// comment blocks for the device and a later rendering backend (HlslCompiler.h):
//   'CTAB'  the constant table in the D3DX layout (Platform::FindConstantTable reads it)
//   'SPIR'  the SPIR-V of the shader, split over as many comments as its size needs
// Resources are looked up with type RT_RCDATA.
#pragma once

#include "Platform/D3DX9/D3DMathTypes.h"
#include "Platform/D3DX9/D3DX9Buffer.h"
#include "Platform/Types.h"

struct IDirect3DDevice9;
struct D3DXVECTOR4;
struct D3DXMATRIX;

// --- Flags --------------------------------------------------------------------------

inline constexpr DWORD D3DXSHADER_DEBUG = 1u << 0;
inline constexpr DWORD D3DXSHADER_SKIPVALIDATION = 1u << 1;
inline constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 1u << 2;
inline constexpr DWORD D3DXSHADER_PACKMATRIX_ROWMAJOR = 1u << 3;
inline constexpr DWORD D3DXSHADER_PACKMATRIX_COLUMNMAJOR = 1u << 4;
inline constexpr DWORD D3DXSHADER_PARTIALPRECISION = 1u << 5;
inline constexpr DWORD D3DXSHADER_FORCE_VS_SOFTWARE_NOOPT = 1u << 6;
inline constexpr DWORD D3DXSHADER_FORCE_PS_SOFTWARE_NOOPT = 1u << 7;
inline constexpr DWORD D3DXSHADER_NO_PRESHADER = 1u << 8;
inline constexpr DWORD D3DXSHADER_AVOID_FLOW_CONTROL = 1u << 9;
inline constexpr DWORD D3DXSHADER_PREFER_FLOW_CONTROL = 1u << 10;
inline constexpr DWORD D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY = 1u << 12;
inline constexpr DWORD D3DXSHADER_IEEE_STRICTNESS = 1u << 13;
inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL0 = 1u << 14;
inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL1 = 0;
inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL2 = (1u << 14) | (1u << 15);
inline constexpr DWORD D3DXSHADER_OPTIMIZATION_LEVEL3 = 1u << 15;
inline constexpr DWORD D3DXSHADER_USE_LEGACY_D3DX9_31_DLL = 1u << 16;

// --- Macros and includes ------------------------------------------------------------

struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};
using LPD3DXMACRO = D3DXMACRO*;

enum D3DXINCLUDE_TYPE { D3DXINC_LOCAL = 0, D3DXINC_SYSTEM = 1 };

// Accepted by the functions below for their signatures; "#include" is not supported.
struct ID3DXInclude {
    virtual HRESULT Open(D3DXINCLUDE_TYPE IncludeType, LPCSTR pFileName, LPCVOID pParentData, LPCVOID* ppData,
                         UINT* pBytes) = 0;
    virtual HRESULT Close(LPCVOID pData) = 0;

protected:
    virtual ~ID3DXInclude() = default;
};
using LPD3DXINCLUDE = ID3DXInclude*;

// --- Constant table -----------------------------------------------------------------

using D3DXHANDLE = LPCSTR;

enum D3DXREGISTER_SET { D3DXRS_BOOL = 0, D3DXRS_INT4 = 1, D3DXRS_FLOAT4 = 2, D3DXRS_SAMPLER = 3 };

enum D3DXPARAMETER_CLASS {
    D3DXPC_SCALAR = 0,
    D3DXPC_VECTOR = 1,
    D3DXPC_MATRIX_ROWS = 2,
    D3DXPC_MATRIX_COLUMNS = 3,
    D3DXPC_OBJECT = 4,
    D3DXPC_STRUCT = 5,
};

enum D3DXPARAMETER_TYPE {
    D3DXPT_VOID = 0,
    D3DXPT_BOOL = 1,
    D3DXPT_INT = 2,
    D3DXPT_FLOAT = 3,
    D3DXPT_STRING = 4,
    D3DXPT_TEXTURE = 5,
    D3DXPT_TEXTURE1D = 6,
    D3DXPT_TEXTURE2D = 7,
    D3DXPT_TEXTURE3D = 8,
    D3DXPT_TEXTURECUBE = 9,
    D3DXPT_SAMPLER = 10,
    D3DXPT_SAMPLER1D = 11,
    D3DXPT_SAMPLER2D = 12,
    D3DXPT_SAMPLER3D = 13,
    D3DXPT_SAMPLERCUBE = 14,
    D3DXPT_PIXELSHADER = 15,
    D3DXPT_VERTEXSHADER = 16,
};

struct D3DXCONSTANTTABLE_DESC {
    LPCSTR Creator;
    DWORD Version;
    UINT Constants;
};

struct D3DXCONSTANT_DESC {
    LPCSTR Name;
    D3DXREGISTER_SET RegisterSet;
    UINT RegisterIndex;
    UINT RegisterCount;
    D3DXPARAMETER_CLASS Class;
    D3DXPARAMETER_TYPE Type;
    UINT Rows;
    UINT Columns;
    UINT Elements;
    UINT StructMembers;
    UINT Bytes;
    LPCVOID DefaultValue;
};

inline constexpr IID IID_ID3DXConstantTable{
    0xAB3C758F, 0x093E, 0x4356, {0xB7, 0x62, 0x4D, 0xB1, 0x8F, 0x1B, 0x3A, 0x01}};

// Handles are the constant's name, or handles handed out by the table. The setters
// write the registers of the constant through the device's shader-constant calls; a
// value longer than the constant is cut to its registers.
struct ID3DXConstantTable : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) = 0;
    virtual HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pConstantDesc, UINT* pCount) = 0;
    virtual UINT GetSamplerIndex(D3DXHANDLE hConstant) = 0;
    virtual D3DXHANDLE GetConstant(D3DXHANDLE hConstant, UINT Index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE hConstant, LPCSTR pName) = 0;
    virtual D3DXHANDLE GetConstantElement(D3DXHANDLE hConstant, UINT Index) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* pDevice) = 0;
    virtual HRESULT SetValue(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, LPCVOID pData, UINT Bytes) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, BOOL b) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, INT n) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, FLOAT f) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const FLOAT* pf,
                                  UINT Count) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant,
                              const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetVectorArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant,
                                   const D3DXVECTOR4* pVector, UINT Count) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetMatrixArray(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant, const D3DXMATRIX* pMatrix,
                                   UINT Count) = 0;
    virtual HRESULT SetMatrixTranspose(IDirect3DDevice9* pDevice, D3DXHANDLE hConstant,
                                       const D3DXMATRIX* pMatrix) = 0;
};
using LPD3DXCONSTANTTABLE = ID3DXConstantTable*;

// --- Functions ----------------------------------------------------------------------

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                           LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER* ppShader,
                           LPD3DXBUFFER* ppErrorMsgs);
HRESULT D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                    DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs);
HRESULT D3DXAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, const D3DXMACRO* pDefines,
                                        LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER* ppShader,
                                        LPD3DXBUFFER* ppErrorMsgs);

// Profiles vs_1_1, vs_2_0, vs_2_a, vs_3_0, ps_1_1 .. ps_1_4, ps_2_0, ps_2_a, ps_2_b, ps_3_0.
HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                          LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                          LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable);
