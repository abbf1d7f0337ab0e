#include "channel/ChannelRecord.h"

#include "channel/Rebooting.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <algorithm>
#include <array>

using namespace std::chrono_literals;

namespace PELL {
namespace {

constexpr int CreateAttempts = 5;
constexpr auto CreateRetryPause = 2s;

// Device statuses that the translation knows, though this platform's device layer never reports them.
constexpr std::uint64_t DeviceHandleLost = 25;
constexpr std::uint64_t DeviceOutOfStep = 36;

/// Indexed by device status. The last entry stands for every larger one.
constexpr auto SystemErrorList = [] {
    std::array<PELLERR, 42> list{};
    list.fill(PELLERR_GeneralFailure);
    const auto map = [&list](PELLERR error, std::initializer_list<std::size_t> statuses) {
        for (const std::size_t status : statuses)
            list[status] = error;
    };
    map(PELLERR_Success, {DvxCiSuccess});
    map(PELLERR_NoDevice, {DvxCiErrNoDevices, 2});
    map(PELLERR_OutOfMemory, {DvxCiErrNoMemory, 7, 8, 9, 10, 14, 15, 16, 17, 18});
    map(PELLERR_InvalidParameter, {5, 6, 11, DvxCiErrBadParameter});
    map(PELLERR_NotFound, {DvxCiErrNoChannel, 13});
    map(PELLERR_Busy, {DvxCiErrBusy});
    map(PELLERR_TryAgain, {DvxCiErrTimeout});
    map(PELLERR_AccessDenied, {DvxCiErrAccessDenied});
    map(PELLERR_BrokenPipe, {DeviceHandleLost, DeviceOutOfStep, DvxCiErrIo});
    map(PELLERR_NotSupported, {DvxCiErrNotImplemented});
    map(PELLERR_Timeout, {34});
    return list;
}();

std::uint64_t CreateDeviceHandle(CHANNEL& channel)
{
    const ChannelShape& shape = channel.Shape;
    DVXCI_HANDLE* device = nullptr;
    const std::uint64_t status = DvxCiCreate(nullptr, &device, shape.sendCount, shape.sendSize, shape.recvCount,
                                             shape.recvSize, channel.Priority);
    channel.hChannel = device;
    channel.ChannelNumber = device != nullptr ? static_cast<int>(DvxCiGetChannelNumber(device, nullptr)) : -1;
    return status;
}

bool IsWorthRetrying(std::uint64_t status)
{
    return status != DvxCiSuccess && status != DvxCiErrAccessDenied && status != DvxCiErrNoDevices;
}

} // namespace

ChannelShape ShapeOf(CHANNELPURPOSE type)
{
    constexpr ChannelShape Shapes[] = {
        {2, 4096, 2, 4096, true},  // general
        {2, 4096, 2, 4096, true},  // credential check
        {2, 1024, 2, 1024, false}, // 2
        {2, 1024, 4, 1024, false}, // 3
        {2, 4096, 2, 4096, true},  // 4
        {2, 4096, 4, 4096, true},  // 5
        {2, 1024, 2, 1024, false}, // 6
        {2, 1024, 2, 1024, false}, // 7
        {2, 4096, 2, 4096, false}, // status probe, and every larger type
    };
    return Shapes[std::min<CHANNELPURPOSE>(type, PELL_Purpose_StatusProbe)];
}

PELLERR CreateChannel(CHANNEL& channel)
{
    std::uint64_t status = CreateDeviceHandle(channel);
    for (int attempt = 1; attempt < CreateAttempts && IsWorthRetrying(status) && !ShortWaits::TimeIsUp(); ++attempt) {
        VQ_LOG(Warning, "CreateChannel: Retrying DvxCiCreate\n");
        host::Sleep(ShortWaits::Bound(CreateRetryPause));
        status = CreateDeviceHandle(channel);
    }
    return CiStatusToSystemErrorCode(channel, status);
}

void CloseChannel(CHANNEL& channel)
{
    if (DVXCI_HANDLE* const device = channel.hChannel.exchange(nullptr)) {
        DvxCiClose(device);
        channel.ChannelNumber = -1;
    }
}

PELLERR CiStatusToSystemErrorCode(CHANNEL& channel, std::uint64_t status)
{
    const bool lost = status == DeviceHandleLost || (status == DvxCiErrNoDevices && channel.hChannel != nullptr);
    if (lost)
        CloseChannel(channel);
    if (lost || status == DvxCiErrBusy || status == DeviceOutOfStep || status == DvxCiErrIo)
        channel.bNeedsReset = true;
    return SystemErrorList[std::min<std::uint64_t>(status, SystemErrorList.size() - 1)];
}

} // namespace PELL
