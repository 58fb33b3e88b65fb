/*
 * Builds a curl easy handle from an HTTP request and later hands the outcome back to the sender.
 * Make runs Configure, whose steps set the URL, verb and body, network options and headers; the
 * first step that answers an error ends the setup. The URL, the lists and the body stay in the
 * Transfer because curl keeps pointers to them rather than copies. Deliver fulfils the promise if
 * WaitForResult was called before, and otherwise uses the status callback.
 */
#include "Platform/Network/Transfer.h"

#include "Platform/Network/TestOverrides.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Platform::Network {

namespace {

// What the layer speaks: plain and TLS HTTP, never another protocol a URL could name.
constexpr const char* kAllowedProtocols = "http,https";
// curl verifies the certificate's host name against the request's host at this level.
constexpr long kVerifyHostName = 2;

// Request-line and header texts never carry control characters (a tab aside): a line
// break would let a text add headers or requests of its own.
bool HasControlCharacter(std::string_view text)
{
    // Taking the bytes as unsigned keeps those from 0x80 up out of the control range; as negative
    // chars they would count as below 0x20.
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size check comes first because std::equal reads as many characters from b as a has. The
    // casts are needed since tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The header text's lines, split at "\r\n" or "\n"; empty lines dropped.
std::vector<std::string_view> HeaderLines(std::string_view text)
{
    // The views point into the caller's text and are valid only as long as it is. "A: 1\r\n\r\nB:
    // 2" gives "A: 1" and "B: 2": the middle line is empty once its '\r' is gone.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!Trimmed(line).empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool HasHeader(const std::vector<std::string_view>& lines, std::string_view name)
{
    // A line without a colon matches no name, while "accept : x" does match "Accept" because the
    // name is trimmed and compared without case.
    return std::any_of(lines.begin(), lines.end(), [name](std::string_view line) {
        const size_t colon = line.find(':');
        return colon != std::string_view::npos && EqualsIgnoringCase(Trimmed(line.substr(0, colon)), name);
    });
}

size_t DiscardAnswer(char*, size_t size, size_t count, void*)
{
    // curl treats a count other than the one it passed as a write error and ends the transfer, so
    // dropped bytes must be reported as taken.
    return size * count;
}

bool SendsBody(const std::string& verb, const std::optional<std::string>& body)
{
    // A body that is present but empty counts too, so a GET given optional data goes through the
    // body path.
    return body.has_value() || verb == "POST" || verb == "PUT";
}

} // namespace

Transfer::Transfer(std::shared_ptr<HttpRequest> request, HINTERNET handle)
    : m_request(std::move(request)), m_handle(handle)
{
}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::Make(std::shared_ptr<HttpRequest> request, HINTERNET handle,
                                         std::string_view headerText, std::optional<std::string> body,
                                         DWORD& error)
{
    // The constructor is private, which rules out make_unique. The body must be in place before
    // Configure, whose verb and header steps look at it. On an error the half-configured transfer
    // is freed with its curl handle.
    std::unique_ptr<Transfer> transfer(new Transfer(std::move(request), handle));
    transfer->m_body = std::move(body);
    error = transfer->Configure(headerText);
    if (error != ERROR_SUCCESS)
        return nullptr;
    return transfer;
}

DWORD Transfer::Configure(std::string_view headerText)
{
    m_easy.reset(curl_easy_init());
    if (m_easy == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    CURL* easy = m_easy.get();
    // Lets code that holds only the curl handle get back to this object, so the object must stay
    // at this address.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // Keeps curl from using signals, which would affect the whole process when transfers run on a
    // worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, DiscardAnswer);
    // The verb step must come before the headers: it may create the empty body that makes
    // ConfigureHeaders suppress curl's Content-Type.
    for (DWORD (Transfer::*step)() :
         {&Transfer::ConfigureUrl, &Transfer::ConfigureVerbAndBody, &Transfer::ConfigureNetwork}) {
        if (const DWORD error = (this->*step)(); error != ERROR_SUCCESS)
            return error;
    }
    return ConfigureHeaders(headerText);
}

DWORD Transfer::ConfigureUrl()
{
    const RequestLine& line = m_request->Line();
    const InternetConnection& connection = *m_request->Connection();
    // A space would end the target early on the request line, as in "GET /a b HTTP/1.1".
    if (HasControlCharacter(line.object) || line.object.find(' ') != std::string::npos)
        return ERROR_INTERNET_INVALID_URL;
    // For "/a?x=1" queryStart is 2, so the path is "/a" and the query "x=1". Without a '?' substr
    // takes the whole object as path. For "?x=1" the path is empty and becomes "/" below.
    const size_t queryStart = line.object.find('?');
    const std::string path = line.object.substr(0, queryStart);
    const INTERNET_PORT defaultPort =
        m_request->IsSecure() ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    const INTERNET_PORT port =
        connection.Port() == INTERNET_INVALID_PORT_NUMBER ? defaultPort : connection.Port();

    m_url.reset(curl_url());
    if (m_url == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    CURLU* url = m_url.get();
    const std::string portText = std::to_string(port);
    // The chain stops at the first part curl refuses. curl_url_set copies its text, so portText
    // and path may end with this method.
    const bool valid =
        curl_url_set(url, CURLUPART_SCHEME, m_request->IsSecure() ? "https" : "http", 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_HOST, connection.Host().c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PORT, portText.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PATH, path.empty() ? "/" : path.c_str(), 0) == CURLUE_OK &&
        (queryStart == std::string::npos ||
         curl_url_set(url, CURLUPART_QUERY, line.object.c_str() + queryStart + 1, 0) == CURLUE_OK);
    if (!valid)
        return ERROR_INTERNET_INVALID_URL;
    // curl reads this URL handle when the transfer runs and does not take ownership, so m_url has
    // to outlive m_easy.
    curl_easy_setopt(m_easy.get(), CURLOPT_CURLU, url);
    return ERROR_SUCCESS;
}

DWORD Transfer::ConfigureVerbAndBody()
{
    CURL* easy = m_easy.get();
    const std::string& verb = m_request->Line().verb;
    // HEAD needs NOBODY, not just another verb: with CUSTOMREQUEST alone curl would wait for a
    // body that a HEAD answer does not have.
    if (verb == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return ERROR_SUCCESS;
    }
    if (!SendsBody(verb, m_body)) {
        // CUSTOMREQUEST replaces only the word on the request line, so a DELETE without a body is
        // handled like a GET in all other respects.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (verb != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
        return ERROR_SUCCESS;
    }
    // An empty string still gives curl a non-null pointer; with null POSTFIELDS it would ask a
    // read callback for the data instead of sending length 0.
    if (!m_body)
        m_body.emplace();
    // curl does not copy these bytes, so m_body must stay unchanged until the transfer ends. The
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_body->data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body->size()));
    // POSTFIELDS has already made this a POST; a PUT, or a GET with data, keeps that body handling
    // and changes only the verb.
    if (verb != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    return ERROR_SUCCESS;
}

DWORD Transfer::ConfigureNetwork()
{
    CURL* easy = m_easy.get();
    // No flag turns the certificate checks off.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);

    const ProxySetting& proxy = m_request->Connection()->Session()->Proxy();
    // An empty proxy text also stops curl from reading the proxy environment variables. For
    // PRECONFIG neither branch runs, which leaves those variables in force.
    if (proxy.accessType == INTERNET_OPEN_TYPE_DIRECT) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    } else if (proxy.accessType == INTERNET_OPEN_TYPE_PROXY) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.proxy.c_str());
        if (!proxy.bypass.empty())
            curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.bypass.c_str());
    }

    const NetworkTestOverrides& overrides = GetNetworkTestOverrides();
    if (!overrides.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, overrides.caFile.c_str());
        // Clears curl's default certificate directory, which would otherwise be searched besides
        // the bundle.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    for (const std::string& entry : overrides.connectTo) {
        // On failure the append answers null and leaves the old list intact, still owned by
        // m_connectTo.
        curl_slist* extended = curl_slist_append(m_connectTo.get(), entry.c_str());
        if (extended == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        // The extended list usually has the same head as before. Without the release, reset would
        // free the very nodes it is about to keep.
        m_connectTo.release();
        m_connectTo.reset(extended);
    }
    if (m_connectTo != nullptr)
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, m_connectTo.get());
    return ERROR_SUCCESS;
}

DWORD Transfer::ConfigureHeaders(std::string_view headerText)
{
    const RequestLine& line = m_request->Line();
    const std::vector<std::string_view> lines = HeaderLines(headerText);
    // The views are not zero-terminated, and curl_slist_append needs texts that are.
    std::vector<std::string> entries(lines.begin(), lines.end());
    // curl's own defaults that WinINet does not send are taken out.
    if (!line.acceptTypes.empty()) {
        // The types "text/html" and "image/png" give "Accept: text/html, image/png".
        std::string accept = "Accept: ";
        for (size_t index = 0; index < line.acceptTypes.size(); ++index)
            accept += (index == 0 ? "" : ", ") + line.acceptTypes[index];
        entries.push_back(accept);
    } else if (!HasHeader(lines, "Accept")) {
        // A name with nothing after the colon tells curl to leave out the header it would add
        // itself.
        entries.emplace_back("Accept:");
    }
    // curl labels POSTFIELDS data as a URL-encoded form unless told otherwise.
    if (m_body && !HasHeader(lines, "Content-Type"))
        entries.emplace_back("Content-Type:");
    // For larger bodies curl may send "Expect: 100-continue" and hold the body back for the
    // server's answer.
    if (!HasHeader(lines, "Expect"))
        entries.emplace_back("Expect:");

    for (const std::string& entry : entries) {
        // Checking the finished entries covers the joined accept types as well as the caller's
        // lines; one bad entry fails the whole send.
        if (HasControlCharacter(entry))
            return ERROR_INVALID_PARAMETER;
        curl_slist* extended = curl_slist_append(m_headers.get(), entry.c_str());
        if (extended == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        m_headers.release();
        m_headers.reset(extended);
    }
    CURL* easy = m_easy.get();
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get());
    const std::string& agent = m_request->Connection()->Session()->Agent();
    if (!agent.empty() && !HasHeader(lines, "User-Agent"))
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    if (!line.referrer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, line.referrer.c_str());
    return ERROR_SUCCESS;
}

std::future<TransferResult> Transfer::WaitForResult()
{
    // Must run before the transfer goes to the worker, since Deliver picks its way by whether this
    // promise exists. If the Transfer is destroyed undelivered, the waiting future throws
    // std::future_error.
    m_waiter.emplace();
    return m_waiter->get_future();
}

void Transfer::Deliver(TransferResult result)
{
    if (m_waiter) {
        // A promise takes one value only, so a second Deliver on a blocking transfer would throw.
        m_waiter->set_value(result);
        return;
    }
    const INTERNET_STATUS_CALLBACK callback = m_request->Callback();
    if (callback == nullptr)
        return;
    // This lives on the stack, so the callback must copy what it wants to keep after it returns.
    INTERNET_ASYNC_RESULT information{static_cast<DWORD_PTR>(result.succeeded ? TRUE : FALSE), result.error};
    SetLastError(result.error);
    callback(m_handle, m_request->Context(), INTERNET_STATUS_REQUEST_COMPLETE, &information,
             static_cast<DWORD>(sizeof(information)));
}

} // namespace Platform::Network
