#include "support/Flash.h"
#include "support/ReadyChannel.h"

#include <redozuzo/commands/Flash.hpp>

namespace {

using namespace test;
using Zarn::DeviceFlashNotRun;

struct Generation {
    std::uint8_t number;
    int maxData;
    std::vector<std::uint32_t> chunksOf5000;
};

class FlashOnGeneration : public testing::TestWithParam<Generation> {};

INSTANTIATE_TEST_SUITE_P(, FlashOnGeneration,
                         testing::Values(Generation{4, 1024, {1024, 1024, 1024, 1024, 904}},
                                         Generation{5, 2048, {2048, 2048, 904}}),
                         [](const auto& test) { return std::to_string(test.param.number); });

TEST_P(FlashOnGeneration, UploadsInChunksThatFit)
{
    processor.identity.generation = GetParam().number;
    ReadyChannel channel;
    const sim::Bytes image = Pattern(5000);
    ASSERT_EQ(Zarn::OpenDeviceFlash(&channel), 0U);
    processor.received.clear();

    const int tooLong = GetParam().maxData + 1;
    for (const int length : {-1, tooLong}) {
        EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, 0, image.data(), length), DeviceFlashNotRun);
        EXPECT_EQ(Zarn::DeviceFlashDispatch(&channel, 0, nullptr, image.data(), length, nullptr, nullptr),
                  DeviceFlashNotRun);
    }
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, image.data(), -1), DeviceFlashNotRun);
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, nullptr, 5000), DeviceFlashNotRun);
    ASSERT_EQ(Zarn::UploadDeviceFlashData(&channel, image.data(), 5000), 0U);

    std::vector<std::uint32_t> chunks;
    sim::Packet arrived;
    for (const sim::Packet& request : processor.received) {
        chunks.push_back(request.U32(24));
        arrived.Put(request.U32(20), request.Slice(60, request.U32(24)));
    }
    EXPECT_EQ(chunks, GetParam().chunksOf5000);
    EXPECT_EQ(arrived.bytes, image);
}

TEST_P(FlashOnGeneration, GivesTheCallerOnlyDataThatArrivedAndFits)
{
    processor.identity.generation = GetParam().number;
    ReadyChannel channel;
    const auto query = [&](std::uint32_t claimed, std::size_t sent, void* out, int* outLength) {
        OnFlash(Engine::QueryHandler, 9).Answer([=](const sim::Packet& request) {
            return request.Reply(60 + sent).Put32(24, claimed).Put(60, Pattern(sent));
        });
        return Zarn::QueryDeviceFlashHandler(&channel, 9, nullptr, nullptr, 0, out, outLength);
    };
    sim::Bytes out(2048);
    int length = -1;

    for (const std::uint32_t claimed : {101U, 0x80000000U, 0xFFFFFFFFU})
        EXPECT_EQ(query(claimed, 100, out.data(), &length), DeviceFlashNotRun);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(query(101, 100, nullptr, &length), 0U);
    EXPECT_EQ(length, 0);

    EXPECT_EQ(query(2048, 2048, out.data(), &length), 0U);
    EXPECT_EQ(length, GetParam().maxData);
    sim::Bytes expected = Pattern(static_cast<std::size_t>(GetParam().maxData));
    expected.resize(2048);
    EXPECT_EQ(out, expected);
}

TEST(Flash, FillsInTheWholeRequest)
{
    ReadyChannel channel;
    std::uint32_t status = 0;
    OnFlash(Engine::Dispatch, 0x11223344).Answer([](const sim::Packet& request) {
        return request.Reply(60, 99).Put32(12, 7).Put32(32, 8);
    });
    EXPECT_EQ(
        Zarn::DeviceFlashDispatch(&channel, 0x11223344, &status, "abc", 3, nullptr, nullptr, "a name of 20 letters"),
        7U);
    EXPECT_EQ(status, 8U);

    sim::Packet expected = sim::Packet::Request(0x0089, 2108);
    expected.Put32(16, 4).Put32(24, 3).Put32(28, 0x11223344).Put(44, "a name of 20 le").Put(60, "abc");
    EXPECT_EQ(processor.received.back().Slice(4, 4096), expected.Slice(4, 4096));
    EXPECT_EQ(Zarn::QueryDeviceFlashStatus(&channel), 0U);
    EXPECT_THAT(TakeFlashOperations(), ElementsAre(Engine::Dispatch, Engine::QueryStatus));
}

TEST(Flash, AResponseWithoutItsWordsIsNoSuccess)
{
    ReadyChannel channel;
    OnFlash(Engine::Open).Truncate(15);
    EXPECT_EQ(Zarn::OpenDeviceFlash(&channel), DeviceFlashNotRun);
    OnFlash(Engine::Upload).Truncate(12);
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, 0, "x", 1), DeviceFlashNotRun);

    std::uint32_t status = 77;
    OnFlash(Engine::QueryHandler, Engine::StateValue).Truncate(35);
    EXPECT_EQ(Zarn::QueryDeviceFlashHandler(&channel, Engine::StateValue, &status), DeviceFlashNotRun);
    EXPECT_EQ(status, 77U);

    // Nothing else needs more than its result word.
    OnFlash(Engine::QueryHandler, 9).Truncate(16);
    EXPECT_EQ(Zarn::QueryDeviceFlashHandler(&channel, 9, &status), Engine::BadParameter);
    OnFlash(Engine::ResetHandler).Truncate(16);
    EXPECT_EQ(Zarn::ResetDeviceFlashHandler(&channel, &status), 0U);
}

TEST(Flash, AnUploadStopsAtItsFirstFailureAndRepeatsNothing)
{
    ReadyChannel channel;
    const sim::Bytes image = Pattern(5000);
    OnFlash(Engine::Upload).Answer(FlashAnswer(0));
    OnFlash(Engine::Upload).Answer(FlashAnswer(9));
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, image.data(), 5000), 9U);

    OnFlash(Engine::Upload).Drop();
    EXPECT_EQ(Timed([&] { EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, image.data(), 5000), DeviceFlashNotRun); }),
              300s);
    EXPECT_THAT(processor.Received(Engine::Command), SizeIs(3));
}

TEST(Flash, NeedsAChannelAndGenerationFour)
{
    processor.identity.generation = 3;
    EXPECT_EQ(Zarn::OpenDeviceFlash(nullptr), DeviceFlashNotRun);
    EXPECT_THAT(driver.openAttempts, IsEmpty());

    ReadyChannel channel;
    EXPECT_EQ(Zarn::OpenDeviceFlash(&channel), DeviceFlashNotRun);
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, 0, "x", 1), DeviceFlashNotRun);
    EXPECT_EQ(Zarn::UploadDeviceFlashData(&channel, "", 0), DeviceFlashNotRun);
    EXPECT_THAT(TakeFlashOperations(), IsEmpty());
}

} // namespace
