#include "support/FullDisk.h"
#include "support/Test.h"

#include <redozuzo/commands/HealthLog.h>

#include <sys/stat.h>

namespace {

using sim::Packet;
using test::disk;

class HealthLog : public testing::Test {
protected:
    struct Entry {
        Packet header;
        std::string data;
    };

    HealthLog()
    {
        setBBdatapath(std::string("partition").c_str());
        setDKLFilepath(std::string("package").c_str());
    }

    static void List(const std::string& name, const std::string& data = "", int flag = 0)
    {
        disk.Write("/partition/" + name, data);
        gendatlisting(name.c_str(), flag, static_cast<std::uint32_t>(data.size()));
    }

    /// Walks the package as its readers do, from one header to the next.
    static std::vector<Entry> Unpack()
    {
        const Packet package{sim::ToBytes(disk.Read("/package"))};
        std::vector<Entry> entries;
        std::size_t at = 0;
        while (at < package.bytes.size()) {
            const Packet header = Packet{sim::Bytes(116)}.Put(0, package.Slice(at, 116));
            EXPECT_EQ(header.U32(112), getPKGChksum(header.bytes.data()));
            entries.push_back({header, sim::ToText(package.Slice(at + 116, header.U32(8)))});
            at += std::size_t{116} + header.U32(8);
        }
        EXPECT_EQ(at, package.bytes.size());
        return entries;
    }

    static std::vector<std::string> Contents()
    {
        std::vector<std::string> contents;
        for (const Entry& entry : Unpack())
            contents.push_back(entry.header.Text(20, 32) + ":" + entry.data);
        return contents;
    }
};

TEST_F(HealthLog, PacksAFileBehindItsHeader)
{
    const std::string data = sim::ToText(test::Pattern(40'001));
    updatezarnversion(2.0F);
    updateMinDate(2024, 2, 29);
    updateMaxDate(2025, 12, 31);
    List("001234599_a_name_longer_than_its_field.zbb", data);
    ASSERT_EQ(createDKLLogFile_Q9(), 0);

    Packet header{sim::Bytes(116)};
    header.Put(0, "ABJR").Put16(4, 0x0200).Put16(6, 10).Put32(8, 40'001).Put32(16, 0x80000041);
    header.Put(20, "001234599_a_name_longer_than_its").Put(52, test::FromHex("e807021de9070c1f")).Put32(60, 12345);
    header.Put32(112, 0xF36B108C);
    EXPECT_EQ(Unpack().at(0).header.bytes, header.bytes);
    EXPECT_TRUE(Unpack().at(0).data == data);
}

TEST_F(HealthLog, ListsFilesByNameOrByFlag)
{
    const struct {
        const char* name;
        bool setDefaults;
        int flag;
        std::uint32_t options; // 0 for a file that is not listed
        std::uint32_t number;
    } cases[] = {
        {"data.BB", true, 0, 0x80000040, 0},
        {"pkg_data.zbb", false, 0, 0x80000041, 0},
        {"PKG_notes.txt", false, 0, 0x80000042, 0},
        {"12.Pkg", true, 1, 0x80000042, 12},
        {"notes.txt", true, 1, 0x80000060, 0},
        {"skipped.txt", true, 0x100, 0, 0},
        {"after.txt", false, 1, 0x00000040, 0},
        {"bb", false, 0, 0, 0},
        {"7_zarn_boot_support.bb", false, 0, 0x81000040, 0xEEEEEEEE},
        {"7_sys_boot_support.bb", false, 0, 0x82000040, 0xEEEEEEED},
    };
    using Listing = std::tuple<std::string, std::uint32_t, std::uint32_t>;
    std::vector<Listing> expected;
    for (const auto& c : cases) {
        if (c.setDefaults)
            updatenfileoptions();
        List(c.name, "", c.flag);
        if (c.options != 0)
            expected.emplace_back(c.name, c.options, c.number);
    }
    ASSERT_EQ(createDKLLogFile_Q9(), 0);

    std::vector<Listing> packed;
    for (const Entry& entry : Unpack())
        packed.emplace_back(entry.header.Text(20, 32), entry.header.U32(16), entry.header.U32(60));
    EXPECT_EQ(packed, expected);
}

TEST_F(HealthLog, ANewRunForgetsTheListAndTheDefaultOptions)
{
    List("old.bb");
    updatenfileoptions();
    updatezarnversion(1.99F);
    EXPECT_EQ(createDKLLogFile_Q9(), 0);
    EXPECT_FALSE(std::filesystem::exists("package"));

    List("a", "", 1);
    updatenfileoptions();
    createnfileoptions();
    List("b", "", 1);
    EXPECT_EQ(createDKLLogFile_Q9(), 0);
    EXPECT_THAT(Contents(), ElementsAre("a:", "b:"));
    for (const Entry& entry : Unpack()) {
        EXPECT_EQ(entry.header.Text(0, 4), "_GKP");
        EXPECT_EQ(entry.header.U32(16), 0x40U);
    }
}

TEST_F(HealthLog, AHeaderTellsTheTrueSize)
{
    disk.Write("/partition/a", "12345");
    EXPECT_EQ(packageAndCopy_Q9("a", 0, 2), 0);
    EXPECT_EQ(packageAndCopy_Q9("a", 0, 9), 0);
    const Packet own = Packet{sim::Bytes(116)}.Put(20, "own");
    EXPECT_EQ(appendHeaderAndFile(own.bytes.data(), "a"), 0);
    EXPECT_THAT(Contents(), ElementsAre("a:12345", "a:12345", "own:12345"));

    const Packet right = Packet{test::Pattern(116)}.Put32(8, 5);
    EXPECT_EQ(appendHeaderAndFile(right.bytes.data(), "a"), 0);
    EXPECT_TRUE(disk.Read("/package").ends_with(sim::ToText(right.bytes) + "12345"));
}

/// As on a host whose volumes are reached through links.
TEST_F(HealthLog, ReachesTheDataDirectoryAsItsPathLeads)
{
    List("sub/a.bb", "1");
    std::filesystem::create_directory_symlink("partition", "medium");
    setBBdatapath("medium");
    EXPECT_EQ(createDKLLogFile_Q9(), 0);
    EXPECT_EQ(packageAndCopy_Q9("/sub//a.bb", 0, 1), 0);
    EXPECT_THAT(Contents(), ElementsAre("sub/a.bb:1", "/sub//a.bb:1"));
}

TEST_F(HealthLog, LeavesOutWhatItMustNotOrCannotRead)
{
    const test::Log log;
    disk.Write("/shadow", "secret");
    List("sub/..first..bb", "1");
    ASSERT_EQ(::mkfifo("partition/pipe", 0600), 0);
    std::filesystem::create_symlink(disk.Path("/shadow"), "partition/link");
    disk.Write("/host/shadow.bb", "secret");
    std::filesystem::create_directory_symlink(disk.Path("/host"), "partition/sub/host");
    std::filesystem::resize_file(disk.Write("/partition/huge", ""), 1ULL << 32);
    for (const char* name : {"../shadow", "sub/../../shadow", "/../shadow", "missing", "sub", "pipe", "huge", "link",
                             "sub/host/shadow.bb"}) {
        EXPECT_NE(packageAndCopy_Q9(name, 0, 6), 0) << name;
        gendatlisting(name, 1, 6);
    }
    List("last.bb", "2");

    EXPECT_NE(createDKLLogFile_Q9(), 0);
    EXPECT_THAT(Contents(), ElementsAre("sub/..first..bb:1", "last.bb:2"));
    EXPECT_THAT(log.Text(), HasSubstr("Refused to pack \"../shadow\""));
    EXPECT_THAT(log.Text(), HasSubstr("Can't open partition/missing: No such file"));
    EXPECT_THAT(log.Text(), HasSubstr("Can't open partition/link: Too many levels of symbolic links"));
    EXPECT_THAT(log.Text(), HasSubstr("Can't open partition/sub/host/shadow.bb: Too many levels of symbolic links"));

    setDKLFilepath("missing/package");
    EXPECT_NE(packageAndCopy_Q9("last.bb", 0, 1), 0);
}

TEST_F(HealthLog, AFailedWriteLeavesOnlyWholeEntries)
{
    const test::Log log;
    List("first.bb", "1");
    List("large.bb", std::string(50'000, 'x'));
    List("last.bb", "2");

    const test::FullDisk full(20'000);
    EXPECT_NE(createDKLLogFile_Q9(), 0);
    EXPECT_THAT(Contents(), ElementsAre("first.bb:1", "last.bb:2"));
    EXPECT_THAT(log.Text(), HasSubstr("Can't write package: File too large"));
}

TEST(HealthLogHeader, CanBePutTogetherByTheCaller)
{
    EXPECT_EQ(getHeaderSize(), 116U);
    EXPECT_EQ(getPKGChksum(sim::Bytes(112).data()), 0x00700001U);

    std::uint32_t words[5] = {1, 1, 1, 1, 0x40};
    std::uint16_t halves[2] = {};
    sim::Bytes reserved(8, 1);
    getPKGSignature_Zarn1_5(&words[0]);
    getPKGSignature_Zarn2_0(&words[1]);
    getPKGResField(&words[2]);
    EXPECT_EQ(getPKGFileSize(&words[3], disk.Write("/file", "12345").c_str()), 0);
    EXPECT_EQ(getPKGFileSize(&words[3], "missing"), 1);
    EXPECT_EQ(getPKGOptions(&words[0], "a.bb"), 0);
    EXPECT_EQ(getPKGOptions(&words[4], "a.ZBB"), 1);
    getPKGVersion(&halves[0]);
    getPKGSource(&halves[1]);
    getPKGReserved(reserved.data());

    EXPECT_THAT(words, ElementsAre(0x504B475F, 0x524A4241, 0, 5, 0x41));
    EXPECT_THAT(halves, ElementsAre(0x0200, 10));
    EXPECT_THAT(reserved, ElementsAre(0, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(checkFileExtension("bb", ".bb"), 0);
}

TEST(HealthLogConfiguration, ANameEndsWithItsRecord)
{
    ASSERT_EQ(sizeofpellbbfilecfgrecord(), 52U);
    Packet record{sim::Bytes(60, 'n')};
    EXPECT_EQ(getbbfilecfgrecordname(record.bytes.data()), std::string(32, 'n'));
    EXPECT_STREQ(getbbfilecfgrecordname(record.Put(20, "ab").Put8(22, 0).bytes.data()), "ab");
    EXPECT_STREQ(getbbfilecfgrecordname(record.Put8(1, 0).bytes.data()), "");
}

} // namespace
