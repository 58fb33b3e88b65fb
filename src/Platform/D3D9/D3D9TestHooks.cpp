/*
 * Keeps a ring of call records and a table with one fault slot per call kind. EnableCallLog sizes
 * the ring, Record overwrites it in a circle, and CallLog unrolls it, which CountCalls then
 * filters. FailNext arms a slot and TakeFault counts it down. Logging and faults are independent,
 * and Reset undoes both.
 */
#include "Platform/D3D9/D3D9TestHooks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace Platform {

std::string D3D9CallRecord::ToString() const
{
    std::string text = D3D9CallName(call);
    text += '(';
    for (uint8_t i = 0; i < argCount; ++i) {
        char number[32];
        // Values above 32 bits print in hexadecimal, so a sign-extended -1 reads
        // 0xffffffffffffffff, while a pointer below 4 GiB prints in decimal.
        std::snprintf(number, sizeof number, args[i] > 0xFFFFFFFFu ? "0x%" PRIx64 : "%" PRIu64, args[i]);
        if (i > 0)
            text += ", ";
        text += number;
    }
    text += ')';
    return text;
}

void D3D9TestHooks::EnableCallLog(size_t capacity)
{
    // At least one slot, because Record takes a remainder by the ring size.
    m_ring.assign(std::max<size_t>(capacity, 1), D3D9CallRecord{});
    m_next = 0;
    m_sequence = 0;
    m_logging = true;
}

void D3D9TestHooks::DisableCallLog()
{
    m_logging = false;
}

void D3D9TestHooks::ClearCallLog()
{
    // The old records stay in the ring, but a sequence of zero makes CallLog return none of them.
    m_next = 0;
    m_sequence = 0;
}

std::vector<D3D9CallRecord> D3D9TestHooks::CallLog() const
{
    std::vector<D3D9CallRecord> records;
    if (m_ring.empty())
        return records;
    const size_t count = std::min<uint64_t>(m_sequence, m_ring.size());
    // With 4 slots and 6 calls, m_next is 2 and count 4, so reading starts at slot 2, the oldest;
    // with 3 calls it starts at (3 + 4 - 3) % 4 = 0.
    const size_t first = (m_next + m_ring.size() - count) % m_ring.size();
    records.reserve(count);
    for (size_t i = 0; i < count; ++i)
        records.push_back(m_ring[(first + i) % m_ring.size()]);
    return records;
}

size_t D3D9TestHooks::CountCalls(D3D9Call call) const
{
    const auto records = CallLog();
    return static_cast<size_t>(std::count_if(records.begin(), records.end(),
                                             [call](const D3D9CallRecord& r) { return r.call == call; }));
}

void D3D9TestHooks::FailNext(D3D9Call call, HRESULT result, UINT count)
{
    // Replaces a fault still pending for this call rather than queueing behind it.
    m_faults[static_cast<size_t>(call)] = {result, count};
    m_faultsPending = true;
}

void D3D9TestHooks::ClearFaults()
{
    m_faults.fill(Fault{});
    m_faultsPending = false;
}

void D3D9TestHooks::Reset()
{
    DisableCallLog();
    m_ring.clear();
    ClearCallLog();
    ClearFaults();
}

void D3D9TestHooks::Record(D3D9Call call, const void* object, std::initializer_list<uint64_t> args,
                           size_t count)
{
    D3D9CallRecord& record = m_ring[m_next];
    record.call = call;
    record.sequence = m_sequence++;
    record.object = object;
    // Arguments past the sixth are dropped.
    record.argCount = static_cast<uint8_t>(std::min(count, record.args.size()));
    std::copy_n(args.begin(), record.argCount, record.args.begin());
    m_next = (m_next + 1) % m_ring.size();
}

HRESULT D3D9TestHooks::TakeFault(D3D9Call call)
{
    Fault& fault = m_faults[static_cast<size_t>(call)];
    if (fault.remaining == 0)
        return S_OK;
    --fault.remaining;
    const HRESULT result = fault.result;
    // Other call kinds may still have faults armed, so the flag drops only when the last one is
    // used up.
    m_faultsPending =
        std::any_of(m_faults.begin(), m_faults.end(), [](const Fault& f) { return f.remaining > 0; });
    return result;
}

constinit D3D9TestHooks detail::g_d3d9TestHooks;

} // namespace Platform
