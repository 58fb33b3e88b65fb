// What one request of the HTTP client hands to WinINet as its context: the request
// handle and the body copy WinINet reads until the request completes. The status
// callback frees it; the client frees it itself on every path that sees no completion.
#pragma once

#include "Platform/Network/WinINet.h"

#include <atomic>
#include <memory>

struct HttpRequestRecord {
    HttpRequestRecord();
    ~HttpRequestRecord();
    HttpRequestRecord(const HttpRequestRecord&) = delete;
    HttpRequestRecord& operator=(const HttpRequestRecord&) = delete;

    HINTERNET m_hRequest = nullptr;
    // Null when the request has no body.
    std::unique_ptr<char[]> m_pszBody;

    // How many records were made and freed in this process (tests count them).
    struct Counts {
        long made;
        long freed;
    };
    static Counts GetCounts();

private:
    static std::atomic<long> s_made;
    static std::atomic<long> s_freed;
};
