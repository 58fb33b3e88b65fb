// The SMTP transfer of the crash report mail.
#include "CrashReportMail.h"

#include "Engine/D3DApplication/SupportAddresses.h"
#include "Platform/Network/TestOverrides.h"

#include <curl/curl.h>

#include <memory>

namespace {

constexpr const char* kScheme = "smtp://";
constexpr const char* kPort = ":25";

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using StringList = std::unique_ptr<curl_slist, ListFree>;

// Appends to the list; the list stays as it was when there is no memory.
void Append(StringList& list, const std::string& entry)
{
    curl_slist* extended = curl_slist_append(list.get(), entry.c_str());
    if (extended != nullptr) {
        (void)list.release();
        list.reset(extended);
    }
}

// The session switches to TLS before the envelope or the body is sent, and the
// server must prove with a certificate for the mail exchanger host that it is the
// one meant; without either libcurl ends the session and sends nothing of the mail.
void RequireTls(CURL* easy)
{
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

// Tests send the session to their own server, which the overrides name; in every
// other run the overrides are empty.
void ApplyTestOverrides(CURL* easy, StringList& connectTo)
{
    const Platform::NetworkTestOverrides& overrides = Platform::GetNetworkTestOverrides();
    if (!overrides.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, overrides.caFile.c_str());
    for (const std::string& entry : overrides.connectTo)
        Append(connectTo, entry);
    if (connectTo != nullptr)
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, connectTo.get());
}

} // namespace

void CrashReportMail::Send()
{
    EasyHandle easy(curl_easy_init());
    if (easy == nullptr)
        return;
    const std::string url = std::string(kScheme) + kSupportMailExchangerHost + kPort;
    StringList recipients;
    Append(recipients, m_recipient);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_MAIL_FROM, m_recipient.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, &ReadCallback);
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, this);
    curl_easy_setopt(easy.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_VERBOSE, 1L);
    RequireTls(easy.get());
    StringList connectTo;
    ApplyTestOverrides(easy.get(), connectTo);
    // Whether the mail arrived changes nothing for the user, who is told nothing.
    (void)curl_easy_perform(easy.get());
}
