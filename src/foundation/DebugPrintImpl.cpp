#include <redozuzo/foundation/DebugPrint.h>

#include "foundation/DescriptorIo.h"
#include "foundation/HexLine.h"
#include "foundation/Owned.h"
#include "foundation/Text.h"
#include "foundation/Wire.h"
#include "platform/Host.h"

#include <redozuzo/Settings.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace {

constexpr char DefaultAppId[] = "VQS";
constexpr char DefaultLogFileName[] = "/tmp/server.debug.log";
constexpr char DefaultLogHeading[] = "Debug Log";

constexpr int LevelMask = 0xF;
constexpr std::size_t CategoryCount = 64;
constexpr std::size_t MaxEntryLength = 1022;

// Read without the lock: asking whether a level is enabled must cost next to nothing.
std::atomic<bool> s_bNeedsInit{true};
std::atomic<bool> s_bDebugLoggingEnabled{false};
std::array<std::atomic<std::uint8_t>, CategoryCount> s_DebugPrintMaxLogLevel;

// Guarded by s_Lock. None has a destructor, so the log works until the process is gone.
std::mutex s_Lock;
const char* s_pszAppId = DefaultAppId;
const char* s_pszDefaultLogFileName = DefaultLogFileName;
const char* s_pszLogHeading = DefaultLogHeading;
char s_szLogFileName[4096];
std::FILE* s_pLogFile;

std::atomic<std::uint8_t>& MaxLevelOf(int code)
{
    return s_DebugPrintMaxLogLevel[(static_cast<unsigned>(code) >> 8) % CategoryCount];
}

void SetAllMaxLevels(int level)
{
    for (auto& maximum : s_DebugPrintMaxLogLevel)
        maximum = static_cast<std::uint8_t>(level & LevelMask);
}

/// Callers log between a failed call and their look at its errno.
auto KeepErrno()
{
    return owned::AtExit([saved = errno] { errno = saved; });
}

const char* GetVariable(const char* suffix)
{
    char key[64];
    std::snprintf(key, sizeof key, "%.53s%s", s_pszAppId, suffix);
    return std::getenv(key);
}

bool MeansNoFile(std::string_view name)
{
    constexpr std::array Names{"none", "nul", "null", "/dev/null"};
    return std::any_of(Names.begin(), Names.end(), [&](const char* none) { return text::EqualsNoCase(name, none); });
}

int ParseLevel(const char* value)
{
    if (text::IsDigit(*value))
        return static_cast<int>(std::strtol(value, nullptr, 10) & LevelMask);

    constexpr std::pair<const char*, int> Letters[] = {{"E", 2}, {"W", 4}, {"T", 6}, {"I", 8}, {"S", 10}};
    for (const auto& [letter, level] : Letters) {
        if (text::EqualsNoCase(value, letter))
            return level;
    }
    return LevelMask;
}

void GiveUpOnFile(const char* name)
{
    std::fprintf(stderr, "Failed to open log file: %s\n", name);
    s_szLogFileName[0] = '\0';
}

void ReadEnvironment()
{
    if (const char* name = GetVariable("DEBUGLOG"); name != nullptr && MeansNoFile(name)) {
        s_bDebugLoggingEnabled = false;
        s_pszDefaultLogFileName = "";
    } else if (name != nullptr) {
        s_pszDefaultLogFileName = name;
    }

    // A name cut to fit would be another file.
    const int length = std::snprintf(s_szLogFileName, sizeof s_szLogFileName, "%s", s_pszDefaultLogFileName);
    if (s_bDebugLoggingEnabled && static_cast<std::size_t>(length) >= sizeof s_szLogFileName)
        GiveUpOnFile(s_pszDefaultLogFileName);

    SetAllMaxLevels(ParseLevel(text::OrEmpty(GetVariable("DEBUGLEVEL"))));
    s_bNeedsInit = false;
}

void EnsureEnvironmentIsRead()
{
    if (!s_bNeedsInit)
        return;
    const auto keepErrno = KeepErrno();
    const std::lock_guard lock(s_Lock);
    if (s_bNeedsInit)
        ReadEnvironment();
}

void Reset()
{
    if (s_pLogFile != nullptr) {
        std::fputc('\n', s_pLogFile);
        std::fclose(std::exchange(s_pLogFile, nullptr));
    }
    s_bDebugLoggingEnabled = false;
    s_bNeedsInit = true;
    s_pszAppId = DefaultAppId;
    s_pszDefaultLogFileName = DefaultLogFileName;
    s_pszLogHeading = DefaultLogHeading;
}

bool UsesDefaultFile()
{
    return s_pszDefaultLogFileName == DefaultLogFileName;
}

void WriteBanner()
{
    std::array<char, 80> rule{};
    std::fill(rule.begin(), rule.end() - 1, '-');

    const std::time_t now = std::chrono::system_clock::to_time_t(host::WallClock());
    char localTime[26] = "\n";
    ::ctime_r(&now, localTime);

    std::fprintf(s_pLogFile, "%s\n\n\t\t%s - Redozuzo Version " REDOZUZO_VERSION "\n\n\t\t%s\n%s\n\n", rule.data(),
                 s_pszLogHeading, localTime, rule.data());
}

/// Destructors write to the log, so not even a lack of memory may leave it as an exception.
std::FILE* OpenForAppending() noexcept
try {
    return descriptor::OpenForAppending(UsesDefaultFile() ? host::FixedPath(s_szLogFileName).c_str() : s_szLogFileName);
} catch (const std::bad_alloc&) {
    return nullptr;
}

bool EnsureFileIsOpen()
{
    if (s_pLogFile == nullptr && s_szLogFileName[0] != '\0') {
        s_pLogFile = OpenForAppending();
        if (s_pLogFile != nullptr)
            WriteBanner();
        else
            GiveUpOnFile(s_szLogFileName);
    }
    return s_pLogFile != nullptr;
}

void WriteEntry(const char* entry)
{
    const auto now = host::WallClock();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);

    std::fprintf(s_pLogFile, "%04d/%02d/%02d %02d:%02d:%02d.%03d %s", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                 utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds), entry);
    std::fflush(s_pLogFile);
}

} // namespace

void _DebugPrintInitialize(const char* appId, const char* logFile, const char* heading)
{
    const auto keepErrno = KeepErrno();
    const std::lock_guard lock(s_Lock);
    Reset();
    s_bDebugLoggingEnabled = true;
    if (appId != nullptr)
        s_pszAppId = appId;
    if (logFile != nullptr)
        s_pszDefaultLogFileName = logFile;
    if (heading != nullptr)
        s_pszLogHeading = heading;
    ReadEnvironment();
}

void _DebugPrintTerminate()
{
    const auto keepErrno = KeepErrno();
    const std::lock_guard lock(s_Lock);
    Reset();
}

int _DebugPrintEnabled(int code)
{
    EnsureEnvironmentIsRead();
    return s_bDebugLoggingEnabled && (code & LevelMask) <= MaxLevelOf(code) ? 1 : 0;
}

int _DebugPrintSetMaxLevel(int code, int level)
{
    EnsureEnvironmentIsRead();
    if (code != -1)
        return MaxLevelOf(code).exchange(static_cast<std::uint8_t>(level & LevelMask));
    SetAllMaxLevels(level);
    return 0;
}

void _DebugPrintDisableDebuggerOutput()
{
    EnsureEnvironmentIsRead();
}

void _DebugPrint(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    _DebugPrintV(format, arguments);
    va_end(arguments);
}

void _DebugPrintV(const char* format, va_list arguments)
{
    EnsureEnvironmentIsRead();
    if (!s_bDebugLoggingEnabled)
        return;
    const auto keepErrno = KeepErrno();
    const std::lock_guard lock(s_Lock);

    // The id tells programs apart in the default file, which they share. It takes up its room in any file.
    char entry[MaxEntryLength + 1] = "";
    if (s_pszAppId != DefaultAppId)
        std::snprintf(entry, sizeof entry, "<%s> ", s_pszAppId);
    const std::size_t prefixLength = std::strlen(entry);
    std::vsnprintf(entry + prefixLength, sizeof entry - prefixLength, format, arguments);

    if (s_bDebugLoggingEnabled && EnsureFileIsOpen())
        WriteEntry(UsesDefaultFile() ? entry : entry + prefixLength);
}

void _DebugPrintHexDump(const void* data, int length)
{
    EnsureEnvironmentIsRead();
    const wire::ByteSpan bytes = wire::AsBytes(data, static_cast<std::size_t>(std::max(length, 0)));
    for (std::size_t offset = 0; offset < bytes.size(); offset += hexline::BytesPerLine)
        _DebugPrint("%04zX: %s\n", offset, hexline::Format(bytes.subspan(offset)).data());
}
