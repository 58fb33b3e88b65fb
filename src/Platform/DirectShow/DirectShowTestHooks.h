// Test hooks of the filter graph: a process-wide log of the calls made to every graph
// ("Run", "Stop", "put_Volume(-1505)", ...) and failures injected by call name.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

namespace Platform::DirectShowTestHooks {

void EnableCallLog();
// Log off and emptied, no failures pending.
void Reset();
std::vector<std::string> CallLog();

// The next call named `call` ("Run", "WaitForCompletion", ...) answers `result` and
// does nothing.
void FailNext(const std::string& call, HRESULT result);

// For the graph: records the call and answers an injected failure or S_OK.
HRESULT Enter(const char* call, const std::string& arguments = {});

} // namespace Platform::DirectShowTestHooks
