#include <redozuzo/commands/Flash.hpp>

#include "foundation/Trace.h"
#include "foundation/Wire.h"

#include <redozuzo/commands/Status.hpp>

namespace Zarn {
namespace {

using OXBY::CMD::Flash;

constexpr const char* Operating = "Zarn::DeviceFlashCommand";
constexpr const char* Uploading = "Zarn::UploadDeviceFlashData";

constexpr int BytesBetweenTraces = 256 * 1024;

/// What a caller gives an operation, and where it wants the answers.
struct Call {
    Flash::OpType operation;
    const char* name;
    std::uint32_t argument = 0;
    std::uint32_t* status = nullptr;
    const void* data = nullptr;
    int dataLength = 0;
    void* out = nullptr;
    int* outLength = nullptr;
};

/// Nothing unless the processor is known to have a flash engine.
std::optional<int> FlashableGeneration(PELL::Channel* channel, const char* function)
{
    if (const int generation = channel != nullptr ? GetGeneration(channel) : 0; generation >= Flash::FirstGeneration)
        return generation;
    VQ_LOG(Error, "%s: Can't determine management processor generation\n", function);
    return std::nullopt;
}

wire::ByteSpan BytesOf(const void* data, int length)
{
    return wire::AsBytes(data, data != nullptr ? static_cast<std::size_t>(length) : 0);
}

std::uint32_t NotRun(const char* function, const Flash& command)
{
    ReportFailure(function, command);
    return DeviceFlashNotRun;
}

std::uint32_t DeviceFlashCommand(PELL::Channel* channel, const Call& call)
{
    const auto generation = FlashableGeneration(channel, Operating);
    if (!generation)
        return DeviceFlashNotRun;
    if (call.dataLength < 0 || call.dataLength > Flash::MaxData(*generation)) {
        VQ_LOG(Error, "%s: Invalid input data length (%d)\n", Operating, call.dataLength);
        return DeviceFlashNotRun;
    }

    Flash command(channel, call.operation, *generation, call.name);
    wire::ByteSpan returned;
    if (!command.Run({.argument = call.argument, .data = BytesOf(call.data, call.dataLength)}) ||
        (call.out != nullptr && !command.GetData(returned)))
        return NotRun(Operating, command);

    std::copy(returned.begin(), returned.end(), static_cast<std::uint8_t*>(call.out));
    if (call.outLength != nullptr)
        *call.outLength = static_cast<int>(returned.size());
    if (call.status != nullptr)
        *call.status = command.StatusValue();
    return command.Result();
}

} // namespace

std::uint32_t QueryDeviceFlashStatus(PELL::Channel* channel, const char* name)
{
    return DeviceFlashCommand(channel, {Flash::QueryStatus, name});
}

std::uint32_t OpenDeviceFlash(PELL::Channel* channel, const char* name)
{
    return DeviceFlashCommand(channel, {Flash::Open, name});
}

std::uint32_t ResetDeviceFlash(PELL::Channel* channel, const char* name)
{
    return DeviceFlashCommand(channel, {Flash::Reset, name});
}

std::uint32_t DeviceFlashDispatch(PELL::Channel* channel, std::uint32_t flags, std::uint32_t* status, const void* data,
                                  int dataLength, void* out, int* outLength, const char* name)
{
    return DeviceFlashCommand(channel, {Flash::Dispatch, name, flags, status, data, dataLength, out, outLength});
}

std::uint32_t QueryDeviceFlashHandler(PELL::Channel* channel, std::uint32_t selector, std::uint32_t* status,
                                      const char* name)
{
    return DeviceFlashCommand(channel, {Flash::QueryHandler, name, selector, status});
}

std::uint32_t QueryDeviceFlashHandler(PELL::Channel* channel, std::uint32_t selector, std::uint32_t* status,
                                      const void* data, int dataLength, void* out, int* outLength, const char* name)
{
    return DeviceFlashCommand(channel, {Flash::QueryHandler, name, selector, status, data, dataLength, out, outLength});
}

std::uint32_t ResetDeviceFlashHandler(PELL::Channel* channel, std::uint32_t* status, const char* name)
{
    return DeviceFlashCommand(channel, {.operation = Flash::ResetHandler, .name = name, .status = status});
}

std::uint32_t UploadDeviceFlashData(PELL::Channel* channel, int offset, const void* data, int length, const char* name)
{
    const auto generation = FlashableGeneration(channel, Uploading);
    if (!generation)
        return DeviceFlashNotRun;
    if (length < 0 || length > Flash::MaxData(*generation) || (data == nullptr && length != 0)) {
        VQ_LOG(Error, "%s: Invalid length (%d)\n", Uploading, length);
        return DeviceFlashNotRun;
    }

    Flash command(channel, Flash::Upload, *generation, name);
    if (!command.Run({.offset = static_cast<std::uint32_t>(offset), .data = BytesOf(data, length)}))
        return NotRun(Uploading, command);
    return command.Result();
}

std::uint32_t UploadDeviceFlashData(PELL::Channel* channel, const void* data, int length, const char* name)
{
    VQ_LOG(Info, "%s: Uploading %d bytes\n", Uploading, length);
    const auto generation = FlashableGeneration(channel, Uploading);
    if (!generation)
        return DeviceFlashNotRun;

    // A negative length becomes a chunk's, and is refused there.
    for (int offset = 0, count = 0; offset != length; offset += count) {
        if (offset % BytesBetweenTraces == 0)
            VQ_LOG(Detail, "%s: Offset %d\n", Uploading, offset);
        count = std::min(Flash::MaxData(*generation), length - offset);
        const void* const chunk = static_cast<const std::uint8_t*>(data) + offset;
        if (const std::uint32_t result = UploadDeviceFlashData(channel, offset, chunk, count, name); result != 0) {
            VQ_LOG(Error, "%s: Error %d at offset %d\n", Uploading, static_cast<int>(result), offset);
            return result;
        }
    }
    VQ_LOG(Info, "%s: Upload complete\n", Uploading);
    return 0;
}

} // namespace Zarn
