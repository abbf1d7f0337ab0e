// Running out of memory in a login or a transaction. Most of the library's locks are recursive, so only another
// thread can tell that none was left held.

#include "redfish/ClientFixture.h"
#include "support/HeapFaults.h"

#include <redozuzo/channel/Channel.hpp>

#include <cstdlib>
#include <future>

using namespace test;

namespace {

/// A thread that waits for a lock cannot be joined, so that failure has to end the process.
void OnAnotherThread(const std::function<void()>& action)
{
    std::future<void> done = std::async(std::launch::async, action);
    if (done.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "a lock was left held";
        std::abort();
    }
    done.get();
}

class StarvedClient : public RedfishClient {
protected:
    using Login = std::function<VQSRV_RC(redfish::Client&)>;

    /// The last failures strike the destructor's logout, where an exception would end the process. A lock left held
    /// there shows in the next run.
    void ExpectToSurviveEachFailure(const Login& logIn)
    {
        client.Reset();
        const Log log;
        bool succeeded = false;
        const int failures = FailEachAllocation([&] {
            redfish::Client starved;
            try {
                succeeded = LogInAndEcho(starved, logIn);
            } catch (const std::bad_alloc&) {
                succeeded = false;
            }
            OnAnotherThread([&] { ExpectToStartOver(starved, logIn); });
        });
        EXPECT_GT(failures, 20);
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(driver.OpenCount(), 0U);
        EXPECT_THAT(processor.blobStore.blobs["volatile"], IsEmpty());
    }

private:
    bool LogInAndEcho(redfish::Client& starved, const Login& logIn) const
    {
        // Too large for a packet, both ways.
        const std::string body(5000, 'x');
        redfish::Response echo;
        starved.SetServerName(serverName.c_str());
        if (logIn(starved) != VQSRV_RC_Success || starved.Post(service.EchoPath, body.c_str(), &echo) != 0)
            return false;
        EXPECT_TRUE(echo.body.view() == body);
        return true;
    }

    /// Takes the locks of the module, the channel, the list of channels, the credentials and the log.
    void ExpectToStartOver(redfish::Client& starved, const Login& logIn) const
    {
        const PELL::Initializer initializer;
        starved.SetServerName(serverName.c_str());
        EXPECT_EQ(Get(starved, "/redfish/v1"), VQSRV_RC_Success);
        starved.Logout();
        EXPECT_TRUE(LogInAndEcho(starved, logIn));
    }
};

using StarvedClientWithCertificate = StarvedClient;

INSTANTIATE_TEST_SUITE_P(, StarvedClient, testing::Values(Way::SecuredChannel, Way::PlainChannel, Way::Https), NameOf);
INSTANTIATE_TEST_SUITE_P(, StarvedClientWithCertificate, testing::Values(Way::SecuredChannel, Way::Https), NameOf);

TEST_P(StarvedClient, HoldsNoLockAndStaysUsable)
{
    ExpectToSurviveEachFailure([](redfish::Client& starved) { return LogIn(starved); });
}

TEST_P(StarvedClientWithCertificate, HoldsNoLockAndStaysUsable)
{
    const sim::Certificate certificate = sim::Certificate::SelfSigned();
    sessions.EnrolCertificate(certificate.Der());
    ExpectToSurviveEachFailure([&](redfish::Client& starved) { return LogIn(starved, certificate); });
}

} // namespace
