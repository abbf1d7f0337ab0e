#pragma once

#include <redozuzo/foundation/Api.h>

#include <atomic>
#include <string>

enum class DBGLevel { Info, Debug, Error, Warning };

/// The TPM layer's own log, "TSSCPP_Log.txt" in the current directory. The file is opened for each line, so threads
/// and processes may share it. The first failure to open it, a symbolic link in its place that another user owns among
/// them, is told on the standard error stream, and silences the log for good.
class Logger {
public:
    static Logger& getInstance() noexcept;

    /// Appends one time-stamped line, with the message cut to 1023 bytes. In the wide format, as in any, a wide
    /// argument takes "%ls".
    void TPMLogMessage(DBGLevel level, const std::string& component, const char* format, ...) noexcept
        REDOZUZO_PRINTF(4, 5);
    void TPMLogMessage(DBGLevel level, const std::string& component, const wchar_t* format, ...) noexcept;

private:
    static constexpr const char* fileName = "TSSCPP_Log.txt";

    Logger() = default;

    void Append(DBGLevel level, const std::string& component, const char* message) noexcept;

    std::atomic<bool> openFailed{false};
};
