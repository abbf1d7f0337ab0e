// The library's way to the debug log. While the log is off, nothing here formats or evaluates an argument.
#pragma once

#include <redozuzo/foundation/DebugPrint.h>

namespace trace {

enum Level {
    Error = 2,
    Warning = 4,
    Step = 6,    ///< the steps of an operation
    Info = 8,    ///< start and end of functions, and their outcome
    Detail = 10, ///< record types, results, dumps
};

} // namespace trace

/// Writes one printf-style entry when its level, a trace::Level without the namespace, is enabled.
#define VQ_LOG(level, ...) (_DebugPrintEnabled(::trace::level) ? _DebugPrint(__VA_ARGS__) : void())

namespace trace {

/// Writes "<name>() start" now and "<name>() end" when the scope is left, by whichever path.
class [[nodiscard]] Scope {
public:
    explicit Scope(const char* name) : m_name(name) { VQ_LOG(Info, "%s() start\n", m_name); }
    ~Scope() { VQ_LOG(Info, "%s() end\n", m_name); }

    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const char* m_name;
};

} // namespace trace
