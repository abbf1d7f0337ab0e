#include "support/ReadyChannel.h"

#include <redozuzo/commands/Repository.hpp>

namespace {

using namespace test;

constexpr auto Command = sim::Repository::Command;

class Repository : public testing::Test {
protected:
    int Download(std::size_t size, const char* localPath = "copy")
    {
        processor.received.clear();
        repository.files["file"] = Pattern(size);
        return Zarn::GetFileFromRepo(&channel, "file", localPath);
    }

    static std::string Copy() { return disk.Read("/copy"); }
    static std::string Expected(std::size_t size) { return sim::ToText(Pattern(size)); }

    void ExpectTransferEnded() const
    {
        EXPECT_EQ(processor.received.back().Slice(8, 4096), sim::Packet{sim::Bytes(144)}.Put32(0, 7).bytes);
        EXPECT_FALSE(repository.IsTransferring());
    }

    sim::Repository& repository = processor.repository;
    ReadyChannel channel;
};

TEST_F(Repository, ReadsUntilAPieceIsShort)
{
    for (const auto& [size, requests] : {std::pair{10000U, 5U}, {4096U, 3U}, {2047U, 1U}, {1U, 1U}}) {
        EXPECT_EQ(Download(size), 0);
        EXPECT_EQ(Copy(), Expected(size));
        EXPECT_THAT(processor.received, SizeIs(requests));
    }
}

TEST_F(Repository, SendsAtMost127CharactersOfTheName)
{
    repository.files[std::string(127, 'n')] = Pattern(100);
    EXPECT_EQ(Zarn::GetFileFromRepo(nullptr, std::string(200, 'n').c_str(), "copy"), 0);
    EXPECT_EQ(Copy(), Expected(100));
}

TEST_F(Repository, AMissingFileLeavesTheLocalOneAlone)
{
    disk.Write("/copy", "precious");
    EXPECT_EQ(Zarn::GetFileFromRepo(&channel, "missing", "copy"), 1);
    EXPECT_EQ(Copy(), "precious");
    ExpectTransferEnded();
}

TEST_F(Repository, WaitsForTheFirstDataButNotForEver)
{
    repository.notReady = 50;
    EXPECT_EQ(Download(3000), 0);
    EXPECT_EQ(Copy(), Expected(3000));

    repository.notReady = 51;
    EXPECT_EQ(Timed([&] { EXPECT_EQ(Download(3000), 1); }), 5s);
    ExpectTransferEnded();
}

TEST_F(Repository, ABadPieceEndsTheTransferAndKeepsWhatHadArrived)
{
    const std::function<void(sim::Packet&)> spoilers[] = {
        [](sim::Packet& reply) { reply.Put32(8, 5); },
        [](sim::Packet& reply) { reply.Put32(24, 2049); },
        [](sim::Packet& reply) { reply.Put32(24, 0xFFFFFFFF); },
        [](sim::Packet& reply) { reply.Resize(40 + 2047); },
        [](sim::Packet& reply) { reply.Resize(24); },
    };
    for (const auto& spoil : spoilers) {
        processor.faults.On(Command).After(1).Rewrite(spoil);
        EXPECT_EQ(Download(10000), 1);
        EXPECT_EQ(Copy(), Expected(2048));
        EXPECT_THAT(processor.received, SizeIs(3));
        ExpectTransferEnded();
    }
}

TEST_F(Repository, ALostRequestIsNotRepeated)
{
    const Log log;
    processor.faults.On(Command).Always().Drop();
    EXPECT_EQ(Download(100), 1);
    EXPECT_THAT(processor.Received(Command), SizeIs(2));
    EXPECT_THAT(log.Text(), HasSubstr("Zarn::GetFileFromRepo: Reseting the file transfer request failed\n"));
}

TEST_F(Repository, ALocalFileThatFailsEndsTheTransfer)
{
    const struct {
        const char* path;
        std::size_t size;
        const char* logged;
    } cases[] = {
        {"no/such/directory", 10000, "Can't create no/such/directory"},
        {"/dev/full", 1000000, "Can't write /dev/full"},
        {"/dev/full", 100, "Can't close /dev/full"},
    };
    const Log log;
    for (const auto& [path, size, logged] : cases) {
        EXPECT_EQ(Download(size, path), 1);
        EXPECT_THAT(log.Text(), HasSubstr(logged));
        ExpectTransferEnded();
    }
}

} // namespace
