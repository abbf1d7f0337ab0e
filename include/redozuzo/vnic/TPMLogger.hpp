#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <utility>

namespace Zarn::VNIC {

/// Written at the debug log's levels 8, 4 and 2. Any other value counts as Info.
enum class TPMDebugLevel { Info, Warning, Error };

/// A log context: the module, the operation, and the host application on whose behalf it runs. Each message becomes
/// one "TPMLOG " line of the debug log, which shows only the last four characters of the id. Logging allocates
/// nothing, cannot fail and is safe from any thread.
class REDOZUZO_API TPMLogger {
public:
    /// Like any CStrA, an argument given as `const char*` is linked to. A copy of the logger owns its texts.
    TPMLogger(vqstl::CStrA id, vqstl::CStrA moduleText, vqstl::CStrA method) noexcept
        : moduleName(std::move(moduleText)), methodName(std::move(method)), hostAppId(std::move(id))
    {
    }

    /// Whether the debug log takes messages of this level at present.
    static bool IsEnabled(TPMDebugLevel level) noexcept;

    void LogMessage(TPMDebugLevel level, const vqstl::CStrA& message) const noexcept;
    static void LogMessage(TPMDebugLevel level, const vqstl::CStrA& moduleText, const vqstl::CStrA& method,
                           const vqstl::CStrA& id, const vqstl::CStrA& message) noexcept;

    vqstl::CStrA moduleName;
    vqstl::CStrA methodName;
    vqstl::CStrA hostAppId;
};

} // namespace Zarn::VNIC
