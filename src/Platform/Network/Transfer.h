// One HTTP request as a curl easy handle: everything it needs lives here until the
// transfer ends (URL, header lists, body copy). Only the layer's network sources
// include this header: libcurl stays private to the layer.
#pragma once

#include "Platform/Network/InternetHandles.h"

#include <curl/curl.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Network {

struct TransferResult {
    bool succeeded = false;
    DWORD error = ERROR_SUCCESS;
};

class Transfer {
public:
    // The request's easy handle, or null with the error for HttpSendRequestA.
    static std::unique_ptr<Transfer> Make(std::shared_ptr<HttpRequest> request, HINTERNET handle,
                                          std::string_view headerText, std::optional<std::string> body,
                                          DWORD& error);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Easy() const { return m_easy.get(); }
    const HttpRequest& Request() const { return *m_request; }
    bool IsCancelled() const { return m_request->IsClosed(); }

    // A blocking send waits for this; an asynchronous one gets the status callback.
    std::future<TransferResult> WaitForResult();
    void Deliver(TransferResult result);

private:
    Transfer(std::shared_ptr<HttpRequest> request, HINTERNET handle);
    DWORD Configure(std::string_view headerText);
    DWORD ConfigureUrl();
    DWORD ConfigureVerbAndBody();
    DWORD ConfigureHeaders(std::string_view headerText);
    DWORD ConfigureNetwork();

    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct UrlCleanup {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    struct ListCleanup {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    using StringList = std::unique_ptr<curl_slist, ListCleanup>;

    std::shared_ptr<HttpRequest> m_request;
    HINTERNET m_handle;
    // The handle goes first: it uses the lists and the URL until it is cleaned up.
    std::unique_ptr<CURLU, UrlCleanup> m_url;
    StringList m_headers;
    StringList m_connectTo;
    std::optional<std::string> m_body;
    std::unique_ptr<CURL, EasyCleanup> m_easy;
    std::optional<std::promise<TransferResult>> m_waiter;
};

// The WinINet error of a finished transfer.
DWORD WinInetErrorOf(int curlCode, long certificateVerifyResult);

} // namespace Platform::Network
