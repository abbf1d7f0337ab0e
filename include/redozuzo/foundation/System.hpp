// What portable code asks of its platform, with the answers of an ESXi host. Safe from any thread.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstddef>
#include <cstdint>

namespace vqsrv::System {

/// Empty: a program cannot learn its own path here.
REDOZUZO_API vqstl::CStrA GetApplicationPath();

/// ".", the working directory.
REDOZUZO_API vqstl::CStrA GetApplicationDirectory();

/// False, with the buffer untouched: physical memory is out of reach here.
REDOZUZO_API bool ReadPhysicalMemory(std::uint64_t address, void* buffer, std::size_t length);

} // namespace vqsrv::System
