/*
 * Keeps the process-wide state with which tests watch and steer sound calls: a call log, one fault
 * slot per kind of call, and the caps and speaker configuration to report. Enter reads two atomic
 * flags without the lock, so an unhooked call stays cheap; Record and TakeFault are reached only
 * when their flag is set, and take the mutex that guards everything else.
 */
#include "Platform/Sound/SoundTestHooks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace Platform {

std::string SoundCallRecord::ToString() const
{
    return std::string(SoundCallName(call)) + "(" + arguments + ")";
}

std::string SoundTestHooks::FormatArgument(double value)
{
    char text[32];
    // Whole numbers print without decimals, so -600 stays "-600", but only six significant digits
    // survive: 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string SoundTestHooks::FormatArgument(const void* value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(value));
    return text;
}

void SoundTestHooks::EnableCallLog()
{
    m_logging = true;
}

void SoundTestHooks::DisableCallLog()
{
    // Entries already recorded stay until ClearCallLog.
    m_logging = false;
}

void SoundTestHooks::ClearCallLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

std::vector<SoundCallRecord> SoundTestHooks::CallLog() const
{
    std::lock_guard lock(m_mutex);
    // A copy, so the caller can walk it while other threads go on logging.
    return m_log;
}

size_t SoundTestHooks::CountCalls(SoundCall call) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_log.begin(), m_log.end(),
                                             [call](const SoundCallRecord& r) { return r.call == call; }));
}

void SoundTestHooks::FailNext(SoundCall call, HRESULT result, UINT count)
{
    std::lock_guard lock(m_mutex);
    // There is one slot per kind: a second request replaces the first instead of queueing behind
    // it, and a count of 0 cancels it.
    m_faults[static_cast<size_t>(call)] = {result, count};
    m_faultsPending = true;
}

void SoundTestHooks::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.fill(Fault{});
    m_faultsPending = false;
}

void SoundTestHooks::SetDeviceCaps(const DSCAPS& caps)
{
    std::lock_guard lock(m_mutex);
    m_caps = caps;
}

DSCAPS SoundTestHooks::DeviceCaps() const
{
    std::lock_guard lock(m_mutex);
    return m_caps;
}

void SoundTestHooks::SetSpeakerConfig(DWORD config)
{
    std::lock_guard lock(m_mutex);
    m_speakerConfig = config;
}

DWORD SoundTestHooks::SpeakerConfig() const
{
    std::lock_guard lock(m_mutex);
    return m_speakerConfig;
}

void SoundTestHooks::Reset()
{
    // These helpers take the non-recursive mutex themselves, so they must run before it is locked
    // here. Calls from other threads can therefore slip in between the steps.
    DisableCallLog();
    ClearCallLog();
    ClearFaults();
    std::lock_guard lock(m_mutex);
    m_caps = DefaultCaps();
    m_speakerConfig = DefaultSpeakerConfig();
}

void SoundTestHooks::Record(SoundCall call, const void* object, std::string arguments)
{
    std::lock_guard lock(m_mutex);
    m_log.push_back({call, object, std::move(arguments)});
}

HRESULT SoundTestHooks::TakeFault(SoundCall call)
{
    std::lock_guard lock(m_mutex);
    Fault& fault = m_faults[static_cast<size_t>(call)];
    // A count of 2 answers the result twice and then S_OK. The pending flag stays up after the
    // last one, so later calls still come here until ClearFaults lowers it.
    if (fault.remaining == 0)
        return S_OK;
    --fault.remaining;
    return fault.result;
}

DSCAPS SoundTestHooks::DefaultCaps()
{
    // A software mixer: every format, any rate in the documented range, no hardware
    // buffers.
    DSCAPS caps{};
    caps.dwSize = sizeof(DSCAPS);
    caps.dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                   DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                   DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
    caps.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps.dwPrimaryBuffers = 1;
    return caps;
}

SoundTestHooks& GetSoundTestHooks()
{
    static SoundTestHooks hooks;
    return hooks;
}

} // namespace Platform
