// The crash report's process-wide callback slots. The filter reads them on the
// crashing thread while other threads may still run, so each is one lock-free atomic.
#include "Engine/D3DApplication/D3DAppErrors.h"

#include <atomic>

namespace {

std::atomic<CrashReportCallback> g_PostCrashCallback{nullptr};
std::atomic<CrashReportCallback> g_ReportSentCallback{nullptr};
static_assert(std::atomic<CrashReportCallback>::is_always_lock_free);

} // namespace

void SetPostCrashCallback(CrashReportCallback callback)
{
    g_PostCrashCallback.store(callback);
}

CrashReportCallback GetPostCrashCallback()
{
    return g_PostCrashCallback.load();
}

void SetReportSentCallback(CrashReportCallback callback)
{
    g_ReportSentCallback.store(callback);
}

CrashReportCallback GetReportSentCallback()
{
    return g_ReportSentCallback.load();
}
