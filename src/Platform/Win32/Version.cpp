/*
 * Answers version queries from one configurable record instead of asking the host system. The
 * queries take a copy of that record under a mutex and work on the copy: Fill writes it into the
 * caller's structure, while VerifyVersionInfoW compares it with the wanted values. The conditions
 * for that comparison are packed three bits per field by VerSetConditionMask and unpacked by
 * ConditionOf, and both rely on ConditionShift for the position.
 */
#include "Platform/Win32/Version.h"

#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <type_traits>

namespace Platform::Version {

namespace {

std::mutex& VersionMutex()
{
    // A local static is built on first use, so the mutex also works for calls made during static
    // initialisation.
    static std::mutex mutex;
    return mutex;
}

Reported& State()
{
    static Reported reported;
    return reported;
}

Reported Current()
{
    std::lock_guard lock(VersionMutex());
    // The returned copy is made before the lock is released, so a Reset on another thread cannot
    // change it afterwards.
    return State();
}

// Fills the fields both record forms share; the size decides whether the extended
// fields exist.
template <typename Record> void Fill(Record& record, bool extended)
{
    const Reported reported = Current();
    record.dwMajorVersion = reported.major;
    record.dwMinorVersion = reported.minor;
    record.dwBuildNumber = reported.build;
    record.dwPlatformId = reported.platformId;
    // The last of the 128 elements is kept for the terminating zero, so a longer text is cut to
    // 127 characters.
    const size_t length = std::min(reported.servicePack.size(), std::size(record.szCSDVersion) - 1);
    // The cast to unsigned char keeps bytes from 0x80 up positive when they widen to WCHAR; a
    // signed char would be sign-extended.
    for (size_t i = 0; i < length; ++i)
        record.szCSDVersion[i] = static_cast<unsigned char>(reported.servicePack[i]);
    record.szCSDVersion[length] = 0;
    // The caller's memory may end here in the short form, so writing any field below would overrun
    // it.
    if (!extended)
        return;
    using Extended = std::conditional_t<std::is_same_v<Record, OSVERSIONINFOA>, OSVERSIONINFOEXA, Record>;
    // An OSVERSIONINFOA pointer is viewed as the longer ANSI record, which begins with the same
    // fields; the wide record already has the extended type.
    auto& full = reinterpret_cast<Extended&>(record);
    full.wServicePackMajor = reported.servicePackMajor;
    full.wServicePackMinor = reported.servicePackMinor;
    full.wSuiteMask = reported.suiteMask;
    full.wProductType = reported.productType;
    full.wReserved = 0;
}

// The three bits VerSetConditionMask keeps for one field of the type mask.
int ConditionShift(DWORD field)
{
    // The field must be a single bit. VER_BUILDNUMBER is 0x4, bit 2, so its condition starts at
    // bit 6.
    return 3 * std::countr_zero(field);
}

BYTE ConditionOf(ULONGLONG mask, DWORD field)
{
    return static_cast<BYTE>((mask >> ConditionShift(field)) & 7u);
}

// Whether the comparison `difference` (reported minus wanted: negative, 0 or
// positive) meets the condition; nothing for an unknown condition.
int Meets(long long difference, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL:
        return difference == 0;
    case VER_GREATER:
        return difference > 0;
    case VER_GREATER_EQUAL:
        return difference >= 0;
    case VER_LESS:
        return difference < 0;
    case VER_LESS_EQUAL:
        return difference <= 0;
    default:
        // Also reached for condition 0, which a field has when VerSetConditionMask never set it.
        // VerifyVersionInfoW turns the -1 into ERROR_INVALID_PARAMETER.
        return -1;
    }
}

// One comparison to make. The values are held as signed 64-bit numbers so that subtracting two
// DWORDs can go negative instead of wrapping.
struct Field {
    DWORD type;
    long long reported;
    long long wanted;
};

// Major, minor and the service-pack numbers form one version: the first field of
// the mask that differs decides, under the condition of the first field given.
int CompareVersion(const Reported& reported, const OSVERSIONINFOEXW& wanted, DWORD typeMask,
                   ULONGLONG conditions)
{
    // The order is the order of significance, not that of the mask bits: VER_MINORVERSION is the
    // lower bit but comes second.
    const std::array<Field, 4> order{{
        {VER_MAJORVERSION, reported.major, wanted.dwMajorVersion},
        {VER_MINORVERSION, reported.minor, wanted.dwMinorVersion},
        {VER_SERVICEPACKMAJOR, reported.servicePackMajor, wanted.wServicePackMajor},
        {VER_SERVICEPACKMINOR, reported.servicePackMinor, wanted.wServicePackMinor},
    }};
    BYTE condition = 0;
    long long difference = 0;
    for (const Field& field : order) {
        if ((typeMask & field.type) == 0)
            continue;
        if (condition == 0)
            condition = ConditionOf(conditions, field.type);
        // Once a field differs, later ones are ignored. Reported 10.0 against wanted 6.1 gives 4
        // for the major version, so the minor's -1 is not used and VER_GREATER_EQUAL is met.
        if (difference == 0)
            difference = field.reported - field.wanted;
    }
    // With no version field in the type mask this counts as met, which leaves the decision to the
    // single fields.
    return condition == 0 ? 1 : Meets(difference, condition);
}

} // namespace

// Reset assigns into the same object, so the reference stays valid after it and then shows the
// defaults.
Reported& Configure()
{
    return State();
}

void Reset()
{
    std::lock_guard lock(VersionMutex());
    State() = Reported{};
}

bool RegisterVersionExports()
{
    // The lambda is the initialiser of a local static, so later calls return the stored value
    // without registering again.
    static const bool registered = [] {
        RegisterModule("ntdll", {{"RtlGetVersion", ExportedFunction(&RtlGetVersion)}}, true);
        RegisterModule("kernel32", {{"GetProductInfo", ExportedFunction(&GetProductInfo)}}, true);
        return true;
    }();
    return registered;
}

} // namespace Platform::Version

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (lpVersionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    // The size is the caller's statement of how much memory it supplied: 148 bytes select the
    // short record, 156 the extended one.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    Platform::Version::Fill(*lpVersionInformation, size == sizeof(OSVERSIONINFOEXA));
    return TRUE;
}

NTSTATUS RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation)
{
    // Failures are reported in the returned status alone; the last error is not touched.
    if (lpVersionInformation == nullptr)
        return STATUS_INVALID_PARAMETER;
    const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    // The short form ends where the service-pack fields begin.
    constexpr DWORD kShortSize = offsetof(OSVERSIONINFOEXW, wServicePackMajor);
    if (size != kShortSize && size != sizeof(OSVERSIONINFOEXW))
        return STATUS_INVALID_PARAMETER;
    Platform::Version::Fill(*lpVersionInformation, size == sizeof(OSVERSIONINFOEXW));
    return STATUS_SUCCESS;
}

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition)
{
    // Each pass clears the lowest set bit of rest, so the loop runs once per field in TypeMask.
    for (DWORD rest = TypeMask; rest != 0; rest &= rest - 1) {
        // Isolates the lowest set bit: 0x6 gives 0x2 first and 0x4 on the next pass.
        const DWORD field = rest & (~rest + 1);
        const int shift = Platform::Version::ConditionShift(field);
        // The old three bits are cleared first, so a later call replaces a condition rather than
        // mixing with it. Condition 3 for type mask 0x6 on an empty mask gives 0x18 + 0xC0 = 0xD8.
        ConditionMask =
            (ConditionMask & ~(7ull << shift)) | (static_cast<ULONGLONG>(Condition & 7u) << shift);
    }
    return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, ULONGLONG dwlConditionMask)
{
    using namespace Platform::Version;
    if (lpVersionInformation == nullptr || dwTypeMask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Reported reported = Current();
    // These fields are each compared on their own, under their own condition, unlike the version
    // numbers.
    const std::array<Field, 3> single{{
        {VER_BUILDNUMBER, reported.build, lpVersionInformation->dwBuildNumber},
        {VER_PLATFORMID, reported.platformId, lpVersionInformation->dwPlatformId},
        {VER_PRODUCT_TYPE, reported.productType, lpVersionInformation->wProductType},
    }};
    int met = CompareVersion(reported, *lpVersionInformation, dwTypeMask, dwlConditionMask);
    for (const Field& field : single) {
        // After a result of 0 or -1 the remaining fields are skipped, so the first failure chooses
        // the error code.
        if (met != 1 || (dwTypeMask & field.type) == 0)
            continue;
        met = Meets(field.reported - field.wanted, ConditionOf(dwlConditionMask, field.type));
    }
    if (met < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (met == 0) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

BOOL GetProductInfo(DWORD, DWORD, DWORD, DWORD, PDWORD pdwReturnedProductType)
{
    if (pdwReturnedProductType == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pdwReturnedProductType = Platform::Version::Current().product;
    return TRUE;
}
