#include "support/Test.h"

#include <redozuzo/channel/DvxCi.h>

using namespace test;

namespace {

struct DeviceLayer : testing::Test {
    ~DeviceLayer() override
    {
        DvxCiClose(device);
        DvxCiTerminate();
    }

    std::uint64_t Create() { return DvxCiCreate(nullptr, &device, 2, 4096, 2, 4096, 0); }

    void Open()
    {
        ASSERT_EQ(DvxCiInitialize(nullptr), DvxCiSuccess);
        ASSERT_EQ(Create(), DvxCiSuccess);
    }

    std::uint64_t Receive(const DVXCI_TIMEOUT* timeout) { return DvxCiRecv(device, buffer, 64, &status, timeout); }

    DVXCI_HANDLE* device = nullptr;
    std::uint32_t status = 99;
    std::uint8_t buffer[4097]{};
};

} // namespace

TEST_F(DeviceLayer, CountsConsecutiveNodesOncePerStart)
{
    DvxCiTerminate();
    driver.nodes = {1, 2};
    EXPECT_EQ(DvxCiInitialize(nullptr), DvxCiErrNoDevices);
    for (int node = 0; node < 30; ++node)
        driver.nodes.insert(node);
    EXPECT_EQ(DvxCiInitialize(nullptr), DvxCiErrNoDevices);
    EXPECT_EQ(Create(), DvxCiErrNoDevices);
    DvxCiTerminate();
    DvxCiTerminate();

    EXPECT_EQ(DvxCiInitialize(nullptr), DvxCiSuccess);
    driver.heldElsewhere = driver.nodes;
    EXPECT_EQ(Create(), DvxCiErrNoChannel);
    ASSERT_THAT(driver.openAttempts, SizeIs(24));
    for (std::size_t i = 1; i < 24; ++i)
        EXPECT_EQ(driver.openAttempts[i], (driver.openAttempts[i - 1] + 1) % 24);
}

TEST_F(DeviceLayer, PassesOverBusyAndBrokenNodesButStopsAtAForbiddenOne)
{
    DvxCiInitialize(nullptr);
    driver.accessDenied = true;
    EXPECT_EQ(Create(), DvxCiErrAccessDenied);
    EXPECT_THAT(driver.openAttempts, SizeIs(1));
    EXPECT_EQ(device, nullptr);

    driver.accessDenied = false;
    driver.nodes = {0, 1, 2, 3};
    driver.heldElsewhere = {0, 1, 3};
    EXPECT_EQ(Create(), DvxCiSuccess);
    EXPECT_EQ(DvxCiGetChannelNumber(device, &status), 2U);
    EXPECT_EQ(status, DvxCiSuccess);
}

TEST_F(DeviceLayer, SendsOnlyWholeSizedPacketsAndNamesWriteFailures)
{
    Open();
    const std::tuple<std::uint64_t, int, std::uint32_t> cases[] = {
        {7, 0, DvxCiErrBadParameter}, {4097, 0, DvxCiErrBadParameter}, {8, 0, DvxCiSuccess},
        {4096, 0, DvxCiSuccess},      {8, EBUSY, DvxCiErrBusy},        {8, EIO, DvxCiErrIo}};
    for (const auto& [length, error, expected] : cases) {
        driver.writeErrors = {error};
        EXPECT_EQ(DvxCiSend(device, buffer, length, &status), expected == DvxCiSuccess ? length : 0);
        EXPECT_EQ(status, expected);
    }
    EXPECT_EQ(driver.writes, 4);
}

TEST_F(DeviceLayer, WaitsInPollWhereTheDriverHasIt)
{
    Open();
    const DVXCI_TIMEOUT timeout{6000, 0};
    EXPECT_EQ(Timed([&] { Receive(nullptr); }), 0s);
    EXPECT_EQ(Timed([&] { Receive(&timeout); }), 6s);
    EXPECT_EQ(status, DvxCiErrTimeout);
    EXPECT_EQ(driver.reads, 0);

    DvxCiSend(device, sim::Packet::Request(sim::Processor::PingCommand).bytes.data(), 8, &status);
    driver.readErrors = {EIO};
    EXPECT_EQ(Receive(&timeout), 0U);
    EXPECT_EQ(status, DvxCiErrIo);
    EXPECT_EQ(Receive(&timeout), 16U);
    EXPECT_EQ(status, DvxCiSuccess);
}

TEST_F(DeviceLayer, WaitsInReadsWhereTheDriverHasNoPoll)
{
    driver.hasPoll = false;
    Open();
    const DVXCI_TIMEOUT timeout{6000, 0};
    Receive(&timeout);
    EXPECT_EQ(status, DvxCiErrTimeout);
    EXPECT_EQ(driver.reads, 4);
    Receive(nullptr);
    EXPECT_EQ(driver.reads, 5);
}

TEST_F(DeviceLayer, RefusesForeignHandles)
{
    for (auto* foreign : {static_cast<DVXCI_HANDLE*>(nullptr), reinterpret_cast<DVXCI_HANDLE*>(&driver)}) {
        EXPECT_EQ(DvxCiClose(foreign), DvxCiErrBadParameter);
        EXPECT_EQ(DvxCiGetChannelNumber(foreign, nullptr), 0xFFFFFFFF);
        DvxCiSend(foreign, buffer, 8, &status);
        EXPECT_EQ(std::exchange(status, 0), DvxCiErrBadParameter);
        DvxCiRecv(foreign, buffer, 8, &status, nullptr);
        EXPECT_EQ(std::exchange(status, 0), DvxCiErrBadParameter);
        EXPECT_EQ(DvxCiOpen(nullptr, &foreign), DvxCiErrNotImplemented);
        EXPECT_EQ(foreign, nullptr);
    }
}
