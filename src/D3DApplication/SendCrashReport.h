// The crash report: dialog 199 and, when the user agrees, the files mailed to the
// support mailbox. Every way through ends the process with exit code 1.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <vector>

inline constexpr UINT kCrashReportExitCode = 1;
inline constexpr const char* kCrashReportSubject = "Crash report data";

// The name a file goes by in the mail: the path's part after its last backslash,
// with a final ".log" (exactly so) made ".txt".
std::string CrashReportAttachmentName(const std::string& path);

// Shows the dialog; on "Send Error Report" calls the report-sent callback and mails
// the files (in order; empty paths and files that cannot be read are left out) from
// the sender name at the support mail domain. Then ends the process.
[[noreturn]] void SendCrashReport(const std::vector<std::string>& paths, const std::string& senderName);

// The same dialog, then a mail "Error report" with the note and no files through the
// user's own mail program (Simple MAPI). Then ends the process.
[[noreturn]] void SendCrashReportMapi(const std::string& noteText);

// Ends with exit code 1. A crashed process ends without running its static
// destructors: the crash may have left the objects they tear down half-changed.
[[noreturn]] void EndCrashReportProcess();
