#include <redozuzo/channel/DvxCi.h>

#include "channel/PacketHeader.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

#include <unistd.h>

using namespace std::chrono_literals;

struct DVXCI_HANDLE {
    std::array<char, 4> signature;
    std::uint64_t sendCount;
    std::uint64_t sendSize;
    std::uint64_t recvCount;
    std::uint64_t recvSize;
    std::uint32_t priority;
    int descriptor;
    std::uint32_t deviceNumber;
};

namespace {

constexpr char s_DeviceNameTemplate[] = "/vmfs/devices/char/vmkdriver/vqzarn-d0ccb%d";
constexpr std::array HandleSignature{'Z', 'r', 'n', '!'};
constexpr std::uint32_t MaxDevices = 24;

/// Lets the driver settle after a node is opened or closed.
constexpr auto SettleTime = 1ms;

/// How long a driver without poll holds a read that finds nothing.
constexpr auto EmptyReadTime = 2000ms;

std::atomic<std::int32_t> s_DvxCiInitCount{0};
std::atomic<std::uint32_t> s_DeviceCount{0};
std::atomic<bool> s_DriverPollSupportChecked{false};
std::atomic<bool> s_DriverHasPoll{false};

std::array<char, 63> DevicePath(std::uint32_t number)
{
    std::array<char, 63> path{};
    std::snprintf(path.data(), path.size(), s_DeviceNameTemplate, static_cast<int>(number));
    return path;
}

bool IsValid(const DVXCI_HANDLE* handle)
{
    return handle != nullptr && handle->signature == HandleSignature;
}

/// Stores the status where the caller wants it, and gives the result.
std::uint64_t Report(std::uint32_t* out, std::uint32_t status, std::uint64_t result = 0)
{
    if (out != nullptr)
        *out = status;
    return result;
}

void FindDevices()
{
    std::uint32_t count = 0;
    while (count < MaxDevices && host::DeviceExists(DevicePath(count).data()))
        ++count;
    s_DeviceCount = count;
    if (count == 0)
        return;

    VQ_LOG(Info, "DvxCiInitialize: vqzarn supports %u channels\n", count);
    std::srand(static_cast<unsigned>(host::WallClock().time_since_epoch() % 1s / 1us));
}

/// A random start spreads the processes of a host over the nodes.
std::uint32_t OpenFreeDevice(DVXCI_HANDLE& handle, std::uint32_t count)
{
    const auto start = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::rand()) * count >> 31);
    for (std::uint32_t tried = 0; tried < count; ++tried) {
        handle.deviceNumber = (start + tried) % count;
        const auto path = DevicePath(handle.deviceNumber);
        handle.descriptor = host::OpenDevice(path.data());
        if (handle.descriptor >= 0) {
            VQ_LOG(Detail, "DvxCiCreate: Opened %s\n", path.data());
            return DvxCiSuccess;
        }

        const int error = errno;
        if (error == EACCES) {
            VQ_LOG(Error, "DvxCiCreate: Access denied to %s, errno %d\n", path.data(), error);
            return DvxCiErrAccessDenied;
        }
        if (error != EBUSY)
            VQ_LOG(Warning, "DvxCiCreate: Error %d while trying to open %s\n", error, path.data());
    }
    VQ_LOG(Error, "DvxCiCreate: No channel available\n");
    return DvxCiErrNoChannel;
}

/// A driver without poll reports every descriptor as readable, even one on which nothing was ever sent.
void CheckPollSupport(int descriptor)
{
    if (!s_DriverPollSupportChecked.exchange(true) && host::PollDevice(descriptor, 0ms) == 0) {
        s_DriverHasPoll = true;
        VQ_LOG(Detail, "DvxCiCreate: Will use poll() system call\n");
    }
}

/// Waits where the driver can, and gives the number of reads that make up the rest of the wait.
std::int64_t AwaitPacket(int descriptor, std::chrono::milliseconds wait)
{
    if (!s_DriverHasPoll)
        return wait / EmptyReadTime + 1;
    return host::PollDevice(descriptor, wait) != 0 ? 1 : 0;
}

} // namespace

uint64_t DvxCiInitialize(void* reserved)
{
    const trace::Scope scope("DvxCiInitialize");
    const std::int32_t count = ++s_DvxCiInitCount;
    VQ_LOG(Detail, "DvxCiInitialize: Reserved = %p, init count = %d\n", reserved, count);
    if (count == 1)
        FindDevices();
    if (s_DeviceCount != 0)
        return DvxCiSuccess;
    VQ_LOG(Error, "DvxCiInitialize: No vqzarn devices found\n");
    return DvxCiErrNoDevices;
}

void DvxCiTerminate()
{
    const trace::Scope scope("DvxCiTerminate");
    const std::int32_t count = --s_DvxCiInitCount;
    if (count == 0) {
        s_DeviceCount = 0;
        s_DriverPollSupportChecked = false;
        s_DriverHasPoll = false;
    } else if (count < 0) {
        ++s_DvxCiInitCount;
        VQ_LOG(Error, "DvxCiTerminate: Negative init count!\n");
    }
}

uint64_t DvxCiCreate(void* /*reserved*/, DVXCI_HANDLE** handle, uint64_t sendCount, uint64_t sendSize,
                     uint64_t recvCount, uint64_t recvSize, uint32_t priority)
{
    const trace::Scope scope("DvxCiCreate");
    if (handle == nullptr)
        return DvxCiErrBadParameter;
    *handle = nullptr;

    const std::uint32_t count = s_DeviceCount;
    if (count == 0) {
        VQ_LOG(Error, "DvxCiCreate: No vqzarn devices found\n");
        return DvxCiErrNoDevices;
    }
    std::unique_ptr<DVXCI_HANDLE> created(
        new (std::nothrow) DVXCI_HANDLE{HandleSignature, sendCount, sendSize, recvCount, recvSize, priority, -1, 0});
    if (!created) {
        VQ_LOG(Error, "DvxCiCreate: Out of memory\n");
        return DvxCiErrNoMemory;
    }
    if (const std::uint32_t status = OpenFreeDevice(*created, count); status != DvxCiSuccess)
        return status;

    CheckPollSupport(created->descriptor);
    host::Sleep(SettleTime);
    *handle = created.release();
    return DvxCiSuccess;
}

uint64_t DvxCiOpen(void* /*reserved*/, DVXCI_HANDLE** handle)
{
    const trace::Scope scope("DvxCiOpen");
    if (handle != nullptr)
        *handle = nullptr;
    VQ_LOG(Error, "DvxCiOpen: Not implemented\n");
    return DvxCiErrNotImplemented;
}

uint64_t DvxCiClose(DVXCI_HANDLE* handle)
{
    const trace::Scope scope("DvxCiClose");
    if (!IsValid(handle)) {
        VQ_LOG(Error, "DvxCiClose: Invalid handle\n");
        return DvxCiErrBadParameter;
    }
    const std::unique_ptr<DVXCI_HANDLE> closing(handle);
    if (closing->descriptor > STDERR_FILENO) {
        host::CloseDevice(closing->descriptor);
        host::Sleep(SettleTime);
    }
    return DvxCiSuccess;
}

uint64_t DvxCiSend(DVXCI_HANDLE* handle, const void* packet, uint64_t length, uint32_t* status)
{
    const trace::Scope scope("DvxCiSend");
    if (!IsValid(handle)) {
        VQ_LOG(Error, "DvxCiSend: Invalid handle DvxCiErrBadParameter (%u)\n", DvxCiErrBadParameter);
        return Report(status, DvxCiErrBadParameter);
    }
    if (!PELL::IsValidPacketSize(length)) {
        VQ_LOG(Error, "DvxCiSend: Invalid packet size DvxCiErrBadParameter (%u)\n", DvxCiErrBadParameter);
        return Report(status, DvxCiErrBadParameter);
    }

    const ssize_t written = host::WriteDevice(handle->descriptor, wire::AsBytes(packet, length));
    if (written >= 0)
        return Report(status, DvxCiSuccess, static_cast<std::uint64_t>(written));
    const int error = errno;
    VQ_LOG(Warning, "DvxCiSend: Write failed, errno %d\n", error);
    return Report(status, error == EBUSY ? DvxCiErrBusy : DvxCiErrIo);
}

uint64_t DvxCiRecv(DVXCI_HANDLE* handle, void* buffer, uint64_t length, uint32_t* status, const DVXCI_TIMEOUT* timeout)
{
    const trace::Scope scope("DvxCiRecv");
    if (!IsValid(handle)) {
        VQ_LOG(Error, "DvxCiRecv: Invalid handle, returning DvxCiErrBadParameter (%u)\n", DvxCiErrBadParameter);
        return Report(status, DvxCiErrBadParameter);
    }

    const std::chrono::milliseconds wait(timeout != nullptr ? timeout->milliseconds : 0);
    for (std::int64_t reads = AwaitPacket(handle->descriptor, wait); reads > 0; --reads) {
        const ssize_t received = host::ReadDevice(handle->descriptor, wire::AsWritableBytes(buffer, length));
        if (received >= 0)
            return Report(status, DvxCiSuccess, static_cast<std::uint64_t>(received));
        if (const int error = errno; error != EAGAIN) {
            VQ_LOG(Error, "DvxCiRecv: Read failed, errno %d\n", error);
            return Report(status, DvxCiErrIo);
        }
    }
    return Report(status, DvxCiErrTimeout);
}

uint32_t DvxCiGetChannelNumber(DVXCI_HANDLE* handle, uint32_t* status)
{
    const trace::Scope scope("DvxCiGetChannelNumber");
    const bool valid = IsValid(handle);
    if (!valid)
        VQ_LOG(Error, "DvxCiGetChannelNumber: Invalid handle DvxCiErrBadParameter (%u)\n", DvxCiErrBadParameter);
    Report(status, valid ? DvxCiSuccess : DvxCiErrBadParameter);
    return valid ? handle->deviceNumber : UINT32_MAX;
}
