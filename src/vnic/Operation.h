// The frame of an operation on behalf of a host application: its log context, its "Start" and "End" lines, and the
// place where an exception becomes a return code.
//
//     const Operation op(hostAppId, VNIC, "AppIdExistsInTPM");
//     return op.Run([&] {
//         if (hostAppId.size() != HostAppIdLength)
//             return op.Fail("InvalidParameter", VQSRV_RC_InvalidParameter);
//         ...
//         return op.End();
//     });
//
// An operation that must clean up first, or whose result is not a code, writes its own handler around Caught:
//
//     } catch (...) {
//         DisconnectTPM(hostAppId);
//         form.result = op.Caught();
//     }
#pragma once

#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/vnic/Constants.hpp>
#include <redozuzo/vnic/TPMLogger.hpp>

#include <array>
#include <cstdarg>
#include <exception>

namespace Zarn::VNIC {

/// Nothing here allocates or throws, so it still works when memory has run out, and nothing is formatted while the
/// log is off.
class [[nodiscard]] Operation {
public:
    /// The two names must outlive the operation; the id need not.
    Operation(const vqstl::CStrA& hostAppId, const vqstl::CStrA& moduleName, const char* method) noexcept;

    /// Carries on under a caller's context, which must outlive the operation.
    explicit Operation(const TPMLogger& caller) noexcept
        : Operation(caller.hostAppId, caller.moduleName, caller.methodName.c_str())
    {
    }

    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    /// Logs "Start" and gives the body's code. Any exception is logged and gives VQSRV_RC_ExceptionCaught.
    template <class Body>
    VQSRV_RC Run(Body body) const noexcept
    try {
        Info("Start");
        return body();
    } catch (...) {
        return Caught();
    }

    /// The same without "Start", and for standard exceptions only: others pass on.
    template <class Body>
    VQSRV_RC Guard(Body body) const
    try {
        return body();
    } catch (const std::exception&) {
        return Caught();
    }

    /// Logs "End" and gives the code.
    VQSRV_RC End(VQSRV_RC code = VQSRV_RC_Success) const noexcept;

    /// Logs the message as information and gives success.
    VQSRV_RC Succeed(const char* message = "Success") const noexcept;

    /// Logs the message as an error and gives the result, be it a code or false.
    VQSRV_RC Fail(const char* message, VQSRV_RC code) const noexcept;
    bool Fail(const char* message, bool result) const noexcept;

    /// For use in a catch block only. Logs `standard` with the message of a standard exception, or else `other`, and
    /// gives VQSRV_RC_ExceptionCaught.
    VQSRV_RC Caught(const char* standard = "Generic Exception ",
                    const char* other = "Unknown Exception") const noexcept;

    void Info(const char* format, ...) const noexcept REDOZUZO_PRINTF(2, 3);
    void Warning(const char* format, ...) const noexcept REDOZUZO_PRINTF(2, 3);
    void Error(const char* format, ...) const noexcept REDOZUZO_PRINTF(2, 3);

    /// All of the id that a log may show, for lines written with VQ_LOG.
    const char* ShortKey() const noexcept { return m_shortKey.data(); }

    /// For a function that logs under its caller's context.
    const TPMLogger& Logger() const noexcept { return m_logger; }

private:
    void Log(TPMDebugLevel level, const char* format, va_list arguments) const noexcept REDOZUZO_PRINTF(3, 0);

    std::array<char, ShortKeyLength + 1> m_shortKey;
    TPMLogger m_logger;
};

} // namespace Zarn::VNIC
