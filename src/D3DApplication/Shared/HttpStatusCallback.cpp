/*
 * Handles the two WinINet notifications the client cares about: a completed request, whose record
 * is reported and destroyed, and a cookie history, whose set flags are printed. The context value
 * is the record's address, so ownership of the record passes here with the completion.
 */
#include "D3DApplication/Shared/HttpStatusCallback.h"

#include "D3DApplication/Shared/HttpRequestRecord.h"

#include <cstdio>
#include <memory>

namespace {

void PrintRequestComplete(DWORD_PTR context)
{
    // Taking ownership first frees the record and its body on every way out, after the print that
    // still reads the body.
    std::unique_ptr<HttpRequestRecord> record(reinterpret_cast<HttpRequestRecord*>(context));
    if (record == nullptr)
        return;
    InternetCloseHandle(record->m_hRequest);
    // Get and Head send no body: their line ends after the colon.
    std::printf("Status: Request complete: %s\n",
                record->m_pszBody != nullptr ? record->m_pszBody.get() : "");
    std::fflush(stdout);
}

void PrintCookieHistory(const void* information, DWORD length)
{
    // The length check keeps the cast below from reading past a shorter block.
    if (information == nullptr || length < sizeof(INTERNET_COOKIE_HISTORY))
        return;
    const auto& history = *static_cast<const INTERNET_COOKIE_HISTORY*>(information);
    const struct {
        BOOL set;
        const char* line;
    } flags[] = {{history.fAccepted, "Cookie Accepted\n"},
                 {history.fLeashed, "Cookie Leashed\n"},
                 {history.fDowngraded, "Cookie Downgraded\n"},
                 {history.fRejected, "Cookie Rejected\n"}};
    for (const auto& flag : flags) {
        if (flag.set)
            std::fputs(flag.line, stdout);
    }
    std::fflush(stdout);
}

} // namespace

void HttpStatusCallback(HINTERNET, DWORD_PTR dwContext, DWORD dwInternetStatus, LPVOID lpvStatusInformation,
                        DWORD dwStatusInformationLength)
{
    switch (dwInternetStatus) {
    case INTERNET_STATUS_REQUEST_COMPLETE:
        PrintRequestComplete(dwContext);
        break;
    case INTERNET_STATUS_COOKIE_HISTORY:
        PrintCookieHistory(lpvStatusInformation, dwStatusInformationLength);
        break;
    // Closing a request makes WinINet send INTERNET_STATUS_HANDLE_CLOSING with the same context;
    // it must do nothing here, since the record may already be gone.
    default:
        break;
    }
}
