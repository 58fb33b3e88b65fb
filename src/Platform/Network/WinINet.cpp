/*
 * Checks the arguments of the WinINet calls and turns handles into shared objects. A session is
 * opened first, a connection is made from it and a request from that; each child is given a shared
 * pointer to its parent. HttpSendRequestA builds a Transfer from the request and submits it to the
 * session's worker, then waits for the result or answers at once, depending on the session's mode.
 * Failures show as null, FALSE or the invalid-callback value, with the reason in the last error.
 */
#include "Platform/Network/WinINet.h"

#include "Platform/Network/InternetHandles.h"
#include "Platform/Network/RequestWorker.h"
#include "Platform/Network/Transfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace Platform::Network;

namespace {

constexpr DWORD kZeroTerminated = static_cast<DWORD>(-1);
constexpr const char* kDefaultVerb = "GET";
constexpr const char* kDefaultObject = "/";

std::string TextOrEmpty(LPCSTR text)
{
    return text == nullptr ? std::string() : std::string(text);
}

// Method names are HTTP tokens.
bool IsToken(std::string_view text)
{
    constexpr std::string_view tokenMarks = "!#$%&'*+-.^_`|~";
    // "GET" passes, while "GET /x" fails on the space and the slash, so a verb cannot spill into
    // the rest of the request line. An empty text is no token.
    return !text.empty() && std::all_of(text.begin(), text.end(), [tokenMarks](unsigned char c) {
        return std::isalnum(c) || tokenMarks.find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n", 0) != std::string_view::npos;
}

// Tells an unknown handle from one of the wrong kind by the last error, which stays untouched on
// success. The shared pointer keeps the object alive for the caller even if another thread closes
// the handle meanwhile.
template <typename T> std::shared_ptr<T> HandleOfKind(HINTERNET handle)
{
    const std::shared_ptr<InternetObject> object = LookupInternetHandle(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (typed == nullptr)
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return typed;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

std::vector<std::string> AcceptTypes(LPCSTR* list)
{
    std::vector<std::string> types;
    // A null list and a list whose first entry is null both give no types. The texts are copied,
    // so the caller's array is not needed afterwards.
    for (; list != nullptr && *list != nullptr; ++list)
        types.emplace_back(*list);
    return types;
}

BOOL SendBlocking(const std::shared_ptr<RequestWorker>& worker, std::unique_ptr<Transfer> transfer)
{
    // The future must be taken before Submit: the pointer is moved away there, and without a
    // promise Deliver would turn to the status callback.
    std::future<TransferResult> waiting = transfer->WaitForResult();
    worker->Submit(std::move(transfer));
    // A transfer destroyed without Deliver breaks its promise, and get then throws instead of
    // waiting forever.
    try {
        const TransferResult result = waiting.get();
        return result.succeeded ? (SetLastError(ERROR_SUCCESS), TRUE) : Fail(result.error);
    } catch (const std::future_error&) {
        // The handle was closed or the process ends.
        return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
    }
}

} // namespace

HINTERNET InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy, LPCSTR lpszProxyBypass,
                        DWORD dwFlags)
{
    const bool knownAccess = dwAccessType == INTERNET_OPEN_TYPE_PRECONFIG ||
                             dwAccessType == INTERNET_OPEN_TYPE_DIRECT ||
                             dwAccessType == INTERNET_OPEN_TYPE_PROXY;
    // A proxy name is required only for the PROXY type; with the other types ConfigureNetwork does
    // not look at it.
    if (!knownAccess ||
        (dwAccessType == INTERNET_OPEN_TYPE_PROXY && (lpszProxy == nullptr || *lpszProxy == 0))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string agent = TextOrEmpty(lpszAgent);
    // The agent becomes a header value, and ConfigureHeaders gives it to curl apart from the
    // entries it checks for control characters.
    if (HasLineBreak(agent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bypass list "a.test;b.test c.test" becomes "a.test,b.test,c.test", the form
    // ConfigureNetwork passes on as NOPROXY.
    ProxySetting proxy{dwAccessType, TextOrEmpty(lpszProxy), TextOrEmpty(lpszProxyBypass)};
    // WinINet separates the bypass list's names by semicolons or spaces; curl by commas.
    std::replace_if(
        proxy.bypass.begin(), proxy.bypass.end(), [](char c) { return c == ';' || c == ' '; }, ',');
    // Whether sends block is fixed here for every request made under this session.
    auto session =
        std::make_shared<InternetSession>(agent, std::move(proxy), (dwFlags & INTERNET_FLAG_ASYNC) != 0);
    SetLastError(ERROR_SUCCESS);
    return InsertInternetHandle(std::move(session));
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET hInternet,
                                                   INTERNET_STATUS_CALLBACK lpfnInternetCallback)
{
    // A plain lookup instead of HandleOfKind, because a callback can be set on handles of
    // different kinds.
    const std::shared_ptr<InternetObject> object = LookupInternetHandle(hInternet);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INTERNET_INVALID_STATUS_CALLBACK;
    }
    return object->ExchangeCallback(lpfnInternetCallback);
}

HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService, DWORD,
                           DWORD_PTR dwContext)
{
    std::shared_ptr<InternetSession> session = HandleOfKind<InternetSession>(hInternet);
    if (session == nullptr)
        return nullptr;
    if (lpszServerName == nullptr || *lpszServerName == 0 || HasLineBreak(lpszServerName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Empty strings count as no credentials, so callers may pass "" instead of null.
    const bool credentials =
        (lpszUserName != nullptr && *lpszUserName != 0) || (lpszPassword != nullptr && *lpszPassword != 0);
    if (dwService != INTERNET_SERVICE_HTTP || credentials) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Port 0 is stored as it is: the default depends on whether the later request is secure, and
    // ConfigureUrl settles that.
    auto connection =
        std::make_shared<InternetConnection>(std::move(session), lpszServerName, nServerPort, dwContext);
    SetLastError(ERROR_SUCCESS);
    return InsertInternetHandle(std::move(connection));
}

HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName, LPCSTR,
                           LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes, DWORD dwFlags, DWORD_PTR dwContext)
{
    std::shared_ptr<InternetConnection> connection = HandleOfKind<InternetConnection>(hConnect);
    if (connection == nullptr)
        return nullptr;
    // Empty texts get the defaults just as null ones do.
    RequestLine line{lpszVerb == nullptr || *lpszVerb == 0 ? kDefaultVerb : lpszVerb,
                     lpszObjectName == nullptr || *lpszObjectName == 0 ? kDefaultObject : lpszObjectName,
                     TextOrEmpty(lpszReferrer), AcceptTypes(lplpszAcceptTypes), dwFlags};
    const bool acceptTypesValid = std::none_of(line.acceptTypes.begin(), line.acceptTypes.end(),
                                               [](const std::string& type) { return HasLineBreak(type); });
    // Only line breaks are refused in the object here. One with a space still gets a handle and
    // fails at the send, where ConfigureUrl answers ERROR_INTERNET_INVALID_URL.
    if (!IsToken(line.verb) || HasLineBreak(line.object) || HasLineBreak(line.referrer) ||
        !acceptTypesValid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto request = std::make_shared<HttpRequest>(std::move(connection), std::move(line), dwContext);
    SetLastError(ERROR_SUCCESS);
    return InsertInternetHandle(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength)
{
    std::shared_ptr<HttpRequest> request = HandleOfKind<HttpRequest>(hRequest);
    if (request == nullptr)
        return FALSE;
    if (lpOptional == nullptr && dwOptionalLength != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // Only a view of the caller's text: Transfer::Make copies the lines into curl's list before it
    // returns, so an asynchronous send does not depend on the caller's buffer.
    std::string_view headers;
    if (lpszHeaders != nullptr)
        headers = dwHeadersLength == kZeroTerminated ? std::string_view(lpszHeaders)
                                                     : std::string_view(lpszHeaders, dwHeadersLength);
    std::optional<std::string> body;
    // A non-null pointer with length 0 gives an empty body, which is not the same as none:
    // SendsBody then takes the body path even for a GET.
    if (lpOptional != nullptr)
        body.emplace(static_cast<const char*>(lpOptional), dwOptionalLength);
    // Comes after the argument checks, so a call refused for its arguments does not use up the
    // request's single send. A failure in Transfer::Make comes after the mark.
    if (!request->MarkSent())
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);

    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<Transfer> transfer = Transfer::Make(request, hRequest, headers, std::move(body), error);
    if (transfer == nullptr)
        return Fail(error);
    const std::shared_ptr<InternetSession>& session = request->Connection()->Session();
    std::shared_ptr<RequestWorker> worker = session->Worker();
    if (!session->IsAsync())
        return SendBlocking(worker, std::move(transfer));
    // The worker may finish and run the callback before this call returns, so the caller's context
    // must be ready before the send.
    worker->Submit(std::move(transfer));
    // FALSE with ERROR_IO_PENDING means the send was accepted; the outcome follows through the
    // callback.
    return Fail(ERROR_IO_PENDING);
}

BOOL InternetCloseHandle(HINTERNET hInternet)
{
    // Taking the handle out of the table first makes a second close fail with
    // ERROR_INVALID_HANDLE, while the shared pointer keeps the object usable below.
    const std::shared_ptr<InternetObject> object = RemoveInternetHandle(hInternet);
    if (object == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (const auto request = std::dynamic_pointer_cast<HttpRequest>(object)) {
        // The mark must be set before the worker is woken; otherwise it could look at the
        // transfer, find it not cancelled and go back to waiting.
        request->MarkClosed();
        request->Connection()->Session()->WakeWorker();
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
