// The text files of the device-state dump: each is written only while the device manager
// holds a device, and is closed on every path.
#pragma once

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/Files/CrtFiles.h"

#include <cstdio>
#include <memory>

namespace DeviceStateDumpFile {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using TextFile = std::unique_ptr<FILE, FileCloser>;

inline IDirect3DDevice9* CurrentDevice()
{
    return CDeviceManager::GetInstance()->GetDevice();
}

// Null without a device or when the file cannot be created.
inline TextFile Create(const char* path)
{
    if (CurrentDevice() == nullptr)
        return nullptr;
    return TextFile(crt::fopen(path, "wt"));
}

} // namespace DeviceStateDumpFile
