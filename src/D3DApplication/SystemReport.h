// The start-up report: what machine the program runs on, written to the program
// log so that a log sent with a crash report tells it. Also the other ways of
// reading the Windows version that the module offers.
#pragma once

#include "Platform/Types.h"
#include "Platform/Win32/Version.h"

#include <string>

// Local time, processor, its features and clocks, Windows, administrator rights and
// the screensaver settings.
void LogSystemReport();

// The processor lines of the report.
void LogProcessorReport();

inline constexpr size_t kWindowsDescriptionSize = 256;

// "Microsoft Windows ..." with edition, service pack, build and bitness; false on a
// system older than Windows 2000 or when the version cannot be read.
bool DescribeWindows(char (&description)[kWindowsDescriptionSize]);
// DescribeWindows's text, or "Unsupported Windows version".
std::string GetWindowsDescription();

// The version through ntdll's RtlGetVersion, narrowed into an ANSI record (its size
// field becomes that of the extended record); false without ntdll or the export.
bool GetRtlVersionInfo(OSVERSIONINFOA& version);
// "major.minor" from the registry's CurrentVersion key, its CurrentVersion text, or
// "Unknown".
std::string GetWindowsVersionText();
