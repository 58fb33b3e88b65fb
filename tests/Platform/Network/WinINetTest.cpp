/*
 * Drives the WinINet calls against the loopback servers and checks both ends: what the caller gets
 * back (return value, last error, status callback) and what the server recorded. A test opens a
 * Session, opens a request through it under a fresh context value, sends it, waits in
 * StatusRecorder for the completion, and then finds the recorded request by a piece of its path.
 * The servers and the recorder are shared by the whole process and keep what they have seen, so
 * distinct context values and paths are what keep the tests apart.
 */
#include "Platform/Network/WinINet.h"

#include "Platform/Network/NetworkTestServers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using NetworkTest::GetServers;
using NetworkTest::kSilentHost;
using NetworkTest::kStrangerHost;
using NetworkTest::kTestHost;
using NetworkTest::StatusRecorder;

namespace {

// Given to InternetOpenA and expected back as the User-Agent header, unless the request's own
// header text names another.
constexpr const char* kAgent = "GlimmTestAgent/1.0";
constexpr DWORD kSecureFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;
// As a header length, -1 makes the call measure the text itself up to its ending null.
constexpr DWORD kZeroTerminated = static_cast<DWORD>(-1);

// Context values no other test uses.
DWORD_PTR NewContext()
{
    // The first value handed out is 0x5001. Zero must never come out, because WinINet makes no
    // callbacks for a zero context, and a repeated value would find the events of an earlier test.
    static std::atomic<DWORD_PTR> next{0x5000};
    return ++next;
}

// The two handles a request needs above it. Tests close their request handles themselves, before
// the session leaves scope and closes the connection and then its parent.
struct Session {
    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;

    Session(const std::string& host, INTERNET_PORT port, DWORD openFlags = INTERNET_FLAG_ASYNC)
    {
        // Starts the servers and sets the routes on first use and does nothing later. It has to
        // come before any send.
        GetServers();
        internet = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, openFlags);
        EXPECT_NE(internet, nullptr);
        // Set before the connection is made, since WinINet handles inherit the callback their
        // parent has at the moment they are created.
        InternetSetStatusCallback(internet, StatusRecorder::Callback);
        connection =
            InternetConnectA(internet, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        EXPECT_NE(connection, nullptr);
    }
    ~Session()
    {
        InternetCloseHandle(connection);
        InternetCloseHandle(internet);
    }

    HINTERNET Open(const char* verb, const std::string& object, DWORD_PTR context, DWORD flags = kSecureFlags,
                   const char* referrer = "Application")
    {
        // A list holding only its ending null offers no accepted types, so no Accept header is
        // sent unless the header text brings one.
        const char* noTypes[] = {nullptr};
        HINTERNET request =
            HttpOpenRequestA(connection, verb, object.c_str(), nullptr, referrer, noTypes, flags, context);
        EXPECT_NE(request, nullptr) << GetLastError();
        return request;
    }
};

// Sends asynchronously and checks the send went on in the background.
void SendPending(HINTERNET request, const char* headers, const char* body)
{
    // A null body and an empty one both give length 0; they differ only in the pointer passed on.
    const DWORD length = body == nullptr ? 0 : static_cast<DWORD>(std::strlen(body));
    // For an asynchronous handle FALSE with ERROR_IO_PENDING is the good outcome. The last error
    // has to be read before another call can change it.
    EXPECT_FALSE(HttpSendRequestA(request, headers, kZeroTerminated, const_cast<char*>(body), length));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
}

} // namespace

// Follows one request through the whole asynchronous path, from the pending send over the
// completion event to the headers the server saw.
TEST(WinINet, AsynchronousPostCallsBackOnceOnAnotherThreadAndSendsTheHeaders)
{
    Session session(kTestHost, INTERNET_DEFAULT_HTTPS_PORT);
    const DWORD_PTR context = NewContext();
    HINTERNET request = session.Open("POST", "/g/collect?v=2&case=post", context);
    // The header text is loose on purpose: a bare line feed parts the two headers and no blank
    // follows the first colon. The server must still see the value "gzip, deflate".
    SendPending(request, "Accept-Encoding:gzip, deflate\nContent-Type: text/plain; charset=UTF-8", "");

    // WaitFor also returns after its timeout, with whatever has come by then, so the size is
    // asserted before events[0] is read.
    const auto events = StatusRecorder::Get().WaitFor(context, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, INTERNET_STATUS_REQUEST_COMPLETE);
    EXPECT_EQ(events[0].handle, request);
    EXPECT_EQ(events[0].result.dwResult, static_cast<DWORD_PTR>(TRUE));
    EXPECT_EQ(events[0].result.dwError, ERROR_SUCCESS);
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(InternetCloseHandle(request));

    const auto received = GetServers().tls.RequestsContaining("case=post");
    ASSERT_EQ(received.size(), 1u);
    const TestSupport::RecordedRequest& post = received[0];
    EXPECT_EQ(post.line, "POST /g/collect?v=2&case=post HTTP/1.1");
    EXPECT_EQ(post.Header("Host"), kTestHost);
    EXPECT_EQ(post.Header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(post.Header("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(post.Header("Referer"), "Application");
    EXPECT_EQ(post.Header("User-Agent"), kAgent);
    EXPECT_EQ(post.Header("Content-Length"), "0");
    EXPECT_EQ(post.Header("Accept"), std::nullopt);
    EXPECT_EQ(post.Header("Cookie"), std::nullopt);
    EXPECT_EQ(post.Header("Expect"), std::nullopt);
    EXPECT_EQ(post.body, "");
    // Asked again after the handle was closed, so a callback caused by closing would be counted
    // too.
    EXPECT_EQ(StatusRecorder::Get().EventsOf(context).size(), 1u) << "one completion, nothing after";
}

// The second send does not wait for the first to complete, yet both must arrive over the same
// connection and in order.
TEST(WinINet, RequestsOfOneConnectionHandleShareOneTcpConnection)
{
    Session session(kTestHost, INTERNET_DEFAULT_HTTPS_PORT);
    const DWORD_PTR first = NewContext();
    const DWORD_PTR second = NewContext();
    HINTERNET one = session.Open("POST", "/keep?n=1", first);
    HINTERNET two = session.Open("POST", "/keep?n=2", second);
    SendPending(one, nullptr, "a");
    SendPending(two, nullptr, "bc");
    ASSERT_EQ(StatusRecorder::Get().WaitFor(first, 1).size(), 1u);
    ASSERT_EQ(StatusRecorder::Get().WaitFor(second, 1).size(), 1u);
    InternetCloseHandle(one);
    InternetCloseHandle(two);

    const auto received = GetServers().tls.RequestsContaining("/keep?n=");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].connection, received[1].connection);
    // Joining the bodies shows the order: "a" then "bc" gives "abc", while the reverse would give
    // "bca".
    EXPECT_EQ(received[0].body + received[1].body, "abc") << "in the order they were sent";
}

TEST(WinINet, CertificatesForAnotherHostNameOrFromAnUnknownAuthorityAreRefusedBeforeAnythingIsSent)
{
    // Holds references, so the host names and servers must outlive the loop; both have static
    // lifetime.
    struct Case {
        const std::string& host;
        TestSupport::LoopbackServer& server;
        DWORD error;
    };
    // Each row is wrong in one way only. The first server's certificate comes from the trusted
    // authority but names another host; the second names the right host but comes from an unknown
    // authority.
    for (const Case& c :
         {Case{kStrangerHost, GetServers().stranger, ERROR_INTERNET_SEC_CERT_CN_INVALID},
          Case{NetworkTest::kUntrustedHost, GetServers().untrusted, ERROR_INTERNET_INVALID_CA}}) {
        SCOPED_TRACE(c.host);
        // The insecure flags a caller may still pass change nothing.
        Session session(c.host, INTERNET_DEFAULT_HTTPS_PORT);
        const DWORD_PTR context = NewContext();
        HINTERNET request = session.Open("POST", "/refused", context,
                                         kSecureFlags | INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                                             INTERNET_FLAG_IGNORE_CERT_DATE_INVALID);
        SendPending(request, nullptr, "secret");
        const auto events = StatusRecorder::Get().WaitFor(context, 1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].result.dwResult, static_cast<DWORD_PTR>(FALSE));
        EXPECT_EQ(events[0].result.dwError, c.error);
        InternetCloseHandle(request);
        // Looks at everything the server has recorded, not just "/refused", so no other test may
        // get a request through to these two servers.
        EXPECT_TRUE(c.server.Requests().empty());
    }
}

TEST(WinINet, WhatTheVerbBodyAndHeaderTextSend)
{
    // In the three expected headers nullopt means the header must be absent, which is not the same
    // as empty.
    struct Case {
        const char* verb;
        const char* headers;
        const char* body;
        std::optional<std::string> contentLength;
        std::optional<std::string> userAgent;
        std::optional<std::string> accept;
    };
    // Without a body GET and HEAD send no Content-Length, while POST and PUT send 0. The fourth
    // row replaces the default agent, and the last has an empty line between its headers that must
    // not end them.
    const Case cases[] = {
        {"GET", nullptr, nullptr, std::nullopt, kAgent, std::nullopt},
        {"HEAD", nullptr, nullptr, std::nullopt, kAgent, std::nullopt},
        {"POST", nullptr, nullptr, "0", kAgent, std::nullopt},
        {"POST", "User-Agent: Other/2\r\nAccept: text/plain\r\n", "xyz", "3", "Other/2", "text/plain"},
        {"PUT", "X-One: 1\n\nX-Two: 2", nullptr, "0", kAgent, std::nullopt},
    };
    Session session(kTestHost, INTERNET_DEFAULT_HTTP_PORT);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " case " + std::to_string(index));
        // The index is raised only here, after the trace text has used it, so the trace and the
        // path show the same number.
        const std::string object = "/table?case=" + std::to_string(index++);
        const DWORD_PTR context = NewContext();
        HINTERNET request = session.Open(c.verb, object, context, INTERNET_FLAG_RELOAD, nullptr);
        SendPending(request, c.headers, c.body);
        ASSERT_EQ(StatusRecorder::Get().WaitFor(context, 1).size(), 1u);
        InternetCloseHandle(request);
        // The blank after the path ends the match, so that "case=1" would not also find a
        // "case=10".
        const auto received = GetServers().plain.RequestsContaining(object + " ");
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].line, std::string(c.verb) + " " + object + " HTTP/1.1");
        EXPECT_EQ(received[0].Header("Content-Length"), c.contentLength);
        EXPECT_EQ(received[0].Header("User-Agent"), c.userAgent);
        EXPECT_EQ(received[0].Header("Accept"), c.accept);
        EXPECT_EQ(received[0].Header("Referer"), std::nullopt);
        EXPECT_EQ(received[0].body, c.body == nullptr ? "" : c.body);
    }
    // The number 4 is the position of the PUT row in the table and has to follow it if rows are
    // moved.
    const auto put = GetServers().plain.RequestsContaining("/table?case=4 ");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].Header("X-One"), "1");
    EXPECT_EQ(put[0].Header("X-Two"), "2");
}

TEST(WinINet, WithoutTheAsyncFlagASendBlocksAndDoesNotCallBack)
{
    // Open flags of 0 leave out INTERNET_FLAG_ASYNC, but the session still installs the recorder,
    // so the empty event list at the end means something.
    Session session(kTestHost, INTERNET_DEFAULT_HTTPS_PORT, 0);
    const DWORD_PTR context = NewContext();
    HINTERNET request = session.Open("POST", "/blocking", context);
    EXPECT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
    EXPECT_EQ(GetServers().tls.RequestsContaining("/blocking").size(), 1u);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << "a request is sent once";
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    InternetCloseHandle(request);
    EXPECT_TRUE(StatusRecorder::Get().EventsOf(context).empty());
}

TEST(WinINet, ClosingARunningRequestDropsItWithoutCallingBack)
{
    Session session(kSilentHost, INTERNET_DEFAULT_HTTP_PORT);
    const DWORD_PTR context = NewContext();
    HINTERNET request = session.Open("POST", "/cancelled", context, INTERNET_FLAG_RELOAD);
    SendPending(request, nullptr, "");
    // Waits until the server holds the request, so that the close hits one that is really running
    // and not one still waiting to go out.
    ASSERT_TRUE(GetServers().silent.WaitForRequests("/cancelled", 1));
    EXPECT_TRUE(InternetCloseHandle(request));
    // A missing callback can only be shown by giving a late one time to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(StatusRecorder::Get().EventsOf(context).empty());
}

TEST(WinINet, RefusesHandlesOfTheWrongKindAndTextsThatWouldBreakTheRequest)
{
    Session session(kTestHost, INTERNET_DEFAULT_HTTPS_PORT);
    const auto bogus = reinterpret_cast<HINTERNET>(uintptr_t{0x42});
    // This call reports failure by a special value, because null is a valid answer meaning that no
    // callback was set before.
    EXPECT_EQ(InternetSetStatusCallback(bogus, StatusRecorder::Callback), INTERNET_INVALID_STATUS_CALLBACK);
    EXPECT_FALSE(InternetCloseHandle(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The session handle is valid but is not a connection, hence an error other than the one for
    // an unknown handle.
    EXPECT_EQ(HttpOpenRequestA(session.internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(
        InternetConnectA(session.internet, kTestHost.c_str(), 0, "user", "pw", INTERNET_SERVICE_HTTP, 0, 0),
        nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

    struct Case {
        const char* verb;
        const char* object;
        const char* referrer;
    };
    // Each row spoils one text with a line break or a blank that would change the request line or
    // add a header. All are refused when the request is opened, before there is anything to send.
    for (const Case& c :
         {Case{"GET /x HTTP/1.1\r\nX:", "/", nullptr}, Case{"GET", "/a\r\nX-Injected: 1", nullptr},
          Case{"GET", "/", "Application\r\nX-Injected: 1"}, Case{"BAD VERB", "/", nullptr}}) {
        EXPECT_EQ(HttpOpenRequestA(session.connection, c.verb, c.object, nullptr, c.referrer, nullptr, 0, 0),
                  nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // A blank in the path passes the open call and is refused only by the send, with an error
    // about the URL.
    HINTERNET request = session.Open("GET", "/spaces in path", NewContext());
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
    InternetCloseHandle(request);
    request = session.Open("GET", "/header-injection", NewContext());
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "b"
    // would join it and make the one character 0x1b.
    EXPECT_FALSE(HttpSendRequestA(request,
                                  "X-Ok: 1\r\nX-Bad: a\x01"
                                  "b",
                                  kZeroTerminated, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    InternetCloseHandle(request);
}
