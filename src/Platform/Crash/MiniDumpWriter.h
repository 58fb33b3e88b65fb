// The content of a minidump of this process (MiniDump.h tells what it holds).
#pragma once

#include "Platform/Crash/ExceptionFilter.h"

#include <vector>

namespace Platform::MiniDump {

struct DumpRequest {
    DWORD threadId = 0;
    CONTEXT context{};                           // the thread's registers
    const EXCEPTION_RECORD* exception = nullptr; // null: no exception stream
};

std::vector<BYTE> BuildMiniDump(const DumpRequest& request);

} // namespace Platform::MiniDump
