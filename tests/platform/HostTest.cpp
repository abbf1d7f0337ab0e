#include "platform/Host.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

TEST(RealHost, OpensNodesForReadingAndWritingAndKeepsThemFromChildren)
{
    EXPECT_TRUE(host::DeviceExists("/dev/null"));
    EXPECT_FALSE(host::DeviceExists("/dev/no-such-node"));
    EXPECT_EQ(host::OpenDevice("/dev/no-such-node"), -1);
    EXPECT_EQ(errno, ENOENT);

    const int device = host::OpenDevice("/dev/null");
    ASSERT_GE(device, 0);
    EXPECT_EQ(::fcntl(device, F_GETFL) & O_ACCMODE, O_RDWR);
    EXPECT_EQ(::fcntl(device, F_GETFD), FD_CLOEXEC);
    host::CloseDevice(device);
    EXPECT_EQ(::fcntl(device, F_GETFD), -1);
}

TEST(RealHost, CarriesOnePacketPerCall)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, ends), 0);
    const std::array<std::uint8_t, 8> packet{8, 0, 1, 2, 3, 4, 5, 6};
    std::array<std::uint8_t, 64> buffer{};

    EXPECT_EQ(host::PollDevice(ends[1], 0ms), 0);
    EXPECT_EQ(host::PollConnect(ends[1], 0ms), 1);
    EXPECT_EQ(host::ReadDevice(ends[1], buffer), -1);
    EXPECT_EQ(errno, EAGAIN);

    EXPECT_EQ(host::WriteDevice(ends[0], packet), 8);
    EXPECT_EQ(host::WriteDevice(ends[0], packet), 8);
    EXPECT_EQ(host::PollDevice(ends[1], 0xFFFFFFFFms), 1);
    EXPECT_EQ(host::ReadDevice(ends[1], buffer), 8);
    EXPECT_TRUE(std::equal(packet.begin(), packet.end(), buffer.begin()));
}

TEST(RealHost, SleepsOnTheClockThatItReads)
{
    const auto start = host::Now();
    host::Sleep(1ms);
    EXPECT_GE(host::Now() - start, 1ms);
}

TEST(RealHost, RedirectsNothing)
{
    EXPECT_EQ(host::FixedPath("/etc/zarn-ca.pem"), "/etc/zarn-ca.pem");
    EXPECT_EQ(host::DefaultService().port, 443);
    EXPECT_EQ(host::IsRoot(), ::geteuid() == 0);
}
