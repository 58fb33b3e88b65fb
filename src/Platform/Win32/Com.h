// COM start-up and object creation over the layer's own class table.
//
// CoCreateInstance knows the classes that parts of the layer (or tests) register with
// Platform::RegisterComClass; any other class answers REGDB_E_CLASSNOTREG, as an
// unregistered class does on Windows.
#pragma once

#include "Platform/Types.h"

#include <functional>

inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

// S_OK the first time on a thread, S_FALSE when the thread had it already (each
// success needs its CoUninitialize); RPC_E_CHANGED_MODE for the other threading model.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void CoUninitialize();

// CO_E_NOTINITIALIZED on a thread without CoInitialize; REGDB_E_CLASSNOTREG for a
// class nobody registered, also when it is registered only for other contexts.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

// Proxy security (CoSetProxyBlanket). In-process objects have no proxy: the call
// accepts any interface and changes nothing. Exported by "ole32.dll".
inline constexpr DWORD RPC_C_AUTHN_NONE = 0;
inline constexpr DWORD RPC_C_AUTHN_WINNT = 10;
inline constexpr DWORD RPC_C_AUTHZ_NONE = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
inline constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
inline constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
inline constexpr DWORD EOAC_NONE = 0;
using RPC_AUTH_IDENTITY_HANDLE = void*;

HRESULT CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc, WCHAR* pServerPrincName,
                          DWORD dwAuthnLevel, DWORD dwImpLevel, RPC_AUTH_IDENTITY_HANDLE pAuthInfo,
                          DWORD dwCapabilities);

namespace Platform {

// Registers "ole32.dll" with CoSetProxyBlanket; runs once before every program's entry.
bool RegisterOle32Exports();
inline const bool kOle32ExportsRegistered = RegisterOle32Exports();

// Makes one object of a class and hands out the interface `riid` of it.
using ComClassFactory = std::function<HRESULT(IUnknown* outer, REFIID riid, void** object)>;

// Registers (or replaces) the in-process class `clsid`.
void RegisterComClass(REFCLSID clsid, ComClassFactory factory);
void UnregisterComClass(REFCLSID clsid);

} // namespace Platform
