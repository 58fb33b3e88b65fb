/*
 * Sends HTTP requests through an asynchronous WinINet session. Session, connection and request are
 * three nested handles, each opened from the one before; the first two are opened on demand and
 * reused, and Close takes them down from the inside out. Get, Post and Head all go through
 * SendRequest, which gives each request a heap record that lives until the status callback has
 * finished with it.
 */
#include "D3DApplication/Shared/HttpClient.h"

#include <cstring>

namespace {

constexpr const char* kLocalHost = "localhost";
constexpr const char* kPostReferrer = "Application";
// As a header length this makes WinINet measure the zero-terminated text itself.
constexpr DWORD kZeroTerminated = static_cast<DWORD>(-1);

// The secure request checks the certificate's host name: a valid certificate of any
// other host must not receive the hits.
constexpr DWORD kSecureRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;
constexpr DWORD kPlainRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;

HeapText CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t size = std::strlen(text) + 1;
    HeapText copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

} // namespace

// The copy is made before the old text is freed, so `text` may point into the slot itself. Null
// empties the slot.
void SetHeapText(HeapText& slot, const char* text)
{
    slot = CopyText(text);
}

HttpClient::HttpClient(const char* agent)
    : m_pszHost(CopyText(kHttpClientCollectionHost)), m_pszHeaders(CopyText(kHttpClientInitialHeaders)),
      m_strAgent(agent != nullptr ? agent : "")
{
}

bool HttpClient::Open(const char* agent)
{
    // The agent counts only when the session is created; later calls keep the existing handle.
    if (m_hInternet == nullptr)
        m_hInternet =
            InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    if (m_hInternet == nullptr) {
        m_dwLastError = GetLastError();
        return false;
    }
    // Set before any connection is opened, because WinINet handles inherit the callback from their
    // parent when they are created.
    InternetSetStatusCallback(m_hInternet, HttpStatusCallback);
    return true;
}

bool HttpClient::OpenConnection()
{
    // Host and port are fixed when the connection opens. A change of either takes effect only
    // after CloseConnection.
    if (m_hConnection == nullptr) {
        const INTERNET_PORT port = m_bSecure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
        // The callback context of the connection is this object, while a request handle carries
        // its HttpRequestRecord.
        m_hConnection =
            InternetConnectA(m_hInternet, m_pszHost != nullptr ? m_pszHost.get() : kLocalHost, port, nullptr,
                             nullptr, INTERNET_SERVICE_HTTP, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    if (m_hConnection == nullptr) {
        m_dwLastError = GetLastError();
        return false;
    }
    return true;
}

bool HttpClient::Connect()
{
    return Open(m_strAgent.c_str()) && OpenConnection();
}

DWORD HttpClient::RequestFlags() const
{
    return m_bSecure ? kSecureRequestFlags : kPlainRequestFlags;
}

// A false result does not always mean failure: a request under way also returns false, with
// ERROR_IO_PENDING in m_dwLastError.
bool HttpClient::SendRequest(const char* verb, const char* object, const char* body, const char* referrer)
{
    if (!Open(m_strAgent.c_str()) || !OpenConnection())
        return CheckResult(m_hRequest != nullptr);

    // Owned here until WinINet takes it for a request that completes later.
    auto record = std::make_unique<HttpRequestRecord>();
    // The record holds its own copy of the body, since WinINet may still read it after the
    // caller's text is gone.
    record->m_pszBody = CopyText(body);
    LPCSTR noAcceptTypes[] = {nullptr};
    m_hRequest = HttpOpenRequestA(m_hConnection, verb, object, nullptr, referrer, noAcceptTypes,
                                  RequestFlags(), reinterpret_cast<DWORD_PTR>(record.get()));
    record->m_hRequest = m_hRequest;
    if (m_hRequest == nullptr) {
        m_dwLastError = GetLastError();
        return CheckResult(false);
    }

    char* bodyCopy = record->m_pszBody.get();
    const DWORD bodyLength = bodyCopy != nullptr ? static_cast<DWORD>(std::strlen(bodyCopy)) : 0;
    if (!HttpSendRequestA(m_hRequest, m_pszHeaders.get(), kZeroTerminated, bodyCopy, bodyLength)) {
        m_dwLastError = GetLastError();
        // The normal outcome in an asynchronous session: the request goes on in the background.
        if (m_dwLastError == ERROR_IO_PENDING) {
            record.release(); // the status callback frees it
            return false;
        }
        // The record is still alive here, which matters because the request handle's context
        // points to it.
        CloseRequest();
        return false;
    }
    // Completed at once: no completion will come for the record.
    return CheckResult(m_hRequest != nullptr);
}

bool HttpClient::Get(const char* object, const char* referrer)
{
    return SendRequest("GET", object, nullptr, referrer);
}

bool HttpClient::Post(const char* object)
{
    return SendRequest("POST", object, "", kPostReferrer);
}

bool HttpClient::Head(const char* object, const char* referrer)
{
    return SendRequest("HEAD", object, nullptr, referrer);
}

void HttpClient::CloseRequest()
{
    if (m_hRequest != nullptr)
        InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
}

void HttpClient::CloseConnection()
{
    CloseRequest();
    if (m_hConnection != nullptr)
        InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

// Child handles go first. Each handle is set to null once closed, so a second call does nothing
// and a later Connect starts anew.
void HttpClient::Close()
{
    CloseConnection();
    if (m_hInternet != nullptr)
        InternetCloseHandle(m_hInternet);
    m_hInternet = nullptr;
}

// Reads GetLastError only on failure, so it must follow the failed call directly; success leaves
// the stored error unchanged.
bool HttpClient::CheckResult(bool result)
{
    if (!result)
        m_dwLastError = GetLastError();
    return result;
}

void HttpClient::SetHeaders(const char* text)
{
    SetHeapText(m_pszHeaders, text);
}
