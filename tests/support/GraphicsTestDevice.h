// Shared set-up of the device-layer tests: a reference device handed to a fresh
// CDeviceManager, with the device's call log at hand.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>
#include <vector>

namespace GraphicsTest {

using Platform::D3D9Call;

inline Platform::WindowedDeviceDesc WindowedDesc(UINT width = 640, UINT height = 480)
{
    return {.width = width,
            .height = height,
            .depthFormat = D3DFMT_D24S8,
            .presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE};
}

inline D3DPRESENT_PARAMETERS WindowedParams(UINT width = 640, UINT height = 480)
{
    return Platform::WindowedPresentParams(WindowedDesc(width, height));
}

class DeviceLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::ResetReferenceDeviceConfig();
        ConfigureDevice(Platform::GetReferenceDeviceConfig());
        Platform::GetD3D9TestHooks().Reset();
        m_reference.emplace(WindowedDesc());
        direct3D = m_reference->Direct3D();
        ASSERT_NE(direct3D, nullptr);
        ASSERT_EQ(m_reference->Result(), D3D_OK);
        device = m_reference->Device();
        params = m_reference->Params();
        manager = CDeviceManager::GetInstance();
        manager->SetDevice(device);
        logStart = GetProgramLog().GetText().size();
    }

    void TearDown() override
    {
        // The buffer managers go first, as in the application's final clean-up.
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
        m_reference.reset();
        Platform::GetD3D9TestHooks().Reset();
        Platform::ResetReferenceDeviceConfig();
    }

    // Lets a test change the configuration before the device is created.
    virtual void ConfigureDevice(Platform::ReferenceDeviceConfig&) {}

    static Platform::D3D9TestHooks& Hooks() { return Platform::GetD3D9TestHooks(); }

    // Starts an empty call log.
    static void StartCallLog()
    {
        Hooks().EnableCallLog();
        Hooks().ClearCallLog();
    }
    static size_t Calls(D3D9Call call) { return Hooks().CountCalls(call); }
    static size_t AllCalls() { return Hooks().CallLog().size(); }
    // The logged calls of one kind, as text such as "SetRenderState(36, 1065353216)".
    static std::vector<std::string> CallTexts(D3D9Call call)
    {
        std::vector<std::string> texts;
        for (const auto& record : Hooks().CallLog())
            if (record.call == call)
                texts.push_back(record.ToString());
        return texts;
    }

    // What the program log received since the test started.
    std::string NewLogText() const { return GetProgramLog().GetText().substr(logStart); }

    DWORD DeviceRenderState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0;
        device->GetRenderState(state, &value);
        return value;
    }

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
    CDeviceManager* manager = nullptr;
    size_t logStart = 0;

private:
    std::optional<Platform::WindowedDevice> m_reference;
};

inline DWORD Bits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// The arguments of the logged calls of one kind, oldest first.
inline std::vector<std::vector<uint64_t>> CallArgs(D3D9Call call)
{
    std::vector<std::vector<uint64_t>> result;
    for (const auto& record : Platform::GetD3D9TestHooks().CallLog())
        if (record.call == call)
            result.emplace_back(record.args.begin(), record.args.begin() + record.argCount);
    return result;
}

} // namespace GraphicsTest
