/*
 * Sends requests through HttpClient to two servers inside this process, one with TLS and one
 * without, and checks what arrives, what the client keeps and what it frees. The host names are
 * routed to those servers once, and the servers are shared by all tests, so a test marks its
 * object path with its own text and searches for that. Requests complete asynchronously:
 * SendRequest returns false with ERROR_IO_PENDING, and the request's record lives on until it has
 * finished. The tests therefore wait for the record counts through RecordsAllFreed before they
 * read a server's requests or the captured output.
 */
#include "D3DApplication/Shared/HttpClient.h"

#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr const char* kAgent = "GlimmClientTest/1.0";

// The collection host on both ports and "localhost" on the plain one, at servers of
// this process, before its first request.
struct ClientServers {
    // Declared first because the TLS server takes its address; members are built in this order and
    // destroyed in reverse, so the authority outlives the server.
    TestSupport::TestCertificateAuthority authority;
    TestSupport::LoopbackServer tls{{&authority, {kHttpClientCollectionHost}, true}};
    TestSupport::LoopbackServer plain;

    ClientServers()
    {
        using TestSupport::LoopbackRoute;
        TestSupport::RouteHostsToLoopback(
            {LoopbackRoute(kHttpClientCollectionHost, INTERNET_DEFAULT_HTTPS_PORT, tls),
             LoopbackRoute(kHttpClientCollectionHost, INTERNET_DEFAULT_HTTP_PORT, plain),
             LoopbackRoute("localhost", INTERNET_DEFAULT_HTTP_PORT, plain)},
            authority);
    }
};

ClientServers& Servers()
{
    // Built on the first call and kept until the process ends, so later tests meet the same
    // servers, routes and recorded requests.
    static ClientServers servers;
    return servers;
}

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        Servers();
        // The counts run on through the whole process, so each test works with the difference from
        // this snapshot.
        m_countsBefore = HttpRequestRecord::GetCounts();
    }

    // Waits until every record made since the test began has been freed; true when
    // each was freed exactly once.
    bool RecordsAllFreed(long expectedMade)
    {
        // Limits the wait, so a record that is never freed makes the test fail instead of hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        HttpRequestRecord::Counts counts = HttpRequestRecord::GetCounts();
        while (counts.freed - m_countsBefore.freed < expectedMade &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            counts = HttpRequestRecord::GetCounts();
        }
        // The loop stops as soon as enough records are freed. This extra pause gives a surplus
        // free time to show: one record made and two freed would then fail the exact comparison.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        counts = HttpRequestRecord::GetCounts();
        // The expected number counts from SetUp and not from the previous call, so a test with two
        // requests asks for 1 and then for 2.
        EXPECT_EQ(counts.made - m_countsBefore.made, expectedMade);
        EXPECT_EQ(counts.freed - m_countsBefore.freed, expectedMade);
        return counts.made - m_countsBefore.made == expectedMade &&
               counts.freed - m_countsBefore.freed == expectedMade;
    }

    HttpRequestRecord::Counts m_countsBefore{};
};

} // namespace

TEST_F(HttpClientTest, FirstRequestOpensTheHandlesAndTheSecondReusesThemAndInstallsTheCallbackAgain)
{
    HttpClient client(kAgent);
    EXPECT_FALSE(client.SendRequest("POST", "/g/collect?case=first", "", "Application")) << "pending";
    EXPECT_EQ(client.m_dwLastError, ERROR_IO_PENDING);
    HINTERNET internet = client.m_hInternet;
    HINTERNET connection = client.m_hConnection;
    ASSERT_NE(internet, nullptr);
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(client.m_hRequest, nullptr);

    // Taken away between requests; the next request puts it back.
    EXPECT_EQ(InternetSetStatusCallback(internet, nullptr), &HttpStatusCallback);
    // WinINet handles take over the callback of their parent when they are created, so removing it
    // from the session handle does not silence the request already under way.
    ASSERT_TRUE(RecordsAllFreed(1)) << "the first completion still reaches the request's own callback";
    EXPECT_FALSE(client.SendRequest("POST", "/g/collect?case=second", "", "Application"));
    EXPECT_EQ(client.m_hInternet, internet);
    EXPECT_EQ(client.m_hConnection, connection);
    // InternetSetStatusCallback returns the callback that was installed before. That makes this a
    // test that the second request restored it, and the same callback stays in place afterwards.
    EXPECT_EQ(InternetSetStatusCallback(internet, HttpStatusCallback), &HttpStatusCallback);
    EXPECT_TRUE(RecordsAllFreed(2));

    const auto first = Servers().tls.RequestsContaining("case=first");
    const auto second = Servers().tls.RequestsContaining("case=second");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The first request was finished before the second began, so its network connection was free
    // to be used again.
    EXPECT_EQ(first[0].connection, second[0].connection);
    EXPECT_EQ(first[0].Header("Referer"), "Application");
    EXPECT_EQ(first[0].Header("User-Agent"), kAgent);
    EXPECT_EQ(first[0].Header("Content-Type"), "text/plain; charset=UTF-8");
    // std::nullopt means that the header was not sent at all, which is different from a header
    // with an empty value.
    EXPECT_EQ(first[0].Header("Accept"), std::nullopt);
    EXPECT_EQ(first[0].Header("Cookie"), std::nullopt);
}

TEST_F(HttpClientTest, SecureUsesPort443AndPlainPort80AndANullHostIsLocalhost)
{
    HttpClient secure(kAgent);
    secure.Post("/ports?secure");
    // Each case gets a client of its own, with the flag and host set before the first request.
    // That request opens the connection, and later ones reuse it, so a change made afterwards
    // would come too late.
    HttpClient plain(kAgent);
    plain.m_bSecure = false;
    plain.Post("/ports?plain");
    HttpClient local(kAgent);
    local.m_bSecure = false;
    SetHeapText(local.m_pszHost, nullptr);
    local.Post("/ports?local");
    ASSERT_TRUE(RecordsAllFreed(3));

    EXPECT_EQ(Servers().tls.RequestsContaining("/ports?secure").size(), 1u);
    const auto viaPlain = Servers().plain.RequestsContaining("/ports?plain");
    ASSERT_EQ(viaPlain.size(), 1u);
    EXPECT_EQ(viaPlain[0].Header("Host"), kHttpClientCollectionHost);
    const auto viaLocal = Servers().plain.RequestsContaining("/ports?local");
    ASSERT_EQ(viaLocal.size(), 1u);
    EXPECT_EQ(viaLocal[0].Header("Host"), "localhost");
}

TEST_F(HttpClientTest, NullAndEmptyBodiesBothSendContentLengthZero)
{
    HttpClient client(kAgent);
    client.SendRequest("POST", "/body?null", nullptr, "Application");
    client.SendRequest("POST", "/body?empty", "", "Application");
    client.SendRequest("POST", "/body?text", "hits", "Application");
    // Three requests may be in flight on one client at the same time; each has its own record, so
    // all three must be freed.
    ASSERT_TRUE(RecordsAllFreed(3));
    for (const auto& [object, length, body] :
         {std::tuple{"/body?null", "0", ""}, std::tuple{"/body?empty", "0", ""},
          std::tuple{"/body?text", "4", "hits"}}) {
        const auto received = Servers().tls.RequestsContaining(object);
        ASSERT_EQ(received.size(), 1u) << object;
        EXPECT_EQ(received[0].Header("Content-Length"), length) << object;
        EXPECT_EQ(received[0].body, body) << object;
    }
}

TEST_F(HttpClientTest, ARefusedOpenFreesItsRecordAndKeepsTheLastError)
{
    HttpClient client(kAgent);
    // The record is made before the request is opened, so the refusal has to free it; no
    // completion will ever arrive to do so.
    EXPECT_FALSE(client.SendRequest("NOT A VERB", "/refused", "body", nullptr));
    EXPECT_EQ(client.m_hRequest, nullptr);
    EXPECT_EQ(client.m_dwLastError, ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(RecordsAllFreed(1));
    EXPECT_TRUE(Servers().tls.RequestsContaining("/refused").empty());

    // A send that fails at once closes the request and frees the record as well.
    EXPECT_FALSE(client.SendRequest("GET", "/has space", nullptr, nullptr));
    EXPECT_EQ(client.m_dwLastError, ERROR_INTERNET_INVALID_URL);
    EXPECT_EQ(client.m_hRequest, nullptr);
    EXPECT_TRUE(RecordsAllFreed(2));
}

TEST_F(HttpClientTest, ACompletedRequestPrintsItsBodyCopyAndANullBodyPrintsNothing)
{
    HttpClient client(kAgent);
    testing::internal::CaptureStdout();
    client.Get("/printed?get", nullptr);
    // The line is printed when the request completes, so each request is awaited before the next
    // is sent. Otherwise the order of the lines, or the captured text itself, would depend on
    // timing.
    ASSERT_TRUE(RecordsAllFreed(1));
    client.SendRequest("POST", "/printed?post", "v=2", "Application");
    ASSERT_TRUE(RecordsAllFreed(2));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Status: Request complete: \nStatus: Request complete: v=2\n");
    // The blank at the end of the search text closes the object path, so verb and path are matched
    // in full.
    EXPECT_EQ(Servers().tls.RequestsContaining("GET /printed?get ").size(), 1u);
}

TEST(HttpStatusCallback, PrintsTheCookieFlagsThatAreSetInOrder)
{
    struct Case {
        INTERNET_COOKIE_HISTORY history;
        const char* printed;
    };
    // The flags stand in the order accepted, leashed, downgraded, rejected. The first case sets
    // the outer two and the second the inner two, so a mixed-up pair would print the wrong words.
    for (const Case& c : {Case{{TRUE, FALSE, FALSE, TRUE}, "Cookie Accepted\nCookie Rejected\n"},
                          Case{{FALSE, TRUE, TRUE, FALSE}, "Cookie Leashed\nCookie Downgraded\n"},
                          Case{{FALSE, FALSE, FALSE, FALSE}, ""}}) {
        INTERNET_COOKIE_HISTORY history = c.history;
        testing::internal::CaptureStdout();
        HttpStatusCallback(nullptr, 0, INTERNET_STATUS_COOKIE_HISTORY, &history, sizeof(history));
        // Another status, here with no data behind it, must add nothing to the output.
        HttpStatusCallback(nullptr, 0, INTERNET_STATUS_HANDLE_CLOSING, nullptr, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST(HttpClient, CheckResultKeepsGetLastErrorOfAFailureAndClosingClearsTheHandles)
{
    HttpClient client(kAgent);
    SetLastError(ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_FALSE(client.CheckResult(false));
    EXPECT_EQ(client.m_dwLastError, ERROR_INTERNET_CANNOT_CONNECT);
    // The thread's error is cleared first, so the check below shows that a success leaves the
    // stored error alone. m_dwLastError can therefore be older than the latest call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(client.CheckResult(true));
    EXPECT_EQ(client.m_dwLastError, ERROR_INTERNET_CANNOT_CONNECT);

    // This test does not use the fixture, so it sets up the routes itself before it connects.
    Servers();
    ASSERT_TRUE(client.Connect());
    EXPECT_NE(client.m_hInternet, nullptr);
    EXPECT_NE(client.m_hConnection, nullptr);
    // Closes the connection but leaves the session open; Close then ends the session too.
    client.CloseConnection();
    EXPECT_EQ(client.m_hConnection, nullptr);
    EXPECT_NE(client.m_hInternet, nullptr);
    client.Close();
    EXPECT_EQ(client.m_hInternet, nullptr);

    client.SetHeaders(nullptr);
    EXPECT_EQ(client.m_pszHeaders, nullptr);
    client.SetHeaders("X-Test: 1");
    EXPECT_STREQ(client.m_pszHeaders.get(), "X-Test: 1");
    EXPECT_STREQ(HttpClient(kAgent).m_pszHeaders.get(), kHttpClientInitialHeaders);
}
