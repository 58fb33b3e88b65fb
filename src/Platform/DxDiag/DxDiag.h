// The DirectX diagnostic provider, as far as the system reads it: the root container
// holds "DxDiag_DisplayDevices", whose children ("0", "1", ...) are the attached
// adapters of the reference configuration (D3D9Config.h) with the text properties
// "szDescription", "szKeyDeviceID" (the plug-and-play id) and
// "szDisplayMemoryEnglish" ("<megabytes> MB").
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Variant.h"

inline constexpr CLSID CLSID_DxDiagProvider{
    0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
inline constexpr IID IID_IDxDiagProvider{
    0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
inline constexpr IID IID_IDxDiagContainer{
    0x7D0F462F, 0x4064, 0x4862, {0xBC, 0x7F, 0x93, 0x3E, 0x50, 0x58, 0xC1, 0x0F}};

inline constexpr DWORD DXDIAG_DX9_SDK_VERSION = 111;
inline constexpr HRESULT DXDIAG_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

struct DXDIAG_INIT_PARAMS {
    DWORD dwSize;
    DWORD dwDxDiagHeaderVersion;
    BOOL bAllowWHQLChecks;
    LPVOID pReserved;
};

struct IDxDiagContainer : IUnknown {
    virtual HRESULT GetNumberOfChildContainers(DWORD* pdwCount) = 0;
    // The name of child dwIndex into a buffer of cchContainer characters.
    virtual HRESULT EnumChildContainerNames(DWORD dwIndex, LPWSTR pwszContainer, DWORD cchContainer) = 0;
    virtual HRESULT GetChildContainer(LPCWSTR pwszContainer, IDxDiagContainer** ppInstance) = 0;
    virtual HRESULT GetNumberOfProps(DWORD* pdwCount) = 0;
    virtual HRESULT EnumPropNames(DWORD dwIndex, LPWSTR pwszPropName, DWORD cchPropName) = 0;
    // The property's value (VariantClear frees it); E_INVALIDARG for an unknown name.
    virtual HRESULT GetProp(LPCWSTR pwszPropName, VARIANT* pvarProp) = 0;
};

struct IDxDiagProvider : IUnknown {
    // dwSize must be the record's size and the header version DXDIAG_DX9_SDK_VERSION.
    virtual HRESULT Initialize(DXDIAG_INIT_PARAMS* pParams) = 0;
    // E_FAIL before Initialize.
    virtual HRESULT GetRootContainer(IDxDiagContainer** ppInstance) = 0;
};

namespace Platform::DxDiag {

// Registers the provider class. Runs once before every program's entry.
bool RegisterDxDiagProvider();
inline const bool kDxDiagProviderRegistered = RegisterDxDiagProvider();

} // namespace Platform::DxDiag
