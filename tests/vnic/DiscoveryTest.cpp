/*
 * Checks how the library finds the server's Redfish service and decides whether it answers. Its
 * input comes from three places: an SMBIOS table installed on test::disk, two environment
 * variables and machine.defaultService. The tests prepare these first, then call the library and
 * compare its answers, its log text and the time that passed on the simulated clock. They share
 * the Discovery fixture, whose Ask turns one source's details into a short text. Listeners on
 * loopback addresses play the service, and destroying one makes later connections to it fail.
 */
#include <redozuzo/vnic/VNIC.hpp>

#include "foundation/Owned.h"
#include "simulator/Listener.h"
#include "simulator/Smbios.h"
#include "support/Test.h"

#include <redozuzo/vnic/Constants.hpp>

#include <cstdlib>
#include <list>

#include <sys/resource.h>

namespace {

using namespace Zarn::VNIC;
using Source = ServiceDetailsSource;
using test::machine;

constexpr char AddressVariable[] = "VQS_VNIC_SERVICE_IP";
constexpr char PortVariable[] = "VQS_VNIC_SERVICE_PORT";
// Spelt with all eight groups, since GetIPFormat answers None for "::1".
constexpr char FullLoopback[] = "0:0:0:0:0:0:0:1";

/// Accepts connections, and says nothing.
struct Service : sim::Listener {
    explicit Service(const char* address = "127.0.0.1")
        : Listener({.address = address, .certificate = std::nullopt}, [](const sim::Peer&) {})
    {
    }
};

class Discovery : public testing::Test {
protected:
    // Clears what the calling shell or an earlier test has set, as either variable could change
    // the outcome of a search.
    Discovery()
    {
        ::unsetenv(AddressVariable);
        ::unsetenv(PortVariable);
    }

    static void Describe(const sim::RedfishOverIp& service)
    {
        sim::Smbios table;
        table.AddHostInterface({service.Encode()});
        table.Install(test::disk);
    }

    static void SetEnvironment(const char* address, std::uint16_t port)
    {
        ::setenv(AddressVariable, address, 1);
        ::setenv(PortVariable, std::to_string(port).c_str(), 1);
    }

    /// What a source says, as "format address port".
    static std::string Ask(Source source)
    {
        // Starts from leftovers, so a source that fails without resetting its outputs does not
        // match Nothing.
        ServiceDetails details{IPFormat::IPv6, "left over", 1};
        bool found = true;
        GetServiceDetails(source, details, found);
        EXPECT_EQ(found, !details.address.empty());
        return vqstl::CStrA::Format("%d %s %u", static_cast<int>(details.ipFormat), details.address.c_str(),
                                    details.port)
            .c_str();
    }

    // Format 0, an empty address between the two spaces, and port 0.
    static constexpr const char* Nothing = "0  0";

    const test::Log log;
};

TEST_F(Discovery, ChoosesTheFirstRedfishServiceWithAnIPv4Address)
{
    sim::Smbios table;
    table.AddSystem();
    // The first entry has type 2 and length 3. Its data begin with 4, 92, like the head of a
    // Redfish entry, so a reader that does not step over entries by their length would be misled.
    // The second entry is passed over for its IPv6 service address.
    table.AddHostInterface({{2, 3, 4, 92, 0},
                            sim::RedfishOverIp{.serviceAddress = "::1"}.Encode(),
                            sim::RedfishOverIp{"127.1.2.250", 8443, "fe80::1:2", "bmc.test"}.Encode()});
    table.Install(test::disk);

    EXPECT_TRUE(Exists());
    EXPECT_EQ(Ask(Source::SMBIOS), "1 127.1.2.250 8443");
    EXPECT_EQ(GetFQDN(), "bmc.test");
    EXPECT_EQ(GetHostAddress(), "fe80::1:2");
    EXPECT_EQ(GetDeviceID() + GetSubnet(), "");
}

// A failure is not remembered: once a table is installed, the same calls succeed in the same
// process.
TEST_F(Discovery, LooksAtTheTableAgainAfterAFailure)
{
    EXPECT_EQ(Ask(Source::SMBIOS), Nothing);
    EXPECT_EQ(GetFQDN() + GetHostAddress(), "");
    EXPECT_THAT(log.Text(), HasSubstr("VNIC::Exists, ErrorMessage: No Type 42 SMBIOS Record present\n"));

    // Port 0 in the record comes out as 443.
    Describe({.servicePort = 0});
    EXPECT_EQ(Ask(Source::SMBIOS), "1 127.0.0.1 443");
    EXPECT_EQ(GetHostAddress(), "127.0.0.2");
}

TEST_F(Discovery, AHostNameThatReachesBeyondItsRecordIsAbsent)
{
    sim::Smbios table;
    // Byte 90 of the protocol data holds the length of the host name, which follows it. "name" has
    // 4 bytes, so a length of 5 would take in the first byte of the string behind the record. Only
    // the name is lost; the interface still exists.
    table.AddHostInterface({sim::RedfishOverIp{.hostName = "name"}.Encode()}).Put(17 + 90, {5}).strings = {"beyond"};
    table.Install(test::disk);

    EXPECT_TRUE(Exists());
    EXPECT_EQ(GetFQDN(), "");
}

/// One byte changed in a sound record, whose protocol count is byte 14 and whose protocol data begin at byte 17.
struct Flaw {
    std::size_t offset;
    std::uint8_t value;
    const char* message;
};

class FlawedHostInterface : public Discovery, public testing::WithParamInterface<Flaw> {};

TEST_P(FlawedHostInterface, DoesNotExist)
{
    sim::Smbios table;
    table.AddHostInterface({sim::RedfishOverIp{.hostName = "n"}.Encode()})
        .Put(GetParam().offset, {GetParam().value})
        .strings = {"beyond the formatted area"};
    // A sound second record must not rescue the flawed first one, not even when Exists is asked
    // again.
    table.AddHostInterface({sim::RedfishOverIp().Encode()});
    table.Install(test::disk);

    EXPECT_FALSE(Exists());
    EXPECT_FALSE(Exists());
    EXPECT_THAT(log.Text(), HasSubstr(GetParam().message));
}

// Byte 5 counts the interface bytes from byte 6 up to the protocol count at byte 14, so 14 - 6 = 8
// is sound. Byte 16 is the length of the protocol data: 91 bytes up to the name and 1 for "n" make
// 92, and one less or one more is refused.
INSTANTIATE_TEST_SUITE_P(, FlawedHostInterface,
                         testing::Values(Flaw{4, 0x3F, "Not a Network Interface"},
                                         Flaw{5, 0, "Not a Network Interface"}, Flaw{6, 3, "Not a USB Interface"},
                                         Flaw{5, 7, "Not a USB Interface"}, Flaw{5, 255, "No IPv4 protocol"},
                                         Flaw{14, 0, "No IPv4 protocol"}, Flaw{15, 3, "No IPv4 protocol"},
                                         Flaw{16, 91, "No IPv4 protocol"}, Flaw{16, 93, "No IPv4 protocol"}));

TEST_F(Discovery, ClassifiesAddresses)
{
    for (const char* text : {"0.0.0.0", "255.249.199.10", "127.0.0.1"})
        EXPECT_EQ(GetIPFormat(text), IPFormat::IPv4) << text;
    for (const char* text : {FullLoopback, "FE80:0000:a:bc:def:0:0:ffff"})
        EXPECT_EQ(GetIPFormat(text), IPFormat::IPv6) << text;
    // IPv4 needs exactly four decimal parts up to 255 without leading zeros. IPv6 needs eight
    // groups of one to four hexadecimal digits; the short form with "::" and an embedded IPv4
    // address are refused.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "1.2.3.", "1.2.3.256", "1.02.3.4", "1.2.3.1000", " 1.2.3.4",
                             "1.2.3.4\n", "::1", "1:2:3:4:5:6:7", "1:2:3:4:5:6::8", "1:2:3:4:5:6:7:8:9",
                             "1:2:3:4:5:6:7:12345", "1:2:3:4:5:6:7:g", "0:0:0:0:0:ffff:1.2.3.4"})
        EXPECT_EQ(GetIPFormat(text), IPFormat::None) << text;
    // 1 << 20 gives 1048576 digits, on which a matcher that recurses for each character could
    // exhaust the stack.
    EXPECT_EQ(GetIPFormat(vqstl::CStrA("1.2.3." + std::string(1 << 20, '1'))), IPFormat::None);
}

TEST_F(Discovery, ReadsTheEnvironment)
{
    EXPECT_EQ(Ask(Source::EnvVariable), Nothing);
    ::setenv(AddressVariable, "::1", 1);
    EXPECT_EQ(Ask(Source::EnvVariable), Nothing);
    EXPECT_THAT(log.Text(), HasSubstr("Unknown IP Format in Environment Variable: VQS_VNIC_SERVICE_IP, value:::1\n"));

    ::setenv(AddressVariable, "127.0.0.9", 1);
    EXPECT_EQ(Ask(Source::EnvVariable), "1 127.0.0.9 443");
    // Text that is no port from 1 to 65535 falls back to 443 and does not spoil the address.
    // 4294975739 is 2^32 + 8443, so a conversion that wraps at 32 bits would wrongly give 8443.
    for (const auto& [text, port] : {std::pair{"1", "1"},
                                     {"65535", "65535"},
                                     {"https", "443"},
                                     {"0", "443"},
                                     {"-1", "443"},
                                     {"65536", "443"},
                                     {"4294975739", "443"}}) {
        ::setenv(PortVariable, text, 1);
        EXPECT_EQ(Ask(Source::EnvVariable), std::string("1 127.0.0.9 ") + port) << text;
    }
    EXPECT_EQ(Ask(Source{3}), Nothing);
}

// The order is SMBIOS, then the default, then the environment. Each source that refuses costs 20 s
// before the next is tried, hence 0, 20 and 40 s. A service that goes away is noticed by the next
// call, so an earlier success is not simply repeated.
TEST_F(Discovery, TakesTheFirstSourceThatAnswers)
{
    std::optional<Service> described("127.0.0.3");
    std::optional<Service> byDefault("127.0.0.4");
    const Service named("::1");
    Describe({.serviceAddress = "127.0.0.3", .servicePort = described->Port()});
    machine.defaultService = {"127.0.0.4", byDefault->Port()};
    SetEnvironment(FullLoopback, named.Port());

    // The port is asked for outside the timed call, so searchTime covers GetIPAddress alone.
    const auto expectService = [](const char* address, std::uint16_t port, sim::Duration searchTime) {
        EXPECT_EQ(test::Timed([&] { EXPECT_EQ(GetIPAddress(), address); }), searchTime);
        EXPECT_EQ(GetServicePort(), port);
    };
    expectService("127.0.0.3", described->Port(), 0s);
    described.reset();
    expectService("127.0.0.4", byDefault->Port(), 20s);
    byDefault.reset();
    expectService(FullLoopback, named.Port(), 40s);
}

TEST_F(Discovery, ARefusedConnectionIsNoService)
{
    EXPECT_EQ(ReadyToUse(), VQSRV_RC_VNICConnectFailure);
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(10s, 10s));
    EXPECT_THAT(log.Text(), HasSubstr("Socket Error Detected. Code: 111, Message: Connection refused\n"));
    // After a search in vain the address is empty but the port is still 443, so only the address
    // tells a caller that nothing was found.
    EXPECT_EQ(GetIPAddress(), "");
    EXPECT_EQ(GetServicePort(), 443U);
}

// All three sources lead to a timeout. With the same 20 s of waiting for each as after refusals,
// 60 s are waits and the other 90 s are spent in connects.
TEST_F(Discovery, ASearchInVainTakes150Seconds)
{
    Describe({.servicePort = 1});
    SetEnvironment("127.0.0.1", 1);
    machine.connectsTimeOut = true;

    EXPECT_EQ(test::Timed([] { EXPECT_EQ(ReadyToUse(), VQSRV_RC_VNICConnectFailure); }), 150s);
    EXPECT_THAT(log.Text(), HasSubstr("VNIC::VerifyConnectivity(), ErrorMessage: Timeout\n"));
}

TEST_F(Discovery, NeedsRoot)
{
    // The service is there, so missing rights are the one reason to fail, and they must be noticed
    // before any source is asked.
    const Service service;
    machine.defaultService.port = service.Port();
    machine.isRoot = false;

    EXPECT_EQ(ReadyToUse(), VQSRV_RC_InsufficientPrivileges);
    EXPECT_THAT(log.Text(), Not(HasSubstr("GetServiceDetails")));
}

TEST_F(Discovery, WorksWithADescriptorBeyondWhatSelectTakes)
{
    const Service service;
    machine.defaultService.port = service.Port();

    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 2 * FD_SETSIZE)
        GTEST_SKIP() << "this process may not open that many files";
    limit.rlim_cur = 2 * FD_SETSIZE;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free number. After FD_SETSIZE + 100 copies the next socket lies
    // beyond what an fd_set can hold, so waiting for it must not depend on select.
    std::list<owned::Descriptor> taken;
    while (taken.size() < FD_SETSIZE + 100)
        taken.emplace_back(::dup(STDERR_FILENO));

    EXPECT_EQ(ReadyToUse(), 0);
}

// An answer from the default service is not enough without a host interface record, and a record
// is not enough without an answer. Each lack has its own code.
TEST_F(Discovery, ConfigureOSNetworkStackNeedsBothTheRecordAndAnAnswer)
{
    std::optional<Service> service(std::in_place);
    machine.defaultService.port = service->Port();
    EXPECT_EQ(ConfigureOSNetworkStack(), VQSRV_RC_NotFound);

    Describe({.servicePort = service->Port()});
    EXPECT_EQ(ConfigureOSNetworkStack(), 0);
    service.reset();
    EXPECT_EQ(ConfigureOSNetworkStack(), VQSRV_RC_NotSupported);
}

// The last four characters of the id, here "1c9d", select the directory. Case counts, and an id
// without a known ending gives an empty path.
TEST(VitalDirectory, IsFoundByTheExactShortKey)
{
    EXPECT_EQ(VitalDirectoryOf("00000000-0000-0000-0000-000000001c9d"), "/opt/zarnrest/vital/");
    for (const char* id : {"5b1f07c3-2d8e-4a96-b7e0-3fa1e5d6197b", "1C9D", "1c9d0", "c9d", ""})
        EXPECT_THAT(VitalDirectoryOf(id), IsEmpty()) << id;
}

} // namespace
