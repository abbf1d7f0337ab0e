#include "vnic/tpm/Logger.h"

#include "foundation/DescriptorIo.h"
#include "foundation/Owned.h"
#include "platform/Host.h"

#include <array>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <cwchar>

namespace {

constexpr std::size_t MessageSize = 1024;

const char* NameOf(DBGLevel level)
{
    constexpr std::array Names{"INFO", "DEBUG", "ERROR", "WARNING"};
    const auto index = static_cast<std::size_t>(level);
    return index < Names.size() ? Names[index] : "UNKNOWN";
}

std::array<char, 20> TimeStamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(host::WallClock());
    std::tm local{};
    ::localtime_r(&now, &local);
    std::array<char, 20> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

/// As many whole characters as fit. One that the current locale lacks becomes '?', so the rest is not lost.
std::array<char, MessageSize> Narrow(std::wstring_view wide)
{
    std::array<char, MessageSize> narrow{};
    std::mbstate_t state{};
    std::size_t length = 0;
    for (const wchar_t character : wide) {
        char bytes[MB_LEN_MAX];
        std::size_t count = std::wcrtomb(bytes, character, &state);
        if (count > sizeof bytes) {
            bytes[0] = '?';
            count = 1;
            state = {};
        }
        if (length + count >= narrow.size())
            break;
        std::memcpy(&narrow[length], bytes, count);
        length += count;
    }
    return narrow;
}

} // namespace

Logger& Logger::getInstance() noexcept
{
    static Logger s_Instance;
    return s_Instance;
}

void Logger::TPMLogMessage(DBGLevel level, const std::string& component, const char* format, ...) noexcept
{
    char message[MessageSize] = "";
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    Append(level, component, message);
}

void Logger::TPMLogMessage(DBGLevel level, const std::string& component, const wchar_t* format, ...) noexcept
{
    // vswprintf does not promise to terminate a message that it cuts, so it never gets to see the last character.
    wchar_t message[MessageSize + 1] = L"";
    va_list arguments;
    va_start(arguments, format);
    std::vswprintf(message, MessageSize, format, arguments);
    va_end(arguments);
    Append(level, component, Narrow(message).data());
}

void Logger::Append(DBGLevel level, const std::string& component, const char* message) noexcept
{
    if (openFailed)
        return;
    if (const owned::File file{descriptor::OpenForAppending(fileName)}) {
        std::fprintf(file.get(), "[%s] %s - %s: %s\n", TimeStamp().data(), component.c_str(), NameOf(level), message);
    } else if (!openFailed.exchange(true)) {
        std::fprintf(stderr, "Error: Failed to open or create log file: %s\n", fileName);
        std::fflush(stderr);
    }
}
