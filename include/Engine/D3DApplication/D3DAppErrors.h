// The application's own error codes, their message texts, and the process-wide
// error callback.
#pragma once

#include "Platform/Types.h"

#include <string>

inline constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001u);
inline constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003u);
inline constexpr HRESULT D3DAPPERR_NOWINDOWABLEDEVICES = static_cast<HRESULT>(0x82000004u);
inline constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005u);
inline constexpr HRESULT D3DAPPERR_HALNOTCOMPATIBLE = static_cast<HRESULT>(0x82000006u);
inline constexpr HRESULT D3DAPPERR_NOWINDOWEDHAL = static_cast<HRESULT>(0x82000007u);
inline constexpr HRESULT D3DAPPERR_NODESKTOPHAL = static_cast<HRESULT>(0x82000008u);
inline constexpr HRESULT D3DAPPERR_NOHALTHISMODE = static_cast<HRESULT>(0x82000009u);
inline constexpr HRESULT D3DAPPERR_NONZEROREFCOUNT = static_cast<HRESULT>(0x8200000Au);
inline constexpr HRESULT D3DAPPERR_MEDIANOTFOUND = static_cast<HRESULT>(0x8200000Bu);
inline constexpr HRESULT D3DAPPERR_RESETFAILED = static_cast<HRESULT>(0x8200000Cu);
inline constexpr HRESULT D3DAPPERR_WALLPAPERFAILED = static_cast<HRESULT>(0x8200000Du);

// The English message of an error code, and whether it is shown translated.
struct D3DAppErrorText {
    std::string text;
    bool translated;
};
// Codes the table does not list get the generic message.
D3DAppErrorText GetD3DAppErrorText(HRESULT code);

// Called after a failed check was logged as "Error in %s, line %u\n"; the shell
// installs its crash-report routine here. Empty by default.
using D3DAppErrorCallback = void (*)();
void SetD3DAppErrorCallback(D3DAppErrorCallback callback);
D3DAppErrorCallback GetD3DAppErrorCallback();
// Logs "Error in <file>, line <line>" and calls the error callback when one is set.
void ReportD3DAppError(const char* file, unsigned line);

// The crash report's slots, empty by default. The post-crash callback runs in the
// crashed process once the exception filter tried its dump; the report-sent callback
// when the user chose to send a report. Reading a slot is safe in a signal handler.
using CrashReportCallback = void (*)();
void SetPostCrashCallback(CrashReportCallback callback);
CrashReportCallback GetPostCrashCallback();
void SetReportSentCallback(CrashReportCallback callback);
CrashReportCallback GetReportSentCallback();
