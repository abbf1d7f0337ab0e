// The host seam, answered by the simulated machine.

#include "platform/Host.h"

#include "simulator/Machine.h"

#include <poll.h>

using sim::TheMachine;

namespace host {

std::chrono::microseconds Now()
{
    return TheMachine().clock.Now();
}

void Sleep(std::chrono::microseconds duration)
{
    TheMachine().clock.Sleep(duration);
}

std::chrono::system_clock::time_point WallClock()
{
    return TheMachine().clock.Wall();
}

bool DeviceExists(const char* path)
{
    return TheMachine().driver.Exists(path);
}

int OpenDevice(const char* path)
{
    return TheMachine().driver.Open(path);
}

void CloseDevice(int device)
{
    TheMachine().driver.Close(device);
}

ssize_t WriteDevice(int device, std::span<const std::uint8_t> packet)
{
    return TheMachine().driver.Write(device, packet);
}

ssize_t ReadDevice(int device, std::span<std::uint8_t> buffer)
{
    return TheMachine().driver.Read(device, buffer);
}

int PollDevice(int device, std::chrono::milliseconds wait)
{
    return TheMachine().driver.Poll(device, wait);
}

std::string FixedPath(std::string_view path)
{
    return TheMachine().disk.Path(path);
}

std::FILE* OpenPciListing()
{
    sim::Machine& machine = TheMachine();
    // Counted ahead of the check, so a run that fails to start counts as well.
    ++machine.pciListingRuns;
    if (!machine.pciListing)
        return nullptr;
    // The output goes through a real file, written anew on each run, because the caller reads from
    // a FILE*. The "e" closes it in programs started by exec.
    return std::fopen(machine.disk.Write("/tmp/pci-listing", *machine.pciListing).c_str(), "re");
}

int ClosePciListing(std::FILE* listing)
{
    // The result of fclose() is dropped: the caller gets the scripted status of the command in its
    // place.
    std::fclose(listing);
    return TheMachine().pciListingStatus;
}

std::vector<TpmRoute> TpmRoutes()
{
    return TheMachine().tpmRoutes;
}

ServiceAddress DefaultService()
{
    return TheMachine().defaultService;
}

int PollConnect(int socket, std::chrono::milliseconds wait)
{
    if (TheMachine().connectsTimeOut) {
        // The wait passes on the simulated clock, and 0 is what poll() returns when its time runs
        // out.
        TheMachine().clock.Advance(wait);
        return 0;
    }
    // On loopback the outcome is there at once.
    pollfd request{socket, POLLOUT, 0};
    // A refused connection makes the socket ready too, so 1 means that the attempt is settled, not
    // that it succeeded. The caller has to ask the socket which it was.
    return ::poll(&request, 1, static_cast<int>(wait.count()));
}

bool IsRoot()
{
    return TheMachine().isRoot;
}

} // namespace host
