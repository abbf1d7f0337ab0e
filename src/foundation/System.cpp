#include <redozuzo/foundation/System.hpp>

namespace vqsrv::System {

vqstl::CStrA GetApplicationPath()
{
    return {};
}

vqstl::CStrA GetApplicationDirectory()
{
    return ".";
}

bool ReadPhysicalMemory(std::uint64_t /*address*/, void* /*buffer*/, std::size_t /*length*/)
{
    return false;
}

} // namespace vqsrv::System
