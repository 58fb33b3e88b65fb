// What a whole process sees: its end with a request still running, and a process
// that was not started with the test hooks.
#include "Platform/Network/TestOverrides.h"
#include "Platform/Network/WinINet.h"

#include "Platform/ChildProcessHelper.h"
#include "Platform/Network/NetworkTestServers.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <fstream>

using NetworkTest::GetServers;
using NetworkTest::kSilentHost;
using NetworkTest::kTestHost;

namespace {

constexpr const char* kMarkVariable = "GLIMM_NETWORK_TEST_MARK";

void MarkCalled(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD)
{
    std::ofstream(ChildProcessTest::Setting(kMarkVariable)) << "called";
}

HINTERNET OpenPost(HINTERNET internet, const std::string& host, INTERNET_PORT port, const char* object,
                   DWORD flags)
{
    HINTERNET connection =
        InternetConnectA(internet, host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    return HttpOpenRequestA(connection, "POST", object, nullptr, nullptr, nullptr, flags, 1);
}

// Leaves a request that is never answered running and ends.
void SendAndEnd()
{
    HINTERNET internet =
        InternetOpenA("child", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
    InternetSetStatusCallback(internet, MarkCalled);
    HINTERNET request = OpenPost(internet, kSilentHost, INTERNET_DEFAULT_HTTP_PORT, "/process-end", 0);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
}
TestSupport::ChildProcessBody sendAndEnd("NetworkSendAndEnd", SendAndEnd);

void WithoutHooks()
{
    EXPECT_TRUE(Platform::GetNetworkTestOverrides().connectTo.empty());
    EXPECT_TRUE(Platform::GetNetworkTestOverrides().caFile.empty());
    HINTERNET internet = InternetOpenA("child", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET request =
        OpenPost(internet, kTestHost, INTERNET_DEFAULT_HTTPS_PORT, "/no-hooks", INTERNET_FLAG_SECURE);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_NAME_NOT_RESOLVED);
}
TestSupport::ChildProcessBody withoutHooks("NetworkWithoutHooks", WithoutHooks);

} // namespace

TEST(WinINetProcess, EndsWithinTheGraceTimeWhileARequestRunsAndDoesNotCallBack)
{
    NetworkTest::Servers& servers = GetServers();
    TestSupport::TempDir folder;
    const std::filesystem::path mark = folder.Path() / "called";
    PROCESS_INFORMATION child =
        ChildProcessTest::StartChild("NetworkSendAndEnd", {{kMarkVariable, mark.string()}});
    ASSERT_TRUE(servers.silent.WaitForRequests("/process-end", 1, std::chrono::seconds(60)));
    const auto requestArrived = std::chrono::steady_clock::now();
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
    const auto waited = std::chrono::steady_clock::now() - requestArrived;

    EXPECT_GT(waited, std::chrono::milliseconds(1500)) << "the end waits for the running request";
    // The silent server never answers: without the grace time the child would wait for it
    // to the end of the test. The bound leaves room for a sanitized child's exit on a
    // loaded machine (over 2 s at times).
    EXPECT_LT(waited, std::chrono::seconds(12)) << "but not for the request's answer";
    EXPECT_FALSE(std::filesystem::exists(mark));
}

TEST(WinINetProcess, WithoutTheTestHooksTheRoutesAndAuthorityChangeNothing)
{
    NetworkTest::Servers& servers = GetServers();
    PROCESS_INFORMATION child =
        ChildProcessTest::StartChild("NetworkWithoutHooks", {}, "", {"GLIMM_TEST_HOOKS"});
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
    EXPECT_TRUE(servers.tls.RequestsContaining("/no-hooks").empty());
}
