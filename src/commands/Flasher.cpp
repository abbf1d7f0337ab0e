#include <redozuzo/commands/Flasher.hpp>

#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <redozuzo/commands/Flash.hpp>
#include <redozuzo/commands/Status.hpp>

#include <algorithm>

namespace Zarn::SecureFlash {
namespace {

using OXBY::CMD::Flash;

enum OpenResult : std::uint32_t { Opened, InProgress, InProgressElsewhere, FirmwareTooOld };
enum Selector : std::uint32_t { StateValue = 1, PercentValue, ErrorCodeValue };

/// Any other state is one of work.
enum State : std::uint32_t { Idle = 0, Finished = 2, Failed = 3 };

constexpr std::uint32_t NoErrorCode = 0xFFFFFFFF;
constexpr std::uint32_t AlreadyQueued = 43;

constexpr std::chrono::seconds PollInterval{3};
constexpr int SmallestUploadStep = 3; // in percent

/// The engine may stay at this percentage for as long as its last step takes.
constexpr std::uint32_t FinalPercent = 99;

namespace Message {
constexpr const char* FirmwareTooOld =
    "A newer version of the management processor firmware is required to perform this operation.";
constexpr const char* InProgress = "Another flash operation is already in progress.";
constexpr const char* NotAvailable = "Device flash is not available.";
constexpr const char* NoStatus = "Unable to query device flash status.";
constexpr const char* NoGeneration = "Can't determine management processor generation";
constexpr const char* UploadFailed = "Failed to upload device firmware image.";
constexpr const char* NotStarted = "Failed to begin firmware update. The most likely cause is an invalid image.";
constexpr const char* Untracked = "Failed to determine progress of device flash operation. Please examine server's "
                                  "Integrated Event Ledger (IEL) to verify the flash result.";
constexpr const char* AlreadyQueued = "This firmware is already queued for installation. You must reboot to complete "
                                      "the flash process before running this component again.";
constexpr const char* FlashFailed = "Device flash has failed.";
} // namespace Message

const char* WhyNotOpened(std::uint32_t result)
{
    if (result == FirmwareTooOld)
        return Message::FirmwareTooOld;
    return result == InProgress || result == InProgressElsewhere ? Message::InProgress : Message::NotAvailable;
}

struct Progress {
    std::uint32_t state = 0;
    std::uint32_t percent = 0;

    void Trace(trace::Level level, const char* event) const
    {
        if (_DebugPrintEnabled(level))
            _DebugPrint("SecureFlash:%s Status=%d Percent=%d\n", event, static_cast<int>(state),
                        static_cast<int>(percent));
    }

    bool Query(PELL::Channel* channel)
    {
        if (QueryDeviceFlashHandler(channel, StateValue, &state) != 0) {
            Trace(trace::Detail, "Query_Status");
            return false;
        }
        if (QueryDeviceFlashHandler(channel, PercentValue, &percent) != 0) {
            Trace(trace::Detail, "Query_Percent");
            return false;
        }
        return true;
    }
};

/// The two time limits of a running update.
class Patience {
public:
    Patience(int secondsBetweenUpdates, int secondsInAll) : m_between(secondsBetweenUpdates), m_inAll(secondsInAll) {}

    bool IsExhausted(std::uint32_t percent)
    {
        const auto now = host::Now();
        if (IsStuck(percent, now)) {
            VQ_LOG(Error, "SecureFlash: Flash appears to be stuck!\n");
            return true;
        }
        if (now - m_start > m_inAll) {
            VQ_LOG(Error, "SecureFlash: Flash took too long!\n");
            return true;
        }
        return false;
    }

private:
    bool IsStuck(std::uint32_t percent, std::chrono::microseconds now)
    {
        if (m_between.count() == 0 || percent == FinalPercent)
            return false;
        if (std::exchange(m_lastPercent, percent) == percent)
            return now - m_lastChange > m_between;
        m_lastChange = now;
        return false;
    }

    std::chrono::seconds m_between;
    std::chrono::seconds m_inAll;
    std::chrono::microseconds m_start = host::Now();
    std::chrono::microseconds m_lastChange = m_start;
    std::uint32_t m_lastPercent = 0;
};

} // namespace

Flasher::~Flasher() = default;

void Flasher::ReportStatus(const char* status)
{
    VQ_LOG(Step, "SecureFlash: Status = %s\n", text::OrEmpty(status));
}

void Flasher::ReportProgress(int percent)
{
    VQ_LOG(Info, "SecureFlash: Progress = %d%%\n", percent);
}

bool Flasher::FlashImage(const void* buffer, int size)
{
    m_errorMessage = nullptr;
    m_flashErrorCode = 0;
    m_flashStarted = false;

    ReportStatus("Starting firmware update session");
    const bool flashed = RunSession(buffer, size);
    ReportStatus("Ending firmware update session");
    return flashed;
}

bool Flasher::FlashImage(const Image& image)
{
    return FlashImage(image.GetImageBuffer(), static_cast<int>(image.GetImageSize()));
}

bool Flasher::FlashImage(const Image* image)
{
    return FlashImage(image != nullptr ? *image : Image());
}

bool Flasher::RunSession(const void* buffer, int size)
{
    if (!OpenSession())
        return false;
    if (UploadImage(buffer, size) && StartFlashing())
        return WaitForFlashToFinish();
    ResetEngine();
    return false;
}

bool Flasher::OpenSession()
{
    const std::uint32_t result = OpenDeviceFlash(m_channel);
    VQ_LOG(Info, "SecureFlash: OpenDeviceFlash returned %d\n", static_cast<int>(result));
    if (result != Opened)
        return Fail(WhyNotOpened(result));

    std::uint32_t state = Idle;
    const bool known = QueryDeviceFlashHandler(m_channel, StateValue, &state) == 0;
    VQ_LOG(Info, "SecureFlash: QueryDeviceFlashHandler returned %d\n", static_cast<int>(state));
    if (!known || state > Failed) {
        SetErrorMessage(known ? Message::NotAvailable : Message::NoStatus);
        ResetDeviceFlash(m_channel);
        return false;
    }

    // Left behind by an earlier update.
    if (state != Idle)
        ResetDeviceFlashHandler(m_channel, nullptr);
    return true;
}

bool Flasher::UploadImage(const void* buffer, int size)
{
    ReportStatus("Uploading image");
    VQ_LOG(Step, "SecureFlash: Uploading %d bytes\n", size);
    const int generation = GetGeneration(m_channel);
    if (generation < Flash::FirstGeneration)
        return Fail(Message::NoGeneration);

    int reported = 0;
    ReportProgress(reported);
    // A negative size becomes a chunk's length, and is refused there.
    for (int offset = 0, length = 0; offset != size; offset += length) {
        if (const int percent = static_cast<int>(offset * 100LL / size); percent - reported >= SmallestUploadStep)
            ReportProgress(reported = percent);

        length = std::min(Flash::MaxData(generation), size - offset);
        const void* const chunk = static_cast<const std::uint8_t*>(buffer) + offset;
        if (const std::uint32_t result = UploadDeviceFlashData(m_channel, offset, chunk, length); result != 0) {
            VQ_LOG(Error, "SecureFlash: Error %d at offset %d\n", static_cast<int>(result), offset);
            return Fail(Message::UploadFailed);
        }
    }
    ReportProgress(100);
    return true;
}

bool Flasher::StartFlashing()
{
    ReportStatus("Flasher::StartFlashing start");
    ReportStatus("Starting firmware update");
    const std::uint32_t result = DeviceFlashDispatch(m_channel, m_dispatchFlags, nullptr, m_componentFileName.c_str(),
                                                     static_cast<int>(m_componentFileName.size()), nullptr, nullptr);
    if (result != 0) {
        VQ_LOG(Error, "SecureFlash: Error! DeviceFlashDispatch returned %d\n", static_cast<int>(result));
        return Fail(Message::NotStarted);
    }
    m_flashStarted = true;
    ReportStatus("Flasher::StartFlashing end");
    return true;
}

bool Flasher::WaitForFlashToFinish()
{
    ReportStatus("Flasher::WaitForFlashToFinish start");
    ReportStatus("Updating firmware");
    const bool succeeded = Conclude(WatchUpdate());
    ReportStatus("Flasher::WaitForFlashToFinish end\n");
    return succeeded;
}

Flasher::Ending Flasher::WatchUpdate()
{
    Patience patience(m_maxTimeBetweenUpdates, m_maxTotalFlashTime);
    Progress progress;
    ReportProgress(0);
    do {
        host::Sleep(PollInterval);
        if (!progress.Query(m_channel))
            break;
        ReportProgress(static_cast<int>(progress.percent));

        if (progress.state == Idle || progress.state == Finished) {
            progress.Trace(trace::Detail, " Success!");
            return Ending::Succeeded;
        }
        if (progress.state == Failed) {
            progress.Trace(trace::Error, " Error!");
            FetchErrorCode();
            return Ending::Failed;
        }
    } while (!patience.IsExhausted(progress.percent));
    return Ending::Untracked;
}

void Flasher::FetchErrorCode()
{
    std::uint32_t code = NoErrorCode;
    if (QueryDeviceFlashHandler(m_channel, ErrorCodeValue, &code) != 0 || code == NoErrorCode)
        return;
    VQ_LOG(Error, "SecureFlash: Internal management processor error code = %d\n", static_cast<int>(code));
    m_flashErrorCode = code;
}

bool Flasher::Conclude(Ending ending)
{
    // The update may still be running, and a reset would cut it short.
    if (ending == Ending::Untracked)
        return Fail(Message::Untracked);

    VQ_LOG(Detail, "SecureFlash: Closing device flash\n");
    ResetEngine();
    if (ending == Ending::Failed)
        return Fail(m_flashErrorCode == AlreadyQueued ? Message::AlreadyQueued : Message::FlashFailed);
    ReportStatus("Firmware update completed successfully");
    return true;
}

void Flasher::ResetEngine()
{
    ResetDeviceFlashHandler(m_channel, nullptr);
    ResetDeviceFlash(m_channel);
}

void Flasher::SetErrorMessage(const char* message)
{
    m_errorMessage = message;
    VQ_LOG(Error, "SecureFlash: ERROR = %s\n", text::OrEmpty(message));
}

bool Flasher::Fail(const char* message)
{
    SetErrorMessage(message);
    return false;
}

} // namespace Zarn::SecureFlash
