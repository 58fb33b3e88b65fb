// The minidump file's documented layout: a header, a directory of streams, and the
// streams the writer makes (system information, exception, thread list, module
// list). Every structure is little-endian and packed to 4 bytes, as in the file;
// an RVA is a byte offset from the file's start. Strings are MINIDUMP_STRINGs: a
// 32-bit byte length, then UTF-16 without the length counting the final zero.
#pragma once

#include "Platform/Files/VersionInfo.h"
#include "Platform/Types.h"

#include <cstddef>

using ULONG32 = uint32_t;
using ULONG64 = uint64_t;
using RVA = ULONG32;

inline constexpr ULONG32 MINIDUMP_SIGNATURE = 0x504D444D; // "MDMP"
inline constexpr ULONG32 MINIDUMP_VERSION = 0xA793;       // the low word of Version

enum MINIDUMP_STREAM_TYPE : ULONG32 {
    ThreadListStream = 3,
    ModuleListStream = 4,
    ExceptionStream = 6,
    SystemInfoStream = 7,
};

#pragma pack(push, 4)

struct MINIDUMP_LOCATION_DESCRIPTOR {
    ULONG32 DataSize;
    RVA Rva;
};

struct MINIDUMP_MEMORY_DESCRIPTOR {
    ULONG64 StartOfMemoryRange;
    MINIDUMP_LOCATION_DESCRIPTOR Memory;
};

struct MINIDUMP_HEADER {
    ULONG32 Signature;
    ULONG32 Version; // MINIDUMP_VERSION, the high word the writer's own
    ULONG32 NumberOfStreams;
    RVA StreamDirectoryRva;
    ULONG32 CheckSum;
    ULONG32 TimeDateStamp; // seconds since 1970, UTC
    ULONG64 Flags;         // the MINIDUMP_TYPE written
};

struct MINIDUMP_DIRECTORY {
    ULONG32 StreamType;
    MINIDUMP_LOCATION_DESCRIPTOR Location;
};

struct MINIDUMP_SYSTEM_INFO {
    USHORT ProcessorArchitecture; // PROCESSOR_ARCHITECTURE_*
    USHORT ProcessorLevel;
    USHORT ProcessorRevision;
    UCHAR NumberOfProcessors;
    UCHAR ProductType;
    ULONG32 MajorVersion;
    ULONG32 MinorVersion;
    ULONG32 BuildNumber;
    ULONG32 PlatformId;
    RVA CSDVersionRva; // the service-pack text
    USHORT SuiteMask;
    USHORT Reserved2;
    // X86CpuInfo of the processor's CPUID: vendor (leaf 0's EBX, EDX, ECX), leaf 1's
    // EAX and EDX, and leaf 0x80000001's EDX on AMD processors.
    ULONG32 VendorId[3];
    ULONG32 VersionInformation;
    ULONG32 FeatureInformation;
    ULONG32 AMDExtendedCpuFeatures;
};

struct MINIDUMP_EXCEPTION {
    ULONG32 ExceptionCode;
    ULONG32 ExceptionFlags;
    ULONG64 ExceptionRecord;
    ULONG64 ExceptionAddress;
    ULONG32 NumberParameters;
    ULONG32 UnusedAlignment;
    ULONG64 ExceptionInformation[15];
};

struct MINIDUMP_EXCEPTION_STREAM {
    ULONG32 ThreadId;
    ULONG32 Alignment;
    MINIDUMP_EXCEPTION ExceptionRecord;
    MINIDUMP_LOCATION_DESCRIPTOR ThreadContext;
};

// MINIDUMP_THREAD_LIST: a ULONG32 count, then the threads.
struct MINIDUMP_THREAD {
    ULONG32 ThreadId;
    ULONG32 SuspendCount;
    ULONG32 PriorityClass;
    ULONG32 Priority;
    ULONG64 Teb;
    MINIDUMP_MEMORY_DESCRIPTOR Stack;
    MINIDUMP_LOCATION_DESCRIPTOR ThreadContext;
};

// MINIDUMP_MODULE_LIST: a ULONG32 count, then the modules.
struct MINIDUMP_MODULE {
    ULONG64 BaseOfImage;
    ULONG32 SizeOfImage;
    ULONG32 CheckSum;
    ULONG32 TimeDateStamp;
    RVA ModuleNameRva;
    VS_FIXEDFILEINFO VersionInfo;
    MINIDUMP_LOCATION_DESCRIPTOR CvRecord;
    MINIDUMP_LOCATION_DESCRIPTOR MiscRecord;
    ULONG64 Reserved0;
    ULONG64 Reserved1;
};

#pragma pack(pop)

static_assert(sizeof(MINIDUMP_HEADER) == 32);
static_assert(sizeof(MINIDUMP_DIRECTORY) == 12);
static_assert(sizeof(MINIDUMP_SYSTEM_INFO) == 56);
static_assert(sizeof(MINIDUMP_EXCEPTION_STREAM) == 168);
static_assert(sizeof(MINIDUMP_THREAD) == 48);
static_assert(sizeof(MINIDUMP_MODULE) == 108);

namespace Platform::MiniDump {

// A thread's registers in the file: the x86-64 processor's context record (the
// layout an x64 system writes), with the control, integer and segment groups.
inline constexpr ULONG32 kAmd64ContextFlags = 0x00100000 | 0x1 | 0x2 | 0x4;

struct Amd64ContextRecord {
    ULONG64 P1Home, P2Home, P3Home, P4Home, P5Home, P6Home;
    ULONG32 ContextFlags;
    ULONG32 MxCsr;
    USHORT SegCs, SegDs, SegEs, SegFs, SegGs, SegSs;
    ULONG32 EFlags;
    ULONG64 Dr0, Dr1, Dr2, Dr3, Dr6, Dr7;
    ULONG64 Rax, Rcx, Rdx, Rbx, Rsp, Rbp, Rsi, Rdi;
    ULONG64 R8, R9, R10, R11, R12, R13, R14, R15;
    ULONG64 Rip;
    BYTE FloatSave[512];
    BYTE VectorRegister[26 * 16];
    ULONG64 VectorControl;
    ULONG64 DebugControl;
    ULONG64 LastBranchToRip;
    ULONG64 LastBranchFromRip;
    ULONG64 LastExceptionToRip;
    ULONG64 LastExceptionFromRip;
};

static_assert(sizeof(Amd64ContextRecord) == 1232);
static_assert(offsetof(Amd64ContextRecord, ContextFlags) == 0x30);
static_assert(offsetof(Amd64ContextRecord, Rax) == 0x78);
static_assert(offsetof(Amd64ContextRecord, Rip) == 0xF8);

// The most of a thread's stack a dump holds, from its stack pointer up.
inline constexpr size_t kMaxStackBytes = 64 * 1024;

} // namespace Platform::MiniDump
