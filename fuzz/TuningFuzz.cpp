// libFuzzer target of the tuning text reader: the fuzzed bytes stand in for the built-in
// defaults, which TuningControl::LoadDefaults reads line by line into the tree; the tree
// is then looked up, browsed and drawn into no canvas the way the editor does.
#include "Engine/Utils/Log/LogFile.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"
#include "Platform/Files/ResourceTable.h"
#include "Platform/Files/Resources.h"

#include <cstdint>
#include <string>

// The target embeds no resources: the override stands in for the defaults.
constinit const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0u};

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program log keeps every message in memory; the fuzzer's messages would pile up.
    GetProgramLog().SetLineLimit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Platform::OverrideResource(TuningControl::kControlFileType, TuningControl::kDefaultsResourceId,
                               std::string(reinterpret_cast<const char*>(data), size));
    TuningControl tuning;
    tuning.LoadDefaults();
    tuning.GetFailedLine();
    tuning.ExpandAll(true);
    tuning.SelectLine(1000000);
    tuning.SelectLine(-3);
    tuning.GetValue("Ambient.r", 0.07f);
    tuning.HasChanges();
    return 0;
}
