// Test hooks of the reference device: a call log, fault injection and simulated
// device loss.
//
// The hooks are process-wide and off by default. With the log off a device call
// costs two flag tests here. The log writes into a ring allocated when it is
// switched on, so recording never allocates; the oldest records are overwritten.
//
//     auto& hooks = Platform::GetD3D9TestHooks();
//     hooks.EnableCallLog();
//     hooks.FailNext(Platform::D3D9Call::CreateTexture, E_OUTOFMEMORY);
//     ...
//     hooks.Reset();   // log off and empty, no pending faults
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9CallIds.h"

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace Platform {

struct D3D9CallRecord {
    D3D9Call call = D3D9Call::Count;
    uint64_t sequence = 0;          // counts every logged call since the log was enabled
    const void* object = nullptr;   // the device or resource the call was made on
    std::array<uint64_t, 6> args{}; // the first six arguments: integers, pointers, float bits
    uint8_t argCount = 0;

    // "SetRenderState(7, 1)"; pointers are written in hexadecimal.
    std::string ToString() const;
};

class D3D9TestHooks {
public:
    void EnableCallLog(size_t capacity = 4096);
    void DisableCallLog();
    bool CallLogEnabled() const { return m_logging; }
    void ClearCallLog();
    // The records still in the ring, oldest first.
    std::vector<D3D9CallRecord> CallLog() const;
    size_t CountCalls(D3D9Call call) const;

    // The next `count` calls of that kind fail with `result` and do nothing else.
    void FailNext(D3D9Call call, HRESULT result, UINT count = 1);
    void ClearFaults();

    // Log off and emptied, faults cleared.
    void Reset();

    // Called by the device at the start of each call: records it when the log is on
    // and returns the injected failure, or S_OK to go on.
    template <typename... Args> HRESULT Enter(D3D9Call call, const void* object, Args... args)
    {
        if (m_logging) [[unlikely]]
            Record(call, object, {ToLogValue(args)...}, sizeof...(Args));
        if (m_faultsPending) [[unlikely]]
            return TakeFault(call);
        return S_OK;
    }

private:
    template <typename T> static uint64_t ToLogValue(T value)
    {
        if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
            return reinterpret_cast<uintptr_t>(value);
        else if constexpr (std::is_same_v<T, float>)
            return std::bit_cast<uint32_t>(value);
        else if constexpr (std::is_enum_v<T>)
            return static_cast<uint64_t>(value);
        else if constexpr (std::is_signed_v<T>)
            return static_cast<uint64_t>(static_cast<int64_t>(value));
        else
            return static_cast<uint64_t>(value);
    }

    void Record(D3D9Call call, const void* object, std::initializer_list<uint64_t> args, size_t count);
    HRESULT TakeFault(D3D9Call call);

    bool m_logging = false;
    bool m_faultsPending = false;
    std::vector<D3D9CallRecord> m_ring;
    size_t m_next = 0;
    uint64_t m_sequence = 0;
    struct Fault {
        HRESULT result = S_OK;
        UINT remaining = 0;
    };
    std::array<Fault, static_cast<size_t>(D3D9Call::Count)> m_faults{};
};

namespace detail {
// Constant-initialised, so it is ready before any static object uses a device.
extern constinit D3D9TestHooks g_d3d9TestHooks;
} // namespace detail

inline D3D9TestHooks& GetD3D9TestHooks()
{
    return detail::g_d3d9TestHooks;
}

// Counters of what a reference device was asked to do since it was created.
struct D3D9DeviceStats {
    uint64_t drawCalls = 0; // draws that passed validation
    uint64_t primitives = 0;
    uint64_t indexedDrawCalls = 0;
    uint64_t userPointerDrawCalls = 0;
    uint64_t rejectedDrawCalls = 0; // draws refused with D3DERR_INVALIDCALL
    uint64_t skippedDrawCalls = 0;  // accepted draws the backend could not express
    uint64_t shaderDrawCalls = 0;   // of those, draws with a vertex or pixel shader
    uint64_t programsCompiled = 0;  // fixed-function programs the backend built
    uint64_t clears = 0;
    uint64_t scenes = 0; // completed BeginScene/EndScene pairs
    uint64_t presents = 0;
    uint64_t resets = 0;
    uint64_t readBacks = 0; // surfaces the backend copied into CPU memory
};

// These accept only devices made by the layer's Direct3DCreate9.
//
// Loses the device as a switch away from full screen does: Present and
// TestCooperativeLevel answer D3DERR_DEVICELOST `lostChecks` times, then
// D3DERR_DEVICENOTRESET until a successful Reset. With 0 the device stays lost
// until AllowDeviceReset.
void SimulateDeviceLoss(IDirect3DDevice9* device, UINT lostChecks = 0);
void AllowDeviceReset(IDirect3DDevice9* device);
D3D9DeviceStats GetDeviceStats(IDirect3DDevice9* device);
// The vertex bytes of the last DrawPrimitiveUP accepted while the call log was on
// (vertex count x stride); empty before the first one.
std::vector<uint8_t> GetLastUserPointerVertices(IDirect3DDevice9* device);

} // namespace Platform
