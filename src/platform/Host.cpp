#include "platform/Host.h"

#include <redozuzo/Settings.h>

#include <algorithm>
#include <climits>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

int Poll(int descriptor, short events, std::chrono::milliseconds wait)
{
    pollfd request{descriptor, events, 0};
    return ::poll(&request, 1, static_cast<int>(std::min<std::int64_t>(wait.count(), INT_MAX)));
}

} // namespace

std::chrono::microseconds Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void Sleep(std::chrono::microseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::chrono::system_clock::time_point WallClock()
{
    return std::chrono::system_clock::now();
}

bool DeviceExists(const char* path)
{
    struct stat status {};
    return ::stat(path, &status) == 0;
}

int OpenDevice(const char* path)
{
    return ::open(path, O_RDWR | O_EXCL | O_CLOEXEC);
}

void CloseDevice(int device)
{
    ::close(device);
}

ssize_t WriteDevice(int device, std::span<const std::uint8_t> packet)
{
    return ::write(device, packet.data(), packet.size());
}

ssize_t ReadDevice(int device, std::span<std::uint8_t> buffer)
{
    return ::read(device, buffer.data(), buffer.size());
}

int PollDevice(int device, std::chrono::milliseconds wait)
{
    return Poll(device, POLLIN, wait);
}

std::string FixedPath(std::string_view path)
{
    return std::string(path);
}

std::FILE* OpenPciListing()
{
    return ::popen(PciListingCommand, "re");
}

int ClosePciListing(std::FILE* listing)
{
    return ::pclose(listing);
}

std::vector<TpmRoute> TpmRoutes()
{
    return {{.tcti = "device:/dev/tpm0", .mustOpen = "/dev/tpm0"},
            {.tcti = "tabrmd", .mustExist = "/dev/tpm0"}, // the broker holds the device, and is useless without one
            {.tcti = "device:/dev/tpmrm0", .mustOpen = "/dev/tpmrm0"}};
}

ServiceAddress DefaultService()
{
    return {REDOZUZO_VNIC_DEFAULT_ADDRESS, 443};
}

int PollConnect(int socket, std::chrono::milliseconds wait)
{
    return Poll(socket, POLLOUT, wait);
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

} // namespace host
