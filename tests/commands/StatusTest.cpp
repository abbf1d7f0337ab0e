#include "support/ReadyChannel.h"

#include <redozuzo/commands/Status.hpp>

namespace {

using namespace test;
using OXBY::CMD::GetStatus;

constexpr auto StatusCommand = sim::Processor::StatusCommand;

TEST(Status, GivesTheVersionInEveryFormOnAChannelOfItsOwn)
{
    processor.identity = {
        .generation = 6, .major = 1, .minor = 40, .date = 63U << 26 | 12U << 22 | 31U << 17 | 0x1FFFF};

    int major = 0;
    int minor = 0;
    int generation = 0;
    OXBY::DATE date;
    ASSERT_TRUE(Zarn::GetFirmwareVersion(nullptr, &major, &minor, &generation, &date));
    EXPECT_EQ(std::tie(major, minor, generation, date.word), std::tuple(1, 40, 6, processor.identity.date));

    vqsrv::FwVersion version("9.9.7");
    ASSERT_TRUE(Zarn::GetFirmwareVersion(nullptr, &version));
    EXPECT_EQ(version.ToString(), "1.40.7 (12/31/2053)");
    EXPECT_EQ(version.generation, 6U);

    EXPECT_EQ(Zarn::GetPackedFirmwareVersion(nullptr), 0x06012800U);
    EXPECT_EQ(Zarn::GetFirmwareVersionString(nullptr), "Zarn 6 version 1.40 (12/31/2053)");
    EXPECT_EQ(Zarn::GetPassString(nullptr).view(), processor.flash.passString);
    EXPECT_EQ(driver.OpenCount(), 0U);
}

TEST(Status, TheVersionTextHasADateUnlessTheWholeWordIsZero)
{
    ReadyChannel channel;
    EXPECT_EQ(GetStatus(&channel).GetFirmwareVersionString(), "Zarn 5 version 2.06 (03/14/2022)");
    processor.identity.date = 1;
    EXPECT_EQ(Zarn::GetFirmwareVersionString(&channel), "Zarn 5 version 2.06 (00/00/1990)");
    processor.identity.date = 0;
    EXPECT_EQ(Zarn::GetFirmwareVersionString(&channel), "Zarn 5 version 2.06");
}

TEST(Status, TheSecurityStateCountsFromGenerationFiveOn)
{
    ReadyChannel channel;
    processor.identity.securityState = 2;
    EXPECT_EQ(Zarn::GetSecurityState(&channel), 2U);
    processor.identity.generation = 4;
    EXPECT_EQ(Zarn::GetSecurityState(&channel), 3U);
}

TEST(Status, TheFirstGenerationLearnedIsKept)
{
    ReadyChannel channel;
    vqsrv::FwVersion version;
    ASSERT_TRUE(Zarn::GetFirmwareVersion(&channel, &version));
    processor.faults.On(StatusCommand).Status(1);
    EXPECT_EQ(Zarn::GetGeneration(&channel), 0);
    EXPECT_EQ(Zarn::GetGeneration(&channel), 5);

    processor.identity.generation = 6;
    EXPECT_EQ(Zarn::GetPackedFirmwareVersion(&channel) >> 24, 6U);
    processor.received.clear();
    EXPECT_EQ(Zarn::GetGeneration(&channel), 5);
    EXPECT_THAT(processor.received, IsEmpty());
}

TEST(Status, AFailedOrShortResponseGivesNothing)
{
    ReadyChannel channel;
    const auto expectNothing = [&](const char* logged) {
        const Log log;
        int major = -1;
        vqsrv::FwVersion version;
        EXPECT_FALSE(Zarn::GetFirmwareVersion(&channel, &major, nullptr, nullptr, nullptr));
        EXPECT_FALSE(Zarn::GetFirmwareVersion(&channel, &version));
        EXPECT_EQ(major, -1);
        EXPECT_EQ(version.ToString(), "Unknown");
        EXPECT_EQ(Zarn::GetPackedFirmwareVersion(&channel), 0U);
        EXPECT_EQ(Zarn::GetFirmwareVersionString(&channel), "");
        EXPECT_EQ(Zarn::GetSecurityState(&channel), GetStatus::Unknown);
        EXPECT_THAT(log.Text(), HasSubstr(logged));
        processor.faults.Clear();
    };

    processor.faults.On(StatusCommand).Always().Rewrite([](sim::Packet& response) { response.Put32(8, 7); });
    expectNothing("Zarn::GetSecurityState: Command failed (7)\n");
    for (const std::size_t size : {71U, 72U}) {
        processor.faults.On(StatusCommand).Always().Truncate(size);
        expectNothing("Zarn::GetFirmwareVersionString: Transaction failed (71)\n");
    }
}

TEST(Status, ThePassStringEndsWithItsResponse)
{
    ReadyChannel channel;
    processor.flash.passString = std::string(200, 'p');
    EXPECT_EQ(Zarn::GetPassString(&channel).view(), std::string(123, 'p'));
    processor.faults.On(sim::FlashEngine::LegacyCommand).Truncate(69);
    EXPECT_EQ(Zarn::GetPassString(&channel), "ppp");
    processor.faults.On(sim::FlashEngine::LegacyCommand).Rewrite([](sim::Packet& response) { response.Put32(8, 1); });
    EXPECT_EQ(Zarn::GetPassString(&channel), "");
}

} // namespace
