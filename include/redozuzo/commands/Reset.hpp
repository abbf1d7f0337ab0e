// Resetting the management processor, waiting for it to come back, and the way in which it resets the host.
//
// Unless they say otherwise, the functions of namespace Zarn open a channel for the one call when they are given
// null. Each logs why it failed.
#pragma once

#include <redozuzo/Settings.h>
#include <redozuzo/commands/Command.hpp>

#include <cstdint>

namespace OXBY::CMD {

/// Asks for one kind of reset, which it names by a word. The processor acts only on a word that it recognises.
class REDOZUZO_API Reset final : public PacketCommand<16, 12> {
public:
    static constexpr char Magic_Reboot[8] = REDOZUZO_RESET_WORD_REBOOT;
    static constexpr char Magic_Please[8] = REDOZUZO_RESET_WORD_PLEASE;
    static constexpr char Magic_Erase[8] = REDOZUZO_RESET_WORD_ERASE;
    static constexpr char Magic_KeysToo[8] = REDOZUZO_RESET_WORD_KEYSTOO;
    static constexpr char Magic_Purge[8] = REDOZUZO_RESET_WORD_PURGE;
    static constexpr char Magic_Users[8] = REDOZUZO_RESET_WORD_USERS;
    static constexpr char Magic_DNSName[8] = REDOZUZO_RESET_WORD_DNSNAME;

    /// At most seven characters of the word are sent; null counts as empty.
    Reset(PELL::Channel* channel, const char* word) noexcept;
};

class REDOZUZO_API HostReset final : public PacketCommand<16, 16> {
public:
    enum ResetMode : std::uint32_t {
        None = REDOZUZO_HOST_RESET_NONE,
        Warm = REDOZUZO_HOST_RESET_WARM,
        Cold = REDOZUZO_HOST_RESET_COLD,
    };

    explicit HostReset(PELL::Channel* channel) noexcept;

    /// Executes the command and, when it succeeds, stores the mode now in force.
    bool SetMode(ResetMode mode, ResetMode& inForce);
};

} // namespace OXBY::CMD

namespace Zarn {

/// How long a reboot may take.
inline constexpr int RebootSeconds = 180;

/// Sends one of the words of OXBY::CMD::Reset. Once the processor has accepted Magic_Reboot, a secured channel is
/// marked for reset, since its session and keys are gone: closing it sends nothing, and it is of use again after a
/// reset, or with automatic reset on.
REDOZUZO_API bool Reset(PELL::Channel* channel, const char* word);

/// With `wait`, the result is that of WaitForRebootToComplete with RebootSeconds.
REDOZUZO_API bool Reboot(PELL::Channel* channel, bool wait);

/// Closes the channel without logging out, sleeps 45 seconds and gives VerifyFirmwareIsAlive the rest of `seconds`,
/// but at least 15. A null channel gives false.
REDOZUZO_API bool WaitForRebootToComplete(PELL::Channel* channel, int seconds);

/// Creates or resets the channel until three pings in a row are answered, which takes ten seconds at best, and leaves
/// it open. False only when the time is up, which is looked at between steps and before each request: from then on it
/// sends no request, though a channel that it opened for itself still sends its logout at close. If a request went
/// unanswered, the caller's channel then needs a reset while it holds the node over which the last such request went,
/// since that answer could still come there and be taken for another's; a secured one needs it also when the last
/// request went unanswered, since the processor may have taken its session down. Otherwise the channel stays usable.
/// While no other thread uses the channel, no answer is awaited for more than six seconds and nothing waits past the
/// limit, but closing a channel pauses for a second, opening one for a fifth, and on a driver without poll a read lasts
/// two.
REDOZUZO_API bool VerifyFirmwareIsAlive(PELL::Channel* channel, int seconds);

/// On success, stores the mode now in force in `newMode` unless that is null.
REDOZUZO_API bool SetHostResetMode(PELL::Channel* channel, OXBY::CMD::HostReset::ResetMode mode,
                                   OXBY::CMD::HostReset::ResetMode* newMode = nullptr);

} // namespace Zarn
