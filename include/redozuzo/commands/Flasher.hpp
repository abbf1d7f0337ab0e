// One whole firmware update, from opening the session to the end of the write.
#pragma once

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/commands/SecureImage.hpp>
#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/vqstl/string.hpp>

#include <cstdint>

namespace Zarn::SecureFlash {

/// Drives the processor's flash engine and reports how far it has got. Override the two reports to show them.
///
/// A flasher is used by one thread at a time, for any number of updates; its settings last from one to the next.
class REDOZUZO_API Flasher {
public:
    /// The channel must outlive the flasher.
    explicit Flasher(PELL::Channel* channel) : m_channel(channel) {}
    virtual ~Flasher();

    /// Called on the flashing thread; these versions write to the debug log. The progress runs from 0 to 100 twice,
    /// for the upload and for the update. During the update it is the processor's figure, unchecked.
    virtual void ReportStatus(const char* status);
    virtual void ReportProgress(int percent);

    /// Upload a package and watch the update, blocking until it ends or a time limit is passed. The engine is reset
    /// afterwards, unless the update could not be followed and may still be running. Nothing waits for a reboot.
    bool FlashImage(const void* buffer, int size);
    bool FlashImage(const Image& image);
    bool FlashImage(const Image* image);

    /// How long the update's percentage may stand still, other than at 99: 3000 seconds at first, 0 for no limit.
    void SetMaximumTimeBetweenUpdates(int seconds) { m_maxTimeBetweenUpdates = seconds; }

    /// How long the update may take once it has started: 5400 seconds at first.
    void SetMaximumTotalFlashTime(int seconds) { m_maxTotalFlashTime = seconds; }

    /// Both are sent with the request that starts the update. The name is copied; null counts as empty.
    void SetDispatchFlags(std::uint32_t flags) { m_dispatchFlags = flags; }
    void SetComponentFileName(const char* name) { m_componentFileName = name; }

    /// Why the last update failed, as a text for the user that lasts for ever; null when it did not.
    const char* GetErrorMessage() const { return m_errorMessage; }

    /// The engine's own code for an update that it reported as failed, or 0.
    std::uint32_t GetFlashErrorCode() const { return m_flashErrorCode; }

    /// Whether the processor accepted the last update. If so, it may have been applied even though FlashImage failed.
    bool WasFlashStarted() const { return m_flashStarted; }

    /// The steps of FlashImage, in order. Each sets the error message when it fails.
    bool OpenSession();
    bool UploadImage(const void* buffer, int size);
    bool StartFlashing();
    bool WaitForFlashToFinish();

    /// Keeps the pointer, not a copy.
    void SetErrorMessage(const char* message);

private:
    enum class Ending { Succeeded, Failed, Untracked };

    bool RunSession(const void* buffer, int size);
    Ending WatchUpdate();
    void FetchErrorCode();
    bool Conclude(Ending ending);
    void ResetEngine();
    bool Fail(const char* message);

    PELL::Channel* m_channel;
    int m_maxTimeBetweenUpdates = 3000;
    int m_maxTotalFlashTime = 5400;
    std::uint32_t m_dispatchFlags = 0;
    vqstl::CStrA m_componentFileName;
    const char* m_errorMessage = nullptr;
    std::uint32_t m_flashErrorCode = 0;
    bool m_flashStarted = false;
};

} // namespace Zarn::SecureFlash
