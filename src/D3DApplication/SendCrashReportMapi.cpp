// The crash report through the user's own mail program: only a note, no files.
#include "SendCrashReport.h"

#include "CrashDialogProc.h"
#include "Engine/D3DApplication/D3DAppErrors.h"
#include "MapiMail.h"

namespace {

constexpr const char* kMapiReportSubject = "Error report";

} // namespace

void SendCrashReportMapi(const std::string& noteText)
{
    if (ShowCrashDialog() == kSendReportButton) {
        if (const CrashReportCallback callback = GetReportSentCallback())
            callback();
        MapiMail mail;
        // Without the module or its MAPISendMail there is nobody to hand the mail to.
        if (mail.TakeError() == kMapiNoError) {
            mail.AddSupportRecipient();
            mail.SetSubject(kMapiReportSubject);
            mail.SetNoteText(noteText);
            mail.Send();
        }
    }
    EndCrashReportProcess();
}
