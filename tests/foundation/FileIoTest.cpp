#include "foundation/Owned.h"
#include "support/Test.h"

#include <redozuzo/foundation/FileIo.hpp>

namespace {

using namespace std::string_literals;
using test::disk;
using vqsrv::TextFileReader;

/// The contents with the two bytes behind them.
std::string WithTerminators(const vqsrv::FileData& file)
{
    return {file.data(), file.size() + 2};
}

TEST(FileData, ReplacesOrAppendsAndTerminates)
{
    disk.Write("/long", "lo\0nger"s);
    disk.Write("/short", "ab");
    disk.Write("/empty", "");
    vqsrv::BinaryFileData file;

    ASSERT_TRUE(file.Load("long"));
    EXPECT_EQ(WithTerminators(file), "lo\0nger\0\0"s);
    ASSERT_TRUE(file.Load("short"));
    EXPECT_EQ(WithTerminators(file), "ab\0\0"s);
    ASSERT_TRUE(file.LoadAndAppend("long"));
    EXPECT_EQ(WithTerminators(file), "ablo\0nger\0\0"s);
    ASSERT_TRUE(file.Load("empty"));
    EXPECT_EQ(WithTerminators(file), "\0\0"s);
}

TEST(FileData, RefusesWhatCannotBeOpenedMeasuredOrRead)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const owned::Descriptor readEnd(ends[0]);
    const owned::Descriptor writeEnd(ends[1]);
    std::filesystem::resize_file(disk.Write("/huge", ""), vqsrv::MaxFileSize + 1);
    disk.Write("/directory/file", "ab");

    for (const std::string& path :
         {"missing"s, "directory"s, "/proc"s, "huge"s, "/dev/fd/" + std::to_string(ends[0])}) {
        SCOPED_TRACE(path);
        vqsrv::BinaryFileData file;
        ASSERT_TRUE(file.Load("directory/file"));
        EXPECT_FALSE(file.LoadAndAppend(path.c_str()));
        EXPECT_EQ(WithTerminators(file), "ab\0\0"s);
        EXPECT_FALSE(file.Load(path.c_str()));
        EXPECT_THAT(file, IsEmpty());
        EXPECT_FALSE(TextFileReader().Load(path.c_str()));
    }

    vqsrv::FileData writeOnly("ab");
    EXPECT_FALSE(writeOnly.Load("directory/file"));
    EXPECT_THAT(writeOnly, IsEmpty());
}

TEST(FileData, CountsWhatItHoldsTowardsTheLimit)
{
    std::filesystem::resize_file(disk.Write("/nearly", ""), vqsrv::MaxFileSize - 1);
    disk.Write("/byte", "x");
    vqsrv::BinaryFileData file;

    EXPECT_TRUE(file.Load("byte") && file.LoadAndAppend("nearly"));
    EXPECT_FALSE(file.LoadAndAppend("byte"));
    EXPECT_EQ(file.size(), 128U << 20);
}

TEST(TextFileReader, GivesLinesWithoutTheirEnds)
{
    TextFileReader reader;
    EXPECT_EQ(reader.ReadLine(), nullptr);

    for (const char* end : {"", "\n", "\r\n"}) {
        ASSERT_TRUE(reader.Load(disk.Write("/text", "one\r\n\ncut\rhere\nlast"s + end).c_str()));
        std::vector<std::string> lines;
        while (const char* line = reader.ReadLine())
            lines.emplace_back(line);
        EXPECT_THAT(lines, ElementsAre("one", "", "cut", "last"));
    }

    ASSERT_TRUE(reader.Load("text"));
    EXPECT_FALSE(reader.Load("missing"));
    EXPECT_EQ(reader.ReadLine(), nullptr);
}

TEST(TextFileReader, SplitsAtTheFirstSeparator)
{
    struct Case {
        std::string line;
        char separator;
        const char *name, *value;
    };
    for (Case c : {Case{" \ta b  =  c d=e \t", '=', "a b", "c d=e"}, Case{" = ", '=', "", ""},
                   Case{"  key value", ' ', "key", "value"}, Case{"   ", ' ', nullptr, nullptr},
                   Case{"a=b", ':', nullptr, nullptr}}) {
        char* name = c.line.data();
        char* value = c.line.data();
        EXPECT_EQ(TextFileReader::Split(c.line.data(), &name, &value, c.separator), c.name != nullptr);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(value, c.value);
    }
}

TEST(FileList, MatchesNamesInADirectoryWhateverTheirCase)
{
    for (const char* path : {"/certs/a.pem", "/certs/B.PEM", "/certs/c.key", "/top.pem"})
        disk.Write(path, "");

    EXPECT_THAT(vqsrv::GetFileList("certs/*.pem"), testing::UnorderedElementsAre("certs/a.pem", "certs/B.PEM"));
    EXPECT_THAT(vqsrv::GetFileList("*.pem"), IsEmpty());
    EXPECT_THAT(vqsrv::GetFileList("missing/*"), IsEmpty());
    EXPECT_EQ(vqsrv::FindFirstMatchingFile("certs/?.key"), "certs/c.key");
    EXPECT_EQ(vqsrv::FindFirstMatchingFile("certs/*.pfx"), "");
}

TEST(TempFile, IsCreatedAnewOrElseOnlyNamed)
{
    const vqstl::CStrA first = vqsrv::GenerateTempFileName();
    const vqstl::CStrA second = vqsrv::GenerateTempFileName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.view().starts_with(disk.Path("/tmp/vqs")));
    EXPECT_TRUE(FileExists(first.c_str()) && FileExists(second.c_str()));

    std::filesystem::remove_all(disk.Path("/tmp"));
    EXPECT_EQ(vqsrv::GenerateTempFileName(), "vqs000001.tmp");
    EXPECT_EQ(vqsrv::GenerateTempFileName(), "vqs000002.tmp");
    EXPECT_FALSE(FileExists("vqs000001.tmp"));
}

} // namespace
