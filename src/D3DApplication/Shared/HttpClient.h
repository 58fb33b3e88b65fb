// The small asynchronous HTTP client through which the usage statistics post their
// hits: one WinINet internet handle opened in asynchronous mode with
// HttpStatusCallback, one connection to one host, one request per call. Nobody waits
// for an answer; the callback closes each finished request and frees its record.
#pragma once

#include "D3DApplication/Shared/HttpRequestRecord.h"
#include "D3DApplication/Shared/HttpStatusCallback.h"

#include "Platform/Network/WinINet.h"

#include <memory>
#include <string>

// The GA4 collection host the client is made for.
inline constexpr const char* kHttpClientCollectionHost = "www.google-analytics.com";
inline constexpr const char* kHttpClientInitialHeaders =
    "Accept-Encoding:gzip, deflate\nContent-Type: text/plain; charset=UTF-8";

using HeapText = std::unique_ptr<char[]>;

// Frees the slot's text and stores a copy of `text` (null gives none).
void SetHeapText(HeapText& slot, const char* text);

class HttpClient {
public:
    explicit HttpClient(const char* agent);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // True only when the request was sent and completed at once; false when it failed
    // and also when it goes on asynchronously (the normal outcome).
    bool SendRequest(const char* verb, const char* object, const char* body, const char* referrer);
    bool Get(const char* object, const char* referrer);
    bool Post(const char* object);
    bool Head(const char* object, const char* referrer);

    bool Open(const char* agent);
    bool Connect();
    void CloseRequest();
    void CloseConnection();
    void Close();
    bool CheckResult(bool result);
    void SetHeaders(const char* text);

    HINTERNET m_hInternet = nullptr;
    HINTERNET m_hConnection = nullptr;
    // The latest request; null before the first and after a failed one.
    HINTERNET m_hRequest = nullptr;
    DWORD m_dwLastError = 0;
    bool m_bSecure = true;
    // Null stands for "localhost".
    HeapText m_pszHost;
    HeapText m_pszHeaders;
    std::string m_strAgent;

private:
    bool OpenConnection();
    DWORD RequestFlags() const;
};
