// D3DX effects: an effect file compiled into parameters, techniques and passes, drawn
// pass by pass. The stand-in compiles the effect-file language of our .fx files
// (D3DXEffect/EffectParser.h): parameters with semantics, samplers with sampler_state
// blocks, techniques whose passes set render states and compile shader functions.
//
// Of ID3DXEffect the calls the system makes exist: parameters are found by semantic
// and set by handle; the first technique is the current one. A handle belongs to the
// effect that gave it: any other handle, null included, is D3DERR_INVALIDCALL and
// changes nothing.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Shader.h"

// Begin flags: without them Begin saves the device states the passes set and End
// restores them.
inline constexpr DWORD D3DXFX_DONOTSAVESTATE = 1u << 0;
inline constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 1u << 1;
inline constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 1u << 2;

struct ID3DXEffectPool : IUnknown {};
using LPD3DXEFFECTPOOL = ID3DXEffectPool*;

struct ID3DXEffect : IUnknown {
    // The parameter whose semantic matches (without regard to case); null when none
    // does. `hParameter` must be null (the effect's top level).
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE hParameter, FLOAT f) = 0;
    virtual HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;
    // The values as the setters left them: the first value, the first four (missing
    // ones 0), the rows of a matrix, the texture with a reference for the caller.
    virtual HRESULT GetFloat(D3DXHANDLE hParameter, FLOAT* pf) = 0;
    virtual HRESULT GetVector(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT GetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9** ppTexture) = 0;
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT BeginPass(UINT Pass) = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
};
using LPD3DXEFFECT = ID3DXEffect*;

// Compiles an effect from text. Failures return E_FAIL (D3DERR_INVALIDCALL for missing
// arguments) and, in ppCompilationErrors, lines "(line,col): error: text" with the
// text's own line numbers. Without an include handler #include is an error; pInclude,
// Flags and pPool are accepted for the signature.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude, DWORD Flags,
                         LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
