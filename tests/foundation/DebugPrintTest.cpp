#include "support/PlantedLink.h"
#include "support/Test.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

using namespace test;
using testing::EndsWith;

namespace {

constexpr const char* DefaultFile = "/tmp/server.debug.log";

int HighestEnabledLevel()
{
    int level = -1;
    while (level < 15 && _DebugPrintEnabled(level + 1) != 0)
        ++level;
    return level;
}

} // namespace

TEST(DebugLog, IsSilentUntilInitializedAndAfterTerminate)
{
    _DebugPrint("early\n");
    EXPECT_EQ(HighestEnabledLevel(), -1);
    _DebugPrintInitialize(nullptr, nullptr, nullptr);
    _DebugPrintTerminate();
    _DebugPrint("late\n");
    EXPECT_FALSE(std::filesystem::exists(disk.Path(DefaultFile)));
}

TEST(DebugLog, WritesBannerStampedEntriesAndAClosingLine)
{
    ::setenv("TZ", "EAST-2", 1);
    _DebugPrintInitialize(nullptr, nullptr, "Heading");
    _DebugPrint("one %d\n", 1);
    machine.clock.Advance(1999us);
    _DebugPrint("two\n");
    _DebugPrintTerminate();

    const std::string rule(79, '-');
    EXPECT_EQ(disk.Read(DefaultFile), rule + "\n\n\t\tHeading - Redozuzo Version 3.6.0\n\n" +
                                          "\t\tThu Mar 14 17:09:26 2024\n\n" + rule + "\n\n" +
                                          "2024/03/14 15:09:26.535 one 1\n2024/03/14 15:09:26.536 two\n\n");
}

TEST(DebugLog, TakesItsLevelFromTheEnvironment)
{
    const std::pair<const char*, int> cases[] = {{"e", 2},    {"w", 4},  {"T", 6},  {"I", 8},      {"s", 10},
                                                 {"9abc", 9}, {"16", 0}, {"20", 4}, {"Error", 15}, {"", 15}};
    for (const auto& [value, level] : cases) {
        ::setenv("TOOLDEBUGLEVEL", value, 1);
        _DebugPrintInitialize("TOOL", nullptr, nullptr);
        EXPECT_EQ(HighestEnabledLevel(), level) << value;
    }
    for (const char* none : {"none", "Nul", "NULL", "/dev/null"}) {
        ::setenv("VQSDEBUGLOG", none, 1);
        _DebugPrintInitialize(nullptr, nullptr, nullptr);
        EXPECT_EQ(HighestEnabledLevel(), -1) << none;
    }
}

TEST(DebugLog, KeepsALevelPerCategory)
{
    const Log log;
    EXPECT_EQ(_DebugPrintSetMaxLevel(-1, 18), 0);
    EXPECT_EQ(_DebugPrintSetMaxLevel(0x300, 8), 2);
    EXPECT_EQ(HighestEnabledLevel(), 2);
    EXPECT_TRUE(_DebugPrintEnabled(0x4308));
    EXPECT_FALSE(_DebugPrintEnabled(0x309));
}

TEST(DebugLog, ShowsTheIdOnlyInTheDefaultFileAndCutsLongEntries)
{
    const std::string text(2000, 'x');
    _DebugPrintInitialize("TOOL", nullptr, nullptr);
    _DebugPrint("%s", text.c_str());
    EXPECT_THAT(disk.Read(DefaultFile), EndsWith(".535 <TOOL> " + text.substr(0, 1015)));

    ::setenv("TOOLDEBUGLOG", "chosen.log", 1);
    _DebugPrintInitialize("TOOL", "overruled.log", nullptr);
    _DebugPrint("%s", text.c_str());
    EXPECT_THAT(disk.Read("chosen.log"), EndsWith(".535 " + text.substr(0, 1015)));
}

TEST(DebugLog, ComplainsOnceAboutAFileThatItCannotUseAndKeepsErrno)
{
    const std::string tooLong = std::string(4090, '/') + "tmp/x.log";
    for (const std::string& name : {std::string("missing/x.log"), tooLong}) {
        testing::internal::CaptureStderr();
        _DebugPrintInitialize(nullptr, name.c_str(), nullptr);
        errno = EBUSY;
        _DebugPrint("one\n");
        _DebugPrint("two\n");
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open log file: " + name + "\n");
    }
}

/// As when the caller's standard error goes to a pager or a journal.
TEST(DebugLog, WritesToAPipeOnTheStandardErrorStreamThroughItsLinks)
{
    for (const char* name : {"/dev/stderr", "/proc/self/fd/2"}) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[1]);
        ::setenv("VQSDEBUGLOG", name, 1);
        _DebugPrintInitialize(nullptr, nullptr, nullptr);
        _DebugPrint("through %s\n", name);
        _DebugPrintTerminate();
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);

        std::string text(65536, '\0');
        const ssize_t length = ::read(pipe[0], text.data(), text.size());
        ::close(pipe[0]);
        text.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        EXPECT_THAT(text, HasSubstr(std::string(" through ") + name + "\n"));
        EXPECT_THAT(text, Not(HasSubstr("Failed")));
    }
}

/// Such as a "current.log" that points at today's file.
TEST(DebugLog, FollowsALinkOfItsOwnUser)
{
    std::filesystem::create_symlink("today.log", disk.Path(DefaultFile));
    _DebugPrintInitialize(nullptr, nullptr, nullptr);
    _DebugPrint("today\n");
    _DebugPrintTerminate();
    EXPECT_THAT(disk.Read("/tmp/today.log"), HasSubstr(" today\n"));
}

TEST(DebugLog, WritesNothingThroughALinkThatAnotherUserPlanted)
{
    if (!CanPlantLinks())
        GTEST_SKIP() << "only root can give a link to another user";
    const std::filesystem::path planted = PlantLink("shared", "planted.log", disk.Write("/etc/shadow", "root:*:\n"));
    std::filesystem::create_symlink("planted.log", "shared/current.log");
    for (const std::string& name : {planted.string(), std::string("shared/current.log")}) {
        testing::internal::CaptureStderr();
        _DebugPrintInitialize(nullptr, name.c_str(), nullptr);
        _DebugPrint("planted\n");
        _DebugPrintTerminate();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to open log file: " + name + "\n");
    }
    EXPECT_EQ(disk.Read("/etc/shadow"), "root:*:\n");
}

TEST(DebugLog, DumpsBytesInLinesOfSixteen)
{
    const Log log;
    _DebugPrintHexDump("0123456789abcdef\x01\xFF Z", 20);
    _DebugPrintHexDump("", -1);
    EXPECT_THAT(log.Text(), HasSubstr(" 0000:  30 31 32 33 34 35 36 37-38 39 61 62 63 64 65 66  0123456789abcdef\n"));
    EXPECT_THAT(log.Text(),
                EndsWith(" 0010:  01 FF 20 5A" + std::string(38, ' ') + ".. Z" + std::string(12, ' ') + "\n"));
}
