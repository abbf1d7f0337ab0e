#include "support/ClearChannel.h"

#include <redozuzo/commands/Scripting.h>

#include <cstring>

using namespace test;
using sim::Packet;

namespace {

struct Scripting : ClearChannel {
    /// Sends a built request as the tool does, and gives the response.
    Packet Send(const std::uint8_t* request)
    {
        Packet response{sim::Bytes(get_max_buffer_size())};
        EXPECT_EQ(PellPacketExchange(handle, request, response.bytes.data(), get_max_buffer_size()), PELLERR_Success);
        EXPECT_EQ(response.Status(), 0U);
        return response;
    }
};

Packet BlobRequest(std::size_t size, std::uint32_t subCommand)
{
    return Packet::Request(0x011C, size).Put32(8, subCommand).Put(12, "ns").Put(28, "name");
}

} // namespace

TEST_F(Scripting, BuildersFillTheirLayouts)
{
    get_info(std::string(40, 'x').c_str(), "a-longer-namespace");
    Packet create = BlobRequest(492, 1).Put32(60, 2).Put(64, "text/plain").Put(128, "ascii").Put(160, "12345");
    const Packet rest = Packet::Request(0x011C, 68).Put32(8, 7).Put(16, "ns").Put(32, "name");
    const struct {
        const std::uint8_t* built;
        Packet expected;
        unsigned layoutSize;
    } cases[] = {
        {create_not_blobentry("name", "ns"), create.Put(224, "python").Put(288, "test data"), size_of_createRequest()},
        {get_info("name", "ns"), BlobRequest(60, 3), size_of_infoRequest()},
        {read_fragment(9, 4000, "name", "ns"), BlobRequest(132, 4).Put16(0, 4132).Put32(60, 9).Put32(64, 4000),
         size_of_readRequest()},
        {write_fragment(9, 3500, "name", "ns"), BlobRequest(196, 2).Put16(0, 3696).Put32(124, 9).Put32(128, 3500),
         size_of_writeRequest()},
        {delete_blob("name", "ns"), BlobRequest(124, 5).Put16(0, 64), size_of_deleteRequest()},
        {finalize_blob("name", "ns"), BlobRequest(124, 6).Put16(0, 64), size_of_finalizeRequest()},
        {list_blob("a-longer-namespace"),
         Packet::Request(0x0108, 41).Put8(8, 7).Put16(10, 25).Put(16, "a-longer-na").Put32(28, 9),
         size_of_listRequest()},
        {rest_immediate(10, "name", "ns"), Packet(rest).Put16(0, 78).Put32(64, 10), size_of_restImmediateRequest()},
        {rest_immediate_blobdesc("in", "name", "ns"), Packet(rest).Resize(116).Put32(12, 1).Put(68, "ns").Put(84, "in"),
         size_of_restBlobRequest()},
        {get_security_state(), Packet::Request(0x0002), size_of_securityStateRequest()},
    };
    for (const auto& [built, expected, layoutSize] : cases)
        EXPECT_EQ(Packet{sim::Bytes(built, built + layoutSize)}.Put16(2, 1).bytes, expected.bytes);

    const std::uint8_t* const unnamed = get_info(nullptr, nullptr);
    EXPECT_EQ(unnamed, cases[1].built);
    EXPECT_THAT(sim::Bytes(unnamed + 12, unnamed + 60), testing::Each(0));
}

TEST_F(Scripting, BuiltRequestsCanBeSentAsTheyAre)
{
    const sim::Bytes contents = Pattern(max_write_size());
    Send(create_not_blobentry("name", "ns"));
    for (const std::uint32_t offset : {0U, max_write_size()}) {
        std::uint8_t* const write = write_fragment(offset, max_write_size(), "name", "ns");
        std::memcpy(write + size_of_writeRequest(), contents.data(), contents.size());
        Send(write);
    }
    Send(finalize_blob("name", "ns"));
    EXPECT_EQ(Send(get_info("name", "ns")).U32(size_of_responseHeaderBlob()), 7000U);
    EXPECT_EQ(Send(list_blob("ns")).Text(size_of_listResponseFixed(), 99), "name\t");

    const Packet piece = Send(read_fragment(0, 3964, "name", "ns"));
    EXPECT_EQ(piece.U32(12), 3820U);
    EXPECT_EQ(piece.Slice(16, contents.size()), contents);
    EXPECT_THAT(processor.received.back().Slice(132, 3964), testing::Each(0));
    EXPECT_EQ(PellSend(handle, read_fragment(0, max_read_size(), "name", "ns")), PELLERR_InvalidSize);

    Send(delete_blob("name", "ns"));
    EXPECT_THAT(processor.blobStore.blobs["ns"], IsEmpty());
    EXPECT_THAT(Send(rest_immediate(4028, "reply", "volatile")).Text(size_of_restResponseFixed(), 99),
                HasSubstr(" 400 "));
}

TEST_F(Scripting, SequenceNumbersFollowFromThePreviousOneAndTheTime)
{
    updaterandval(0x10005);
    const std::uint16_t first = genrandval();
    const std::uint16_t second = genrandval();
    std::srand(5 + 1710428966);
    EXPECT_EQ(first, std::rand() % 65535);
    EXPECT_NE(second, first);

    updaterandval(first);
    const std::uint8_t* const packet = get_security_state();
    EXPECT_EQ(packet[2] | packet[3] << 8, second);
}

TEST_F(Scripting, PathsAreCopiedWithTheirTerminator)
{
    const std::tuple<int (*)(char*), const char*, int> cases[] = {
        {get_ip_jobs, "/redfish/v1/Systems/1/VqsIp/VqsIpJobs/", 39},
        {get_ip_profiles, "/redfish/v1/systems/1/vqsip/VqsIpProfiles/", 43},
        {get_running_jobs, "/redfish/v1/Systems/1/vqsip/vqsipjobs", 38},
        {get_hvt_output, "/redfish/v1/Systems/1/vqsip/vqsiphvtdata", 41}};
    for (const auto& [get, path, size] : cases) {
        std::string buffer(50, '#');
        EXPECT_EQ(get(buffer.data()), size);
        EXPECT_STREQ(buffer.c_str(), path);
    }
}

TEST_F(Scripting, TheDebugLogGoesToTheGivenDirectory)
{
    enabledebugoutput(disk.Path("/tmp/").c_str());
    PellPing(handle);
    EXPECT_THAT(disk.Read("/tmp/rest.debug.log"), HasSubstr("\t\tREST Tool Debug Log - Redozuzo Version 3.6.0\n"));
    EXPECT_THAT(disk.Read("/tmp/rest.debug.log"), HasSubstr(" DvxCiSend() start\n"));
}
