/*
 * Checks the two logs of the VNIC code and the wrapper that reports through one of them. TPMLogger
 * writes "TPMLOG" lines with a shortened id to the debug log, which test::Log captures and Lines
 * cuts down for comparison. Operation logs the start and outcome of an action through the same
 * format and turns exceptions into a return code. Logger is a single shared object that appends to
 * TSSCPP_Log.txt in the current directory, so those tests prepare the directory before their first
 * message.
 */
#include "support/PlantedLink.h"
#include "support/Test.h"
#include "vnic/Operation.h"
#include "vnic/tpm/Logger.h"

#include <cstdlib>
#include <stdexcept>

namespace {

using namespace Zarn::VNIC;

constexpr vqstl::CStrA Id = "5b1f07c3-2d8e-4a96-b7e0-3fa127e41c9d";

/// The "TPMLOG" lines, each from behind the given text on.
std::vector<std::string> Lines(const test::Log& log, const std::string& prefix = "TPMLOG ")
{
    // Lines without the prefix are dropped, so other output in the log does not disturb a
    // comparison.
    std::vector<std::string> lines;
    std::istringstream text(log.Text());
    for (std::string line; std::getline(text, line);) {
        if (const std::size_t at = line.find(prefix); at != std::string::npos)
            lines.push_back(line.substr(at + prefix.size()));
    }
    return lines;
}

// "XX" stands before the last four characters, and a shorter id such as "abc" is shown whole
// behind it. The "%s" must come out as written: a message is text, not a format.
TEST(LogContext, ShowsOnlyTheEndOfTheId)
{
    const test::Log log;
    TPMLogger(Id, UTIL, "Detect").LogMessage(TPMDebugLevel::Info, "100%s");
    TPMLogger("abc", "M", "F").LogMessage(TPMDebugLevel::Warning, "w");
    TPMLogger("", "M", "F").LogMessage(TPMDebugLevel::Error, "e");

    EXPECT_THAT(Lines(log), ElementsAre(R"(UTIL::Detect : hostAppId:"XX1c9d", InfoMessage:"100%s")",
                                        R"(M::F : hostAppId:"XXabc", WarnMessage:"w")",
                                        R"(M::F : hostAppId:"XX", ErrorMessage:"e")"));
}

TEST(LogContext, FollowsTheLevelOfTheDebugLog)
{
    const test::Log log;
    // Made once, before the maximum changes, so the level has to be looked up for each message.
    const TPMLogger logger(Id, "M", "F");
    for (const int maximum : {1, 2, 3, 4, 7, 8}) {
        _DebugPrintSetMaxLevel(-1, maximum);
        for (const int level : {0, 1, 2, 7})
            logger.LogMessage(TPMDebugLevel{level}, vqstl::CStrA::Format("%d", maximum));
    }
    // Errors appear from maximum 2 on, warnings from 4 and information from 8. The unknown level 7
    // is treated as information, which is why maximum 8 ends with a second InfoMessage.
    EXPECT_THAT(Lines(log, "1c9d\", "),
                ElementsAre("ErrorMessage:\"2\"", "ErrorMessage:\"3\"", "WarnMessage:\"4\"", "ErrorMessage:\"4\"",
                            "WarnMessage:\"7\"", "ErrorMessage:\"7\"", "InfoMessage:\"8\"", "WarnMessage:\"8\"",
                            "ErrorMessage:\"8\"", "InfoMessage:\"8\""));
}

// Run logs "Start" and catches whatever is thrown. Guard logs no start and catches only
// std::exception, so the thrown int passes through it.
TEST(Operation, TurnsExceptionsIntoACode)
{
    const test::Log log;
    const Operation op(Id, VNIC, "Save");

    EXPECT_EQ(op.Run([&] { return op.End(); }), 0);
    EXPECT_EQ(op.Run([&] { return op.Fail("50%d", VQSRV_RC_NotFound); }), VQSRV_RC_NotFound);
    EXPECT_EQ(op.Run([]() -> VQSRV_RC { throw std::runtime_error("why"); }), VQSRV_RC_ExceptionCaught);
    EXPECT_EQ(op.Run([]() -> VQSRV_RC { throw 1; }), VQSRV_RC_ExceptionCaught);
    EXPECT_EQ(op.Guard([]() -> VQSRV_RC { throw std::runtime_error("guarded"); }), VQSRV_RC_ExceptionCaught);
    EXPECT_THROW(op.Guard([]() -> VQSRV_RC { throw 1; }), int);

    constexpr const char* Start = "InfoMessage:\"Start\"";
    EXPECT_THAT(Lines(log, "VNIC::Save : hostAppId:\"XX1c9d\", "),
                ElementsAre(Start, "InfoMessage:\"End\"", Start, "ErrorMessage:\"50%d\"", Start,
                            "ErrorMessage:\"Generic Exception why\"", Start, "ErrorMessage:\"Unknown Exception\"",
                            "ErrorMessage:\"Generic Exception guarded\""));
}

// POSIX reverses the sign in TZ: "XXX-2" lies two hours ahead of UTC, so 17:09:26 in the log is
// 15:09:26 UTC.
TEST(TpmLog, AppendsLinesInLocalTime)
{
    ::setenv("TZ", "XXX-2", 1);
    ::tzset();
    Logger& log = Logger::getInstance();
    const std::string longText(1100, 'x');

    log.TPMLogMessage(DBGLevel::Info, "Device", "%s %d", "narrow", 1);
    // The euro sign has no narrow form here and becomes "?".
    log.TPMLogMessage(DBGLevel::Debug, "Device", L"%ls %d", L"wide \u20AC", 2);
    log.TPMLogMessage(DBGLevel::Error, "Device", "%s", longText.c_str());
    // In a wide format, "%s" still takes a narrow string.
    log.TPMLogMessage(DBGLevel::Warning, "Device", L"%s", longText.c_str());
    log.TPMLogMessage(DBGLevel{4}, "Device", "odd");

    const std::string start = "[2024-03-14 17:09:26] Device - ";
    // A message is cut to 1023 characters, and the newline is added after the cut, so the next
    // entry still begins on its own line.
    const std::string cut = longText.substr(0, 1023) + '\n';
    EXPECT_EQ(test::disk.Read("TSSCPP_Log.txt"), start + "INFO: narrow 1\n" + start + "DEBUG: wide ? 2\n" + start +
                                                     "ERROR: " + cut + start + "WARNING: " + cut + start +
                                                     "UNKNOWN: odd\n");
}

TEST(TpmLog, ComplainsOnceAndThenStaysSilent)
{
    // A directory of that name cannot be opened as a log file. The first failure is final: "third"
    // is not written even though the name is free by then.
    std::filesystem::create_directory("TSSCPP_Log.txt");
    testing::internal::CaptureStderr();
    Logger::getInstance().TPMLogMessage(DBGLevel::Info, "Device", "first");
    Logger::getInstance().TPMLogMessage(DBGLevel::Info, "Device", "second");
    std::filesystem::remove("TSSCPP_Log.txt");
    Logger::getInstance().TPMLogMessage(DBGLevel::Info, "Device", "third");

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to open or create log file: TSSCPP_Log.txt\n");
    EXPECT_FALSE(std::filesystem::exists("TSSCPP_Log.txt"));
}

// The link points to a file that does not exist yet, and logging through it creates that file.
TEST(TpmLog, FollowsALinkOfItsOwnUser)
{
    std::filesystem::create_symlink("today.txt", "TSSCPP_Log.txt");
    Logger::getInstance().TPMLogMessage(DBGLevel::Info, "Device", "today");
    EXPECT_THAT(test::disk.Read("today.txt"), testing::EndsWith(" Device - INFO: today\n"));
}

TEST(TpmLog, WritesNothingThroughALinkThatAnotherUserPlanted)
{
    if (!test::CanPlantLinks())
        GTEST_SKIP() << "only root can give a link to another user";
    // The target lies on test::disk, not in the system's own /etc. The log name is relative, so
    // the test then has to enter the directory that holds the link.
    test::PlantLink("shared", "TSSCPP_Log.txt", test::disk.Write("/etc/shadow", "root:*:\n"));
    std::filesystem::current_path("shared");
    testing::internal::CaptureStderr();
    Logger::getInstance().TPMLogMessage(DBGLevel::Info, "Device", "planted");

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Failed to open or create log file: TSSCPP_Log.txt\n");
    EXPECT_EQ(test::disk.Read("/etc/shadow"), "root:*:\n");
}

} // namespace
