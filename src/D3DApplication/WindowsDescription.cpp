// The Windows description of the start-up report and the other version readers.
#include "SystemReport.h"

#include "Engine/Utils/System/RegistryValues.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Win32/SystemInfo.h"
#include "Platform/Windows/SystemMetrics.h"

#include <cstdio>
#include <cstring>

namespace {

using Description = char[kWindowsDescriptionSize];
using GetProductInfoFunction = BOOL (*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
using GetNativeSystemInfoFunction = void (*)(LPSYSTEM_INFO);
using RtlGetVersionFunction = NTSTATUS (*)(PRTL_OSVERSIONINFOW);

constexpr const char* kCurrentVersionKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
// Windows 11 still reports version 10.0, so only the build number tells it from Windows 10.
constexpr DWORD kWindows11FirstBuild = 22000;

// One row of an edition table: a product code as GetProductInfo gives it and the words it adds to
// the description.
struct EditionName {
    DWORD product;
    const char* text;
};

// Searched for major version 10 only. The texts are appended exactly as they stand, trailing
// blanks included.
constexpr EditionName kWindows10Editions[] = {
    {PRODUCT_ENTERPRISE, "Enterprise"},
    {PRODUCT_ENTERPRISE_N, "Enterprise N"},
    {PRODUCT_PROFESSIONAL, "Pro"},
    {PRODUCT_PROFESSIONAL_N, "Pro N"},
    {PRODUCT_ENTERPRISE_E, "Enterprise E"},
    {PRODUCT_ENTERPRISE_EVALUATION, "Enterprise Evaluation "},
    {PRODUCT_ENTERPRISE_N_EVALUATION, "Enterprise N Evaluation "},
    {PRODUCT_CORE_N, "Home N"},
    {PRODUCT_CORE_COUNTRYSPECIFIC, "Home China"},
    {PRODUCT_CORE_SINGLELANGUAGE, "Home Single Language"},
    {PRODUCT_CORE, "Home"},
    {PRODUCT_EDUCATION, "Education"},
    {PRODUCT_EDUCATION_N, "Education N"},
    {PRODUCT_IOTUAP, "IoT Core"},
    {PRODUCT_ENTERPRISE_S, "Enterprise 2015 LTSB "},
    {PRODUCT_ENTERPRISE_S_N, "Enterprise 2015 LTSB N"},
    {PRODUCT_ENTERPRISE_S_EVALUATION, "Enterprise 2015 LTSB Evaluation"},
    {PRODUCT_ENTERPRISE_S_N_EVALUATION, "nterprise 2015 LTSB N Evaluation"},
    {PRODUCT_PRO_WORKSTATION, "Pro for Workstations"},
    {PRODUCT_PRO_WORKSTATION_N, "Pro for Workstations N"},
};

// Searched for every 6.x system, client or server. The table is separate because the same code can
// read differently: PRODUCT_PROFESSIONAL is "Professional" here and "Pro" above.
constexpr EditionName kWindows6Editions[] = {
    {PRODUCT_ULTIMATE, "Ultimate Edition"},
    {PRODUCT_HOME_BASIC, "Home Basic Edition"},
    {PRODUCT_HOME_PREMIUM, "Home Premium Edition"},
    {PRODUCT_ENTERPRISE, "Enterprise Edition"},
    {PRODUCT_ENTERPRISE_SERVER, "Enterprise Edition"},
    {PRODUCT_BUSINESS, "Business Edition"},
    {PRODUCT_STANDARD_SERVER, "Standard Edition"},
    {PRODUCT_DATACENTER_SERVER, "Datacenter Edition"},
    {PRODUCT_SMALLBUSINESS_SERVER, "Small Business Server"},
    {PRODUCT_STARTER, "Starter Edition"},
    {PRODUCT_DATACENTER_SERVER_CORE, "Datacenter Edition (core installation)"},
    {PRODUCT_STANDARD_SERVER_CORE, "Standard Edition (core installation)"},
    {PRODUCT_ENTERPRISE_SERVER_CORE, "Enterprise Edition (core installation)"},
    {PRODUCT_ENTERPRISE_SERVER_IA64, "Enterprise Edition for Itanium-based Systems"},
    {PRODUCT_WEB_SERVER, "Web Server Edition"},
    {PRODUCT_CLUSTER_SERVER, "Cluster Server Edition"},
    {PRODUCT_SMALLBUSINESS_SERVER_PREMIUM, "Small Business Server Premium Edition"},
    {PRODUCT_PROFESSIONAL, "Professional"},
};

// Appends with truncation at the buffer's size.
void Append(Description& description, const char* text)
{
    // The buffer must already hold a terminated string, or strlen runs on. The room passed on
    // counts the terminator: with 200 characters used, 56 remain and at most 55 more are written.
    const size_t used = std::strlen(description);
    std::snprintf(description + used, kWindowsDescriptionSize - used, "%s", text);
}

// N is deduced from the array, so tables of different lengths share one search. The first matching
// row wins, and a product without a row leaves the description as it was.
template <size_t N> void AppendEdition(Description& description, const EditionName (&table)[N], DWORD product)
{
    for (const EditionName& edition : table) {
        if (edition.product == product) {
            Append(description, edition.text);
            return;
        }
    }
}

// GetProductInfo is looked up at run time because systems before Vista do not export it. Without
// it the result stays PRODUCT_UNDEFINED, which has no row in either table, so no edition is added.
DWORD ProductType(const OSVERSIONINFOEXA& version)
{
    DWORD product = PRODUCT_UNDEFINED;
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (auto getProductInfo =
            reinterpret_cast<GetProductInfoFunction>(GetProcAddress(kernel32, "GetProductInfo")))
        getProductInfo(version.dwMajorVersion, version.dwMinorVersion, 0, 0, &product);
    return product;
}

// Prefers the native call, since GetSystemInfo describes an emulated x86 machine to a 32-bit
// program on 64-bit Windows. The "64-bit" ending and the x64 and Itanium names depend on this.
WORD ProcessorArchitecture()
{
    SYSTEM_INFO system{};
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    if (auto native =
            reinterpret_cast<GetNativeSystemInfoFunction>(GetProcAddress(kernel32, "GetNativeSystemInfo")))
        native(&system);
    else
        GetSystemInfo(&system);
    return system.wProcessorArchitecture;
}

// Names 10.0 from the product type and, on workstations, the build: 19045 gives "Windows 10 " and
// 22631 gives "Windows 11 ". Another minor version gets no name, but the edition is still looked
// up.
void AppendWindows10(Description& description, const OSVERSIONINFOEXA& version)
{
    if (version.dwMinorVersion == 0) {
        if (version.wProductType == VER_NT_WORKSTATION)
            Append(description,
                   version.dwBuildNumber >= kWindows11FirstBuild ? "Windows 11 " : "Windows 10 ");
        else
            Append(description, "Windows Server 2016 ");
    }
    AppendEdition(description, kWindows10Editions, ProductType(version));
}

void AppendWindows6(Description& description, const OSVERSIONINFOEXA& version)
{
    // The row is the minor version; column 0 holds the workstation name and column 1 the name for
    // other product types. Version 6.1 on a workstation reads kNames[1][0], "Windows 7 ".
    static constexpr const char* kNames[4][2] = {
        {"Windows Vista ", "Windows Server 2008 "},
        {"Windows 7 ", "Windows Server 2008 R2 "},
        {"Windows 8 ", "Windows Server 2008 R2 "},
        {"Windows 8.1 ", "Windows Server 2012 R2 "},
    };
    // Keeps the index inside the four rows; the minor version is unsigned, so this one test is
    // enough. A higher minor adds only the edition.
    if (version.dwMinorVersion < 4)
        Append(description,
               kNames[version.dwMinorVersion][version.wProductType == VER_NT_WORKSTATION ? 0 : 1]);
    AppendEdition(description, kWindows6Editions, ProductType(version));
}

// Chooses the edition from the processor and the suite mask. Several suite bits can be set at
// once, so the order of the tests decides: a 32-bit system with both the datacenter and the
// enterprise bit is "Datacenter Edition".
const char* Server2003Edition(const OSVERSIONINFOEXA& version, WORD architecture)
{
    const WORD suite = version.wSuiteMask;
    if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
        if (suite & VER_SUITE_DATACENTER)
            return "Datacenter Edition for Itanium-based Systems";
        // With neither bit set the text is empty, so appending it changes nothing.
        return (suite & VER_SUITE_ENTERPRISE) ? "Enterprise Edition for Itanium-based Systems" : "";
    }
    if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
        if (suite & VER_SUITE_DATACENTER)
            return "Datacenter x64 Edition";
        return (suite & VER_SUITE_ENTERPRISE) ? "Enterprise x64 Edition" : "Standard x64 Edition";
    }
    if (suite & VER_SUITE_COMPUTE_SERVER)
        return "Compute Cluster Edition";
    if (suite & VER_SUITE_DATACENTER)
        return "Datacenter Edition";
    if (suite & VER_SUITE_ENTERPRISE)
        return "Enterprise Edition";
    return (suite & VER_SUITE_BLADE) ? "Web Edition" : "Standard Edition";
}

// Covers 5.0, 5.1 and 5.2; another minor version adds nothing. Only 5.2 needs the architecture,
// because XP x64 and the 2003 servers share that number.
void AppendWindows5(Description& description, const OSVERSIONINFOEXA& version, WORD architecture)
{
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    const WORD suite = version.wSuiteMask;
    if (version.dwMinorVersion == 2) {
        // R2 has no mark in the version record and is asked for through a system metric. It comes
        // first, so it wins over the suite bits; plain Server 2003 is what remains after all the
        // tests.
        if (GetSystemMetrics(SM_SERVERR2) != 0)
            Append(description, "Windows Server 2003 R2, ");
        else if (suite & VER_SUITE_STORAGE_SERVER)
            Append(description, "Windows Storage Server 2003");
        else if (suite & VER_SUITE_WH_SERVER)
            Append(description, "Windows Home Server");
        else if (workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
            Append(description, "Windows XP Professional x64 Edition");
        else
            Append(description, "Windows Server 2003, ");
        // Keeps a server edition off XP x64. A 64-bit server without suite bits reads "Windows
        // Server 2003, Standard x64 Edition".
        if (!workstation)
            Append(description, Server2003Edition(version, architecture));
    } else if (version.dwMinorVersion == 1) {
        Append(description, "Windows XP ");
        // Home and Professional are both workstations, so the personal suite bit has to tell them
        // apart.
        Append(description, (suite & VER_SUITE_PERSONAL) ? "Home Edition" : "Professional");
    } else if (version.dwMinorVersion == 0) {
        Append(description, "Windows 2000 ");
        if (workstation)
            Append(description, "Professional");
        else if (suite & VER_SUITE_DATACENTER)
            Append(description, "Datacenter Server");
        else
            Append(description, (suite & VER_SUITE_ENTERPRISE) ? "Advanced Server" : "Server");
    }
}

} // namespace

// Builds the text from left to right: maker, name, edition, service pack, build, bitness. For
// example, "Microsoft " + "Windows 10 " + "Pro" + " (build 19045)" + ", 64-bit".
bool DescribeWindows(char (&description)[kWindowsDescriptionSize])
{
    // Append starts from the existing terminator, so this has to come first; it also leaves an
    // empty string behind on a false return.
    description[0] = 0;
    OSVERSIONINFOEXA version{};
    // The size tells GetVersionExA that the record is the extended one; without it the product
    // type and suite mask would not be filled in.
    version.dwOSVersionInfoSize = sizeof(version);
    // From Windows 8.1 on, this call reports 6.2 to a program whose manifest does not declare
    // support for the newer system. GetRtlVersionInfo is not bound by that.
    if (!GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&version)))
        return false;
    const WORD architecture = ProcessorArchitecture();
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5)
        return false;
    Append(description, "Microsoft ");
    // A major version without a branch here, such as 7, still succeeds: the text then goes from
    // "Microsoft " straight to the service pack and build.
    if (version.dwMajorVersion == 10)
        AppendWindows10(description, version);
    else if (version.dwMajorVersion == 6)
        AppendWindows6(description, version);
    else if (version.dwMajorVersion == 5)
        AppendWindows5(description, version, architecture);
    // The service pack text is empty when none is installed; the test avoids a stray blank.
    if (version.szCSDVersion[0] != 0) {
        Append(description, " ");
        Append(description, version.szCSDVersion);
    }
    char build[80];
    std::snprintf(build, sizeof build, " (build %d)", static_cast<int>(version.dwBuildNumber));
    Append(description, build);
    // Only version 6 and later state their bitness, which is that of the system and not of this
    // program. Other architectures, such as ARM64, add nothing.
    if (version.dwMajorVersion > 5) {
        if (architecture == PROCESSOR_ARCHITECTURE_AMD64)
            Append(description, ", 64-bit");
        else if (architecture == PROCESSOR_ARCHITECTURE_INTEL)
            Append(description, ", 32-bit");
    }
    return true;
}

std::string GetWindowsDescription()
{
    char description[kWindowsDescriptionSize];
    if (!DescribeWindows(description))
        return "Unsupported Windows version";
    return description;
}

bool GetRtlVersionInfo(OSVERSIONINFOA& version)
{
    HMODULE ntdll = LoadLibraryA("ntdll.dll");
    if (ntdll == nullptr)
        return false;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(ntdll, "RtlGetVersion"));
    if (rtlGetVersion == nullptr) {
        // LoadLibraryA raised the module's reference count, so each return after it has to give
        // that reference back.
        FreeLibrary(ntdll);
        return false;
    }
    RTL_OSVERSIONINFOEXW wide{};
    wide.dwOSVersionInfoSize = sizeof(wide);
    rtlGetVersion(&wide);
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    version.dwMajorVersion = wide.dwMajorVersion;
    version.dwMinorVersion = wide.dwMinorVersion;
    version.dwBuildNumber = wide.dwBuildNumber;
    version.dwPlatformId = wide.dwPlatformId;
    // Keeps the low byte of each UTF-16 unit, which is exact for plain text such as "Service Pack
    // 1". Both arrays hold 128 characters, so the terminator is copied too.
    for (size_t i = 0; i < std::size(version.szCSDVersion); ++i)
        version.szCSDVersion[i] = static_cast<CHAR>(wide.szCSDVersion[i] & 0xFF);
    FreeLibrary(ntdll);
    return true;
}

std::string GetWindowsVersionText()
{
    DWORD major = 0;
    DWORD minor = 0;
    // These two values exist from Windows 10 on, where the CurrentVersion text stays at "6.3", so
    // they are asked first. Both must be readable, or the older text is used.
    if (SUCCEEDED(ReadRegistryDword(kCurrentVersionKey, "CurrentMajorVersionNumber", major)) &&
        SUCCEEDED(ReadRegistryDword(kCurrentVersionKey, "CurrentMinorVersionNumber", minor))) {
        // Two 32-bit numbers of up to 10 digits, the point and the terminator need 22 characters
        // at most.
        char text[32];
        std::snprintf(text, sizeof text, "%u.%u", major, minor);
        return text;
    }
    std::string text;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, "CurrentVersion", text, true)))
        return text;
    return "Unknown";
}
