// The crash report mail with a dump-sized attachment: the file read whole, encoded and
// cut into Base64 lines, then handed out through the read function as libcurl pulls
// the body (its default upload buffer of 64 KiB), without a network.
#include "D3DApplication/CrashReportMail.h"

#include "AllocationCounter.h"
#include "Platform/Files/Paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kAttachmentBytes = 8u << 20;
constexpr size_t kUploadBufferBytes = 64u << 10;

// An 8 MiB file of random bytes in the temporary folder, removed at the end.
class AttachmentFile {
public:
    AttachmentFile()
        : m_path(std::filesystem::temp_directory_path() / ("glimm-mail-bench-" + std::to_string(getpid())))
    {
        std::mt19937 random(86);
        std::vector<char> bytes(kAttachmentBytes);
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        std::ofstream(m_path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~AttachmentFile() { std::filesystem::remove(m_path); }

    std::string WindowsPath() const { return Platform::WindowsPath(m_path); }

private:
    std::filesystem::path m_path;
};

void BM_AttachAndHandOut(benchmark::State& state)
{
    const AttachmentFile file;
    const std::string path = file.WindowsPath();
    std::vector<char> buffer(kUploadBufferBytes);
    uint64_t allocations = 0;
    uint64_t bytes = 0;
    size_t body = 0;
    for (auto _ : state) {
        const uint64_t allocationsBefore = BenchSupport::AllocationCount();
        const uint64_t bytesBefore = BenchSupport::AllocatedBytes();
        CrashReportMail mail;
        mail.SetTo("support@example.com");
        mail.SetFrom("user@example.com", "User");
        mail.SetSubject("Crash report data");
        if (mail.AddAttachment(path, "bench.dmp") == 0) {
            state.SkipWithError("the attachment could not be read");
            break;
        }
        body = 0;
        while (const size_t handed = ReadCallback(buffer.data(), 1, buffer.size(), &mail))
            body += handed;
        benchmark::DoNotOptimize(body);
        allocations += BenchSupport::AllocationCount() - allocationsBefore;
        bytes += BenchSupport::AllocatedBytes() - bytesBefore;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations) / iterations;
    state.counters["allocated_MiB"] = static_cast<double>(bytes) / iterations / (1u << 20);
    state.counters["body_MiB"] = static_cast<double>(body) / (1u << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kAttachmentBytes));
}
BENCHMARK(BM_AttachAndHandOut)->Unit(benchmark::kMillisecond);

} // namespace
