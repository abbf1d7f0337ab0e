#include "vnic/Operation.h"

#include "vnic/ShortKey.h"

#include <cstdio>

namespace Zarn::VNIC {
namespace {

/// More than an entry of the debug log holds.
constexpr std::size_t MessageSize = 1024;

auto CopyShortKey(std::string_view hostAppId)
{
    std::array<char, ShortKeyLength + 1> key{};
    ShortKeyOf(hostAppId).copy(key.data(), ShortKeyLength);
    return key;
}

} // namespace

Operation::Operation(const vqstl::CStrA& hostAppId, const vqstl::CStrA& moduleName, const char* method) noexcept
    : m_shortKey(CopyShortKey(hostAppId)), m_logger(ShortKey(), moduleName.c_str(), method)
{
}

VQSRV_RC Operation::End(VQSRV_RC code) const noexcept
{
    Info("End");
    return code;
}

VQSRV_RC Operation::Succeed(const char* message) const noexcept
{
    Info("%s", message);
    return VQSRV_RC_Success;
}

VQSRV_RC Operation::Fail(const char* message, VQSRV_RC code) const noexcept
{
    Error("%s", message);
    return code;
}

bool Operation::Fail(const char* message, bool result) const noexcept
{
    Error("%s", message);
    return result;
}

VQSRV_RC Operation::Caught(const char* standard, const char* other) const noexcept
{
    try {
        throw;
    } catch (const std::exception& exception) {
        Error("%s%s", standard, exception.what());
    } catch (...) {
        Error("%s", other);
    }
    return VQSRV_RC_ExceptionCaught;
}

void Operation::Info(const char* format, ...) const noexcept
{
    va_list arguments;
    va_start(arguments, format);
    Log(TPMDebugLevel::Info, format, arguments);
    va_end(arguments);
}

void Operation::Warning(const char* format, ...) const noexcept
{
    va_list arguments;
    va_start(arguments, format);
    Log(TPMDebugLevel::Warning, format, arguments);
    va_end(arguments);
}

void Operation::Error(const char* format, ...) const noexcept
{
    va_list arguments;
    va_start(arguments, format);
    Log(TPMDebugLevel::Error, format, arguments);
    va_end(arguments);
}

void Operation::Log(TPMDebugLevel level, const char* format, va_list arguments) const noexcept
{
    if (!TPMLogger::IsEnabled(level))
        return;
    char message[MessageSize] = "";
    std::vsnprintf(message, sizeof message, format, arguments);
    m_logger.LogMessage(level, std::as_const(message)); // a constant text is linked to, not copied
}

} // namespace Zarn::VNIC
