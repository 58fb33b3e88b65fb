// libFuzzer target of the controlled camera's state file: fuzzed bytes become
// "ControlledCameraStates.bin" in a scratch working folder, the camera is created from it
// (record 1 may start it), then runs an input tick with a digit, mouse look and pan held,
// and restores every record.
#include "Engine/Scene/ControlledCamera.h"
#include "Engine/Utils/Input/DirectInputMouse.h"
#include "Platform/Files/ResourceTable.h"
#include "Platform/Windows/Keyboard.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

// The target embeds no resources.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "CameraStatesFuzz";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    DirectInputMouse::GetInstance().Acquire();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen(CControlledCamera::kStatesFile, "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CControlledCamera* camera = CControlledCamera::GetInstance(nullptr);
    camera->SetSaveStates(false);
    const int digit = size > 0 ? '0' + data[0] % 10 : '1';
    for (int key : {digit, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_UP, VK_END})
        Platform::Keyboard::SetKeyDown(key, true);
    Platform::SystemMouse::Move(size > 1 ? static_cast<int8_t>(data[1]) : 3,
                                size > 2 ? static_cast<int8_t>(data[2]) : -2,
                                size > 3 ? static_cast<int8_t>(data[3]) : 0);
    camera->ProcessInput();
    Platform::Keyboard::Reset();
    for (int i = 0; i < kControlledCameraStateCount; ++i)
        camera->RestoreState(i);
    camera->UpdateView();
    CControlledCamera::SetInstance(nullptr);
    return 0;
}
