// Start-up cost of the tuning parameters: loading the built-in defaults and binding a
// handler to every parameter, as the renderer does during scene set-up. The figure to
// read is "s_per_1000_params": seconds per thousand parameters.
//
// The benchmark programs carry no resources, so the defaults are read from their file
// in the source tree. A second case loads a generated text of a thousand parameters
// with the mix of line kinds the full defaults have.
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kDefaultsPath =
    (std::filesystem::path(__FILE__).parent_path() / "../resources/tuning/defaults.txt")
        .lexically_normal()
        .string();

// Dotted names of every leaf below branch.
void CollectNames(const Tuning::CBranch& branch, const std::string& path, std::vector<std::string>& names)
{
    for (const auto& [name, child] : branch.GetBranches())
        CollectNames(child, Tuning::ChildPath(path, name), names);
    for (const auto& [name, leaf] : branch.GetLeaves())
        names.push_back(Tuning::ChildPath(path, name));
}

// About a thousand lines shaped like the built-in defaults: a third unused, ranges,
// integers, booleans, named values, arrays, expansion lines and a selection.
std::vector<std::string> GeneratedLines(int parameters)
{
    std::vector<std::string> lines;
    char line[256];
    for (int i = 0; i < parameters; ++i) {
        const int group = i / 25;
        const char* unused = i % 3 == 0 ? "#" : "";
        switch (i % 5) {
        case 0:
            std::snprintf(line, sizeof line,
                          "%sScene.Group%d.Colors.Tint%d.r 0.790000 0.010000 <0.000000, 1.000000> (-3)\r",
                          unused, group, i);
            break;
        case 1:
            std::snprintf(line, sizeof line,
                          "%sScene.Group%d.Count%d 30.000000 10.000000 <0.000000, > (int)\r", unused, group,
                          i);
            break;
        case 2:
            std::snprintf(line, sizeof line, "%sScene.Group%d.Enable%d 1.000000 (bool)\r", unused, group, i);
            break;
        case 3:
            std::snprintf(
                line, sizeof line,
                "%sScene.Group%d.Aspect%d 1.600000 {AR_4_3 = 1.330000} {AR_16_9 = 1.780000} {AR_16_10 = "
                "1.600000}\r",
                unused, group, i);
            break;
        default:
            std::snprintf(line, sizeof line,
                          "%sScene.Group%d.Speeds%d[] 1.000000; 2.000000; 3.000000 0.100000\r", unused, group,
                          i);
            break;
        }
        lines.emplace_back(line);
    }
    for (int group = 0; group * 25 < parameters; group += 4) {
        std::snprintf(line, sizeof line, "%%Scene.Group%d \r", group);
        lines.emplace_back(line);
    }
    lines.emplace_back("(Scene.Group1) \r");
    return lines;
}

float g_sink = 0.0f;

// Binds a setter to every parameter, as the renderers do.
size_t RegisterAll(TuningControl& tuning)
{
    std::vector<std::string> names;
    CollectNames(tuning.GetRoot(), std::string(), names);
    for (const std::string& name : names)
        tuning.AddHandler(name, [](float value) { g_sink += value; });
    return names.size();
}

void ReportPerThousand(benchmark::State& state, size_t parameters)
{
    state.counters["params"] = static_cast<double>(parameters);
    state.counters["s_per_1000_params"] =
        benchmark::Counter(static_cast<double>(parameters) / 1000.0,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadDefaultsAndRegisterAll(benchmark::State& state)
{
    size_t parameters = 0;
    for (auto _ : state) {
        TuningControl tuning;
        if (!tuning.LoadFile(kDefaultsPath, TuningControl::kDefaultsResourceId,
                             TuningControl::LOAD_MARK_UNUSED)) {
            state.SkipWithError("the built-in defaults did not load");
            return;
        }
        parameters = RegisterAll(tuning);
        benchmark::DoNotOptimize(g_sink);
    }
    ReportPerThousand(state, parameters);
}
BENCHMARK(BM_LoadDefaultsAndRegisterAll)->Unit(benchmark::kMicrosecond);

void BM_LoadThousandParametersAndRegisterAll(benchmark::State& state)
{
    const std::vector<std::string> lines = GeneratedLines(static_cast<int>(state.range(0)));
    size_t parameters = 0;
    for (auto _ : state) {
        TuningControl tuning;
        for (const std::string& line : lines) {
            if (!tuning.GetLoader().ParseLine(line, TuningControl::LOAD_MARK_UNUSED)) {
                state.SkipWithError("a generated line did not parse");
                return;
            }
        }
        parameters = RegisterAll(tuning);
        benchmark::DoNotOptimize(g_sink);
    }
    ReportPerThousand(state, parameters);
}
BENCHMARK(BM_LoadThousandParametersAndRegisterAll)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
