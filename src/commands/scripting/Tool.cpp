// The scripting tool's sequence numbers, debug log and fixed Redfish paths.

#include <redozuzo/commands/Scripting.h>

#include "foundation/Text.h"
#include "platform/Host.h"

#include <redozuzo/foundation/DebugPrint.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::uint16_t randval = 0;

template <std::size_t Size>
int CopyPath(char* out, const char (&path)[Size])
{
    std::memcpy(out, path, Size);
    return Size;
}

} // namespace

uint16_t genrandval()
{
    std::srand(randval + static_cast<unsigned>(std::chrono::system_clock::to_time_t(host::WallClock())));
    return randval = static_cast<std::uint16_t>(std::rand() % UINT16_MAX);
}

void updaterandval(int value)
{
    randval = static_cast<std::uint16_t>(value);
}

void enabledebugoutput(const char* directory)
{
    // The log keeps the pointer. A path cut to this buffer is still too long for it, and is refused there.
    static char s_Path[PATH_MAX + 1];
    std::snprintf(s_Path, sizeof s_Path, "%s/rest.debug.log", text::OrEmpty(directory));
    _DebugPrintInitialize("REST", s_Path, "REST Tool Debug Log");
}

int get_ip_jobs(char* path)
{
    return CopyPath(path, "/redfish/v1/Systems/1/VqsIp/VqsIpJobs/");
}

int get_ip_profiles(char* path)
{
    return CopyPath(path, "/redfish/v1/systems/1/vqsip/VqsIpProfiles/");
}

int get_running_jobs(char* path)
{
    return CopyPath(path, "/redfish/v1/Systems/1/vqsip/vqsipjobs");
}

int get_hvt_output(char* path)
{
    return CopyPath(path, "/redfish/v1/Systems/1/vqsip/vqsiphvtdata");
}
