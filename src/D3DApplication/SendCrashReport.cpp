/*
 * Takes a crash report from the dialog to the end of the process. SendCrashReport goes on only if
 * the user chose to send; it then runs the registered callback, fills a CrashReportMail and sends
 * it. Both branches finish in EndCrashReportProcess, which does not return, so no code after a
 * call to it runs.
 */
#include "SendCrashReport.h"

#include "CrashDialogProc.h"
#include "CrashReportFilter.h"
#include "CrashReportMail.h"
#include "Engine/D3DApplication/D3DAppErrors.h"
#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/Kernel/Processes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Who the mail is from when the caller names nobody.
constexpr const char* kDefaultSenderName = "Screensaver user";

void CallReportSentCallback()
{
    // A callback is optional; a null one is skipped.
    if (const CrashReportCallback callback = GetReportSentCallback())
        callback();
}

} // namespace

std::string CrashReportAttachmentName(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Compares from the last dot to the end: "C:\Logs\run.log" becomes "run.txt", while
    // "run.log.bak" and "run.LOG" keep their names.
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".log") == 0)
        name = name.substr(0, dot) + ".txt";
    return name;
}

void SendCrashReport(const std::vector<std::string>& paths, const std::string& senderName)
{
    if (ShowCrashDialog() != kSendReportButton)
        EndCrashReportProcess();
    CallReportSentCallback();

    const std::string displayName = senderName.empty() ? kDefaultSenderName : senderName;
    std::string addressName = displayName;
    // Only the address gets underscores: the default name gives "Screensaver_user" before the @,
    // and the display name keeps its space.
    std::replace(addressName.begin(), addressName.end(), ' ', '_');
    CrashReportMail mail;
    mail.SetTo(kSupportMailAddress);
    mail.SetFrom(addressName + "@" + kSupportMailDomain, displayName);
    mail.SetSubject(kCrashReportSubject);
    for (const std::string& path : paths) {
        if (!path.empty())
            mail.AddAttachment(path, CrashReportAttachmentName(path));
    }
    mail.Send();
    EndCrashReportProcess();
}

void EndCrashReportProcess()
{
    if (IsCrashedProcess())
        std::_Exit(static_cast<int>(kCrashReportExitCode));
    ExitProcess(kCrashReportExitCode);
}
