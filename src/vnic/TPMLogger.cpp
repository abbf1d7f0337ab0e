#include <redozuzo/vnic/TPMLogger.hpp>

#include "foundation/Trace.h"
#include "vnic/ShortKey.h"

namespace Zarn::VNIC {
namespace {

struct Severity {
    trace::Level level;
    const char* label;
};

Severity SeverityOf(TPMDebugLevel level)
{
    switch (level) {
    case TPMDebugLevel::Warning:
        return {trace::Warning, "WarnMessage"};
    case TPMDebugLevel::Error:
        return {trace::Error, "ErrorMessage"};
    default:
        return {trace::Info, "InfoMessage"};
    }
}

} // namespace

bool TPMLogger::IsEnabled(TPMDebugLevel level) noexcept
{
    return _DebugPrintEnabled(SeverityOf(level).level) != 0;
}

void TPMLogger::LogMessage(TPMDebugLevel level, const vqstl::CStrA& message) const noexcept
{
    LogMessage(level, moduleName, methodName, hostAppId, message);
}

void TPMLogger::LogMessage(TPMDebugLevel level, const vqstl::CStrA& moduleText, const vqstl::CStrA& method,
                           const vqstl::CStrA& id, const vqstl::CStrA& message) noexcept
{
    if (!IsEnabled(level))
        return;
    const std::string_view key = ShortKeyOf(id);
    _DebugPrint("TPMLOG %s::%s : hostAppId:\"XX%.*s\", %s:\"%s\"\n", moduleText.c_str(), method.c_str(),
                static_cast<int>(key.size()), key.data(), SeverityOf(level).label, message.c_str());
}

} // namespace Zarn::VNIC
