#include "support/ClearChannel.h"
#include "support/HeapFaults.h"

#include <redozuzo/commands/Blob.hpp>

using namespace test;
using sim::BlobStore;
using sim::Packet;
namespace blob = Zarn::BLOB;

namespace {

struct Blob : ClearChannel {
    static sim::Fault& On(BlobStore::SubCommand subCommand)
    {
        return processor.faults.When([=](const Packet& request) {
            return request.Command() == BlobStore::Command && request.U32(8) == subCommand;
        });
    }

    /// The sub-commands that have arrived since the last call.
    static std::vector<std::uint32_t> TakeSubCommands()
    {
        std::vector<std::uint32_t> subCommands;
        for (const Packet& request : processor.Received(BlobStore::Command))
            subCommands.push_back(request.U32(8));
        processor.received.clear();
        return subCommands;
    }

    blob::Result ReadWhole(blob::HEADER* header = nullptr)
    {
        return blob::Read(&channel, "ns", "b", data, header, nullptr);
    }
    sim::Bytes Data() const { return {data.begin(), data.end()}; }

    std::map<std::string, BlobStore::Blob>& stored = processor.blobStore.blobs["ns"];
    vqstl::vector<unsigned char> data;
    vqstl::vector<vqstl::CStrA> names;
};

struct BlobRedfish : Blob {
    BlobRedfish()
    {
        processor.redfish.Route("POST", "/echo", [](const sim::HttpCall& call) {
            return sim::HttpReply{200, {}, call.body};
        });
    }

    /// Posts a request text of exactly `size` bytes, whose body the service sends back.
    blob::Result Post(std::size_t size)
    {
        body = sim::ToText(Pattern(size - 47));
        const auto head = vqstl::CStrA::Format("POST /echo HTTP/1.1\r\nContent-Length: %zu\r\n", body.size());
        const std::string text = std::string(head.view()) + "\r\n" + body;
        const std::string padded = std::string(size - text.size(), ' ') + text;
        return blob::Redfish(&channel, padded.data(), padded.size(), data);
    }

    std::string body;
};

} // namespace

TEST_F(Blob, LivesFromCreateToDeleteInPiecesOf3820Bytes)
{
    for (const auto& [size, pieces] : {std::pair{0U, 0U}, {3820U, 1U}, {3821U, 2U}, {100000U, 27U}}) {
        const sim::Bytes contents = Pattern(size + 1);
        EXPECT_EQ(blob::Create(&channel, "ns", "b", nullptr, "*"), blob::Success);
        EXPECT_EQ(blob::Write(&channel, "ns", "b", contents.data(), size, nullptr, nullptr), blob::Success);
        EXPECT_EQ(blob::Finalize(&channel, "ns", "b", nullptr), blob::Success);
        EXPECT_TRUE(stored["b"].finalized);
        EXPECT_EQ(ReadWhole(), blob::Success);
        EXPECT_TRUE(Data() == sim::Bytes(contents.begin(), contents.end() - 1));
        EXPECT_EQ(blob::Delete(&channel, "ns", "b", nullptr), blob::Success);
        EXPECT_THAT(TakeSubCommands(), SizeIs(4 + 2 * pieces));
    }
    EXPECT_THAT(stored, IsEmpty());
}

TEST_F(Blob, RequestsHaveTheirLayout)
{
    const std::string name(40, 'n');
    const auto expected = [&](std::uint32_t subCommand) {
        Packet packet = Packet::Request(0x011C, 4016).Put16(2, processor.received.back().Sequence());
        return packet.Put32(8, subCommand).Put(12, "a-long-namespac").Put(28, name.substr(0, 31));
    };
    OXBY::CMD::BLOB command(&channel);
    const char* const space = "a-long-namespace-name";

    command.Create(space, name.c_str(), nullptr, "none");
    Packet create = expected(1).Put32(60, 2).Put(64, "application/json").Put(128, "identity").Put(160, "00000000");
    EXPECT_EQ(processor.received.back().bytes, create.Put(224, "redozuzo").Put(288, "none").Put(428, "none").bytes);

    command.Write(space, name.c_str(), 0, "xyz", 3, "tag", nullptr);
    Packet write = expected(2).Put(60, "tag").Put32(128, 3).Put(132, sim::Bytes(63, 0xFF)).Put(196, "xyz");
    EXPECT_EQ(processor.received.back().bytes, write.bytes);

    unsigned long got = 0;
    std::uint8_t buffer[5000];
    command.Read(space, name.c_str(), 2, buffer, sizeof buffer, &got, "tag");
    EXPECT_EQ(processor.received.back().bytes, expected(4).Put32(60, 2).Put32(64, 3820).Put(68, "tag").bytes);

    command.Delete(space, name.c_str(), "tag");
    EXPECT_EQ(processor.received.back().bytes, expected(5).Put(60, "tag").bytes);

    blob::List(&channel, space, names);
    Packet list = Packet::Request(0x0108, 80).Put16(2, processor.received.back().Sequence()).Put8(8, 7).Put16(10, 25);
    EXPECT_EQ(processor.received.back().bytes, list.Put(16, "a-long-name").Put(28, "/").bytes);
}

TEST_F(Blob, HeadersComeBackTerminatedAndETagsGuardChanges)
{
    stored["b"].header.assign(368, 'h');
    EXPECT_EQ(blob::Write(&channel, "ns", "b", "x", 1, nullptr, "v2"), blob::Success);
    blob::HEADER header;
    unsigned long size = 0;
    EXPECT_EQ(blob::GetInfo(&channel, "ns", "b", &header, &size), blob::Success);
    EXPECT_EQ(size, 1U);
    EXPECT_STREQ(header.eTag, "v2");
    EXPECT_EQ(header.contentEncoding, std::string(31, 'h'));
    EXPECT_EQ(header.text, std::string(139, 'h'));
    EXPECT_EQ(blob::Finalize(&channel, "ns", "b", "v1"), 5U);
    EXPECT_EQ(blob::Finalize(&channel, "ns", "b", "v2"), blob::Success);
}

TEST_F(Blob, MissingArgumentsSendNothing)
{
    for (const blob::Result result :
         {blob::Create(nullptr, "ns", "b", nullptr, nullptr), blob::Delete(&channel, "", "b", nullptr),
          blob::Finalize(&channel, "ns", nullptr, nullptr),
          blob::Write(&channel, "ns", "b", nullptr, 0, nullptr, nullptr),
          blob::Read(&channel, "ns", "", data, nullptr, nullptr), blob::List(&channel, nullptr, names),
          blob::Redfish(&channel, "", 0, data)})
        EXPECT_EQ(result, blob::InvalidArguments);

    OXBY::CMD::BLOB command(&channel);
    EXPECT_FALSE(command.GetInfo("ns", "b", nullptr, nullptr));
    EXPECT_FALSE(command.Write("ns", "b", 0, "", 3821, nullptr, nullptr));
    EXPECT_EQ(command.Status(), PELLERR_InvalidParameter);
    EXPECT_EQ(driver.writes, 0);
}

TEST_F(Blob, StatusWordsBecomeResultsAndNoneBecomesSuccess)
{
    for (const auto& [word, result] : {std::pair{205U, 5U}, {100U, 1U}, {101U, 6U}, {7U, 7U}, {200U, 200U}}) {
        On(BlobStore::Delete).Status(word);
        EXPECT_EQ(blob::Delete(&channel, "ns", "b", nullptr), result);
    }
    On(BlobStore::Delete).Refuse(1);
    EXPECT_EQ(blob::Delete(&channel, "ns", "b", nullptr), blob::TransactionFailed);
}

TEST_F(Blob, AWholeReadFollowsShortPiecesButEndsOnBadOnes)
{
    stored["b"].data = Pattern(1000);
    processor.blobStore.bytesPerRead = 300;
    On(BlobStore::Read).Times(2).Rewrite([](Packet& reply) { reply.Put32(12, 0); });
    EXPECT_EQ(ReadWhole(), blob::Success);
    EXPECT_EQ(Data(), Pattern(1000));

    const std::pair<BlobStore::SubCommand, void (*)(Packet&)> faults[] = {
        {BlobStore::GetInfo, [](Packet& reply) { reply.Resize(15); }},
        {BlobStore::GetInfo, [](Packet& reply) { reply.Resize(383); }},
        {BlobStore::GetInfo, [](Packet& reply) { reply.Put32(12, 32 * 1024 * 1024 + 1); }},
        {BlobStore::Read, [](Packet& reply) { reply.Resize(15); }},
        {BlobStore::Read, [](Packet& reply) { reply.Resize(315); }},
        {BlobStore::Read, [](Packet& reply) { reply.Resize(1017).Put32(12, 1001); }},
        {BlobStore::Read, [](Packet& reply) { reply.Put32(12, 0); }}};
    for (const auto& [subCommand, rewrite] : faults) {
        processor.faults.Clear();
        processor.received.clear();
        On(subCommand).Always().Rewrite(rewrite);
        blob::HEADER header;
        EXPECT_EQ(ReadWhole(&header), blob::TransactionFailed);
        EXPECT_THAT(processor.received, SizeIs(testing::Le(subCommand == BlobStore::Read ? 4U : 1U)));
        EXPECT_THAT(processor.Received(sim::Processor::PingCommand), IsEmpty());
    }
}

TEST_F(Blob, ListsPageByPageAndWaitsOnceForABusyStore)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        stored[name];
    processor.blobStore.namesPerPage = 2;
    Prepare();
    processor.faults.OnAny().After(1).Status(101);
    EXPECT_EQ(blob::List(&channel, "ns", names), blob::Success);
    EXPECT_THAT(names, ElementsAre("a", "b", "c", "d", "e"));
    EXPECT_THAT(machine.clock.TakeSleeps(), ElementsAre(2500ms));

    processor.faults.OnAny().Times(2).Status(101);
    EXPECT_EQ(blob::List(&channel, "ns", names), 6U);
    EXPECT_THAT(names, IsEmpty());
}

TEST_F(Blob, SplitsAPageAtEverySeparatorAndRefusesPagesThatLeadNowhere)
{
    const std::pair<std::string, std::vector<const char*>> pages[] = {
        {"a/b/c", {"a", "b", "c"}}, {"a//b/", {"a", "", "b"}}, {std::string("a\0/b", 4), {"a"}}, {"", {}}};
    for (const auto& page : pages) {
        processor.faults.OnAny().Answer(
            [&](const Packet& r) { return r.Reply(44 + page.first.size()).Put(44, page.first); });
        EXPECT_EQ(blob::List(&channel, "ns", names), blob::Success);
        EXPECT_THAT(names, testing::ElementsAreArray(page.second));
    }

    processor.faults.OnAny().Truncate(43);
    EXPECT_EQ(blob::List(&channel, "ns", names), blob::TransactionFailed);
    processor.faults.OnAny().Answer([](const Packet& request) { return request.Reply(48, BlobStore::MorePages); });
    EXPECT_EQ(blob::List(&channel, "ns", names), blob::TransactionFailed);
}

TEST_F(BlobRedfish, UsesTemporaryBlobsOnlyForWhatOutgrowsAPacket)
{
    using enum BlobStore::SubCommand;
    const std::pair<std::size_t, std::vector<std::uint32_t>> cases[] = {
        {3820, {Rest}},
        {3821, {Create, Write, Write, Rest, Delete}},
        {5000, {Create, Write, Write, Rest, GetInfo, Read, Read, Delete, Delete}}};
    for (const auto& [size, subCommands] : cases) {
        EXPECT_EQ(Post(size), blob::Success);
        EXPECT_TRUE(sim::ToText(Data()).ends_with("\r\n\r\n" + body));
        EXPECT_EQ(TakeSubCommands(), subCommands);
        EXPECT_THAT(processor.blobStore.blobs["volatile"], IsEmpty());
    }
}

TEST_F(BlobRedfish, CleansUpAfterFailuresWithoutChangingTheOutcome)
{
    using enum BlobStore::SubCommand;
    const std::pair<BlobStore::SubCommand, std::vector<std::uint32_t>> refusals[] = {
        {Create, {Create}},
        {Write, {Create, Write, Delete}},
        {Rest, {Create, Write, Write, Rest, Delete, Delete}},
        {Read, {Create, Write, Write, Rest, GetInfo, Read, Delete, Delete}}};
    for (const auto& [refused, subCommands] : refusals) {
        On(refused).Status(205);
        EXPECT_EQ(Post(5000), 5U);
        EXPECT_THAT(data, IsEmpty());
        EXPECT_EQ(TakeSubCommands(), subCommands);
    }

    On(Rest).Refuse(Packet::AccessDenied);
    EXPECT_EQ(Post(5000), blob::TransactionFailed);
    EXPECT_THAT(TakeSubCommands(), ElementsAre(Create, Write, Write, Rest, Delete));
    EXPECT_EQ(channel.LastError(), PELLERR_AccessDenied);

    On(Delete).Always().Refuse(1);
    EXPECT_EQ(Post(5000), blob::Success);
    EXPECT_EQ(channel.LastError(), PELLERR_Success);
}

TEST_F(BlobRedfish, LeavesNoBlobBehindWhenMemoryRunsOut)
{
    EXPECT_GT(FailEachAllocation([&] { Post(5000); }), 0);
    EXPECT_THAT(processor.blobStore.blobs["volatile"], IsEmpty());
}

TEST_F(BlobRedfish, AResponseThatIsNotWholeOrComesLateIsAFailedTransaction)
{
    for (const std::size_t size : {12U, 19U, 40U}) {
        On(BlobStore::Rest).Truncate(size);
        EXPECT_EQ(Post(1000), blob::TransactionFailed) << size;
    }
    On(BlobStore::Rest).Reboot(1h);
    EXPECT_EQ(std::chrono::floor<std::chrono::seconds>(Timed([&] { Post(1000); })), 60s + 180s);
}
