/*
 * Lays out a minidump of the running process: header, stream directory, then the streams and the
 * data they point to. BuildMiniDump reads the mappings once, reserves the directory, and lets each
 * stream writer append its part and return its directory entry. Records that hold RVAs of later
 * data are either reserved and patched afterwards, or written after that data. The register record
 * is written once, and the exception and thread streams share its location. The directory is
 * patched in last, when the places and sizes are known.
 */
#include "Platform/Crash/MiniDumpWriter.h"

#include "Platform/Crash/MiniDump.h"
#include "Platform/Crash/MiniDumpFormat.h"
#include "Platform/Crash/MiniDumpImage.h"
#include "Platform/Crash/ProcessMappings.h"
#include "Platform/Files/Paths.h"
#include "Platform/Win32/Intrinsics.h"
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Win32/Version.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform::MiniDump {

namespace {

constexpr ULONG32 kNormalPriorityClass = 0x20;

// The location descriptor takes the size before the RVA, the reverse of this function's
// parameters.
MINIDUMP_DIRECTORY Entry(MINIDUMP_STREAM_TYPE type, RVA at, size_t size)
{
    return {type, {static_cast<ULONG32>(size), at}};
}

void FillProcessorIdentity(MINIDUMP_SYSTEM_INFO& info)
{
    // The array receives EAX, EBX, ECX and EDX at indexes 0 to 3, hence the order 1, 3, 2 for the
    // vendor.
    int registers[4] = {};
    crt::__cpuid(registers, 0);
    const auto word = [&](int index) { return static_cast<ULONG32>(registers[index]); };
    info.VendorId[0] = word(1); // EBX, EDX, ECX spell the vendor's name
    info.VendorId[1] = word(3);
    info.VendorId[2] = word(2);
    crt::__cpuid(registers, 1);
    info.VersionInformation = word(0);
    info.FeatureInformation = word(3);
    constexpr char kAmdVendor[] = "AuthenticAMD";
    // Compares the three words only, 12 bytes, leaving out the literal's final zero.
    if (std::memcmp(info.VendorId, kAmdVendor, sizeof(info.VendorId)) == 0) {
        constexpr int kExtendedFeatures = static_cast<int>(0x80000001u);
        crt::__cpuid(registers, kExtendedFeatures);
        info.AMDExtendedCpuFeatures = word(3);
    }
}

MINIDUMP_DIRECTORY WriteSystemInfo(MiniDumpImage& image)
{
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    OSVERSIONINFOEXA version{};
    // Must be set before the call: the size tells GetVersionExA that this is the extended
    // structure, with the product type and suite mask.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version));

    MINIDUMP_SYSTEM_INFO info{};
    info.ProcessorArchitecture = system.wProcessorArchitecture;
    info.ProcessorLevel = system.wProcessorLevel;
    info.ProcessorRevision = system.wProcessorRevision;
    // The field is one byte, so 300 processors are recorded as 255; a plain cast would give 44.
    info.NumberOfProcessors =
        static_cast<UCHAR>(std::min<DWORD>(system.dwNumberOfProcessors, std::numeric_limits<UCHAR>::max()));
    info.ProductType = version.wProductType;
    info.MajorVersion = version.dwMajorVersion;
    info.MinorVersion = version.dwMinorVersion;
    info.BuildNumber = version.dwBuildNumber;
    info.PlatformId = version.dwPlatformId;
    info.SuiteMask = version.wSuiteMask;
    FillProcessorIdentity(info);
    // The record's place is taken first and filled last, because it holds the RVA of a string that
    // is appended after it.
    const RVA at = image.Reserve(sizeof(info));
    info.CSDVersionRva = image.AppendString(version.szCSDVersion);
    image.Patch(at, info);
    return Entry(SystemInfoStream, at, sizeof(info));
}

// The registers as the host's processor records them; nothing on a host other
// than x86-64.
MINIDUMP_LOCATION_DESCRIPTOR WriteThreadContext(MiniDumpImage& image, const CONTEXT& context)
{
#if defined(__x86_64__)
    // Zero flags mean that the registers are unknown; the empty location then says that there is
    // no context, rather than one full of zeros.
    if (context.ContextFlags == 0)
        return {0, 0};
    Amd64ContextRecord record{};
    record.ContextFlags = kAmd64ContextFlags;
    record.SegCs = static_cast<USHORT>(context.SegCs);
    record.SegDs = static_cast<USHORT>(context.SegDs);
    record.SegEs = static_cast<USHORT>(context.SegEs);
    record.SegFs = static_cast<USHORT>(context.SegFs);
    record.SegGs = static_cast<USHORT>(context.SegGs);
    record.SegSs = static_cast<USHORT>(context.SegSs);
    record.EFlags = context.EFlags;
    // The Eax-style fields carry the host's RAX and its fellows, as ContextFromUserContext stores
    // them.
    record.Rax = context.Eax;
    record.Rcx = context.Ecx;
    record.Rdx = context.Edx;
    record.Rbx = context.Ebx;
    record.Rsp = context.Esp;
    record.Rbp = context.Ebp;
    record.Rsi = context.Esi;
    record.Rdi = context.Edi;
    record.R8 = context.R8;
    record.R9 = context.R9;
    record.R10 = context.R10;
    record.R11 = context.R11;
    record.R12 = context.R12;
    record.R13 = context.R13;
    record.R14 = context.R14;
    record.R15 = context.R15;
    record.Rip = context.Eip;
    return {sizeof(record), image.Append(record)};
#else
    (void)image;
    (void)context;
    return {0, 0};
#endif
}

// Read through the kernel, so a page that went away gives a shorter copy instead of
// a second fault, and the sanitizers' poisoned stack areas are copied as they are.
MINIDUMP_MEMORY_DESCRIPTOR WriteStack(MiniDumpImage& image, const CONTEXT& context,
                                      const std::vector<Crash::Mapping>& mappings)
{
    // The stack grows downwards, so the live frames lie from the stack pointer up to the end of
    // its mapping.
    const uintptr_t stackPointer = context.Esp;
    const uintptr_t end = Crash::EndOfMappingAt(mappings, stackPointer);
    // Without registers or a mapping around the pointer there is nothing to copy; the start
    // address is still recorded, with size 0.
    if (context.ContextFlags == 0 || end == 0)
        return {stackPointer, {0, 0}};
    // The cap keeps the bytes nearest the stack pointer, which belong to the innermost calls.
    std::vector<BYTE> stack(std::min<size_t>(end - stackPointer, kMaxStackBytes));
    iovec local{stack.data(), stack.size()};
    iovec remote{reinterpret_cast<void*>(stackPointer), stack.size()};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // A failed read returns -1, which becomes an empty stack, so the rest of the dump is still
    // written.
    stack.resize(static_cast<size_t>(std::max<ssize_t>(copied, 0)));
    return {stackPointer, {static_cast<ULONG32>(stack.size()), image.Append(stack.data(), stack.size())}};
}

MINIDUMP_DIRECTORY WriteException(MiniDumpImage& image, const DumpRequest& request,
                                  const MINIDUMP_LOCATION_DESCRIPTOR& context)
{
    // Needs a non-null exception; BuildMiniDump calls this only after checking that.
    const EXCEPTION_RECORD& record = *request.exception;
    MINIDUMP_EXCEPTION_STREAM stream{};
    stream.ThreadId = request.threadId;
    stream.ExceptionRecord.ExceptionCode = record.ExceptionCode;
    stream.ExceptionRecord.ExceptionFlags = record.ExceptionFlags;
    // A chained record is not followed: only its address is kept, as a number.
    stream.ExceptionRecord.ExceptionRecord = reinterpret_cast<uintptr_t>(record.ExceptionRecord);
    stream.ExceptionRecord.ExceptionAddress = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
    // The clamp keeps the loop below inside the fixed parameter arrays, whatever count the record
    // claims.
    stream.ExceptionRecord.NumberParameters = std::min(record.NumberParameters, EXCEPTION_MAXIMUM_PARAMETERS);
    for (DWORD index = 0; index < stream.ExceptionRecord.NumberParameters; ++index)
        stream.ExceptionRecord.ExceptionInformation[index] = record.ExceptionInformation[index];
    stream.ThreadContext = context;
    return Entry(ExceptionStream, image.Append(stream), sizeof(stream));
}

MINIDUMP_DIRECTORY WriteThreadList(MiniDumpImage& image, const DumpRequest& request,
                                   const MINIDUMP_LOCATION_DESCRIPTOR& context,
                                   const std::vector<Crash::Mapping>& mappings)
{
    MINIDUMP_THREAD thread{};
    thread.ThreadId = request.threadId;
    thread.PriorityClass = kNormalPriorityClass;
    // The stack bytes must go in before the count: the thread record has to follow the count
    // directly, and appending them in between would separate the two.
    thread.Stack = WriteStack(image, request.context, mappings);
    thread.ThreadContext = context;
    const ULONG32 count = 1;
    const RVA at = image.Append(count);
    image.Append(thread);
    return Entry(ThreadListStream, at, sizeof(count) + sizeof(thread));
}

MINIDUMP_DIRECTORY WriteModuleList(MiniDumpImage& image, const std::vector<Crash::Mapping>& mappings)
{
    const std::vector<Crash::MappedModule> modules = Crash::ExecutableModules(mappings);
    const auto count = static_cast<ULONG32>(modules.size());
    const RVA at = image.Append(count);
    // Room for all the records is taken at once, so that they stay contiguous behind the count
    // while the names are appended after them.
    const RVA first = image.Reserve(modules.size() * sizeof(MINIDUMP_MODULE));
    for (size_t index = 0; index < modules.size(); ++index) {
        MINIDUMP_MODULE module{};
        module.BaseOfImage = modules[index].base;
        // A span beyond 32 bits is recorded as the largest value instead of wrapping to a small
        // one.
        module.SizeOfImage = static_cast<ULONG32>(
            std::min<uintptr_t>(modules[index].size, std::numeric_limits<ULONG32>::max()));
        module.ModuleNameRva = image.AppendString(WindowsPath(modules[index].path));
        image.Patch(static_cast<RVA>(first + index * sizeof(MINIDUMP_MODULE)), module);
    }
    // The stream's size covers the count and the records; the names lie outside it and are reached
    // through their RVAs.
    return Entry(ModuleListStream, at, sizeof(count) + modules.size() * sizeof(MINIDUMP_MODULE));
}

} // namespace

std::vector<BYTE> BuildMiniDump(const DumpRequest& request)
{
    const std::vector<Crash::Mapping> mappings = Crash::ReadOwnMappings();
    MiniDumpImage image;
    // Must equal the number of entries pushed below: system info, thread list and module list,
    // plus the exception if there is one. It sizes both the header's count and the reserved
    // directory.
    const ULONG32 streamCount = request.exception != nullptr ? 4 : 3;
    MINIDUMP_HEADER header{};
    header.Signature = MINIDUMP_SIGNATURE;
    header.Version = MINIDUMP_VERSION;
    header.NumberOfStreams = streamCount;
    // Holds because the header is appended first, at offset 0, and the directory is reserved
    // straight after it.
    header.StreamDirectoryRva = sizeof(header);
    header.TimeDateStamp = static_cast<ULONG32>(std::time(nullptr));
    header.Flags = MiniDumpNormal;
    image.Append(header);
    const RVA directoryRva = image.Reserve(streamCount * sizeof(MINIDUMP_DIRECTORY));

    std::vector<MINIDUMP_DIRECTORY> directory{WriteSystemInfo(image)};
    // Comes before the exception and thread streams, since both store this location.
    const MINIDUMP_LOCATION_DESCRIPTOR context = WriteThreadContext(image, request.context);
    if (request.exception != nullptr)
        directory.push_back(WriteException(image, request, context));
    directory.push_back(WriteThreadList(image, request, context, mappings));
    directory.push_back(WriteModuleList(image, mappings));
    for (size_t index = 0; index < directory.size(); ++index)
        image.Patch(static_cast<RVA>(directoryRva + index * sizeof(MINIDUMP_DIRECTORY)), directory[index]);
    return image.TakeBytes();
}

} // namespace Platform::MiniDump
