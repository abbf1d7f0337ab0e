#include <redozuzo/commands/Reset.hpp>

#include "channel/Rebooting.h"
#include "commands/OwnChannel.h"
#include "foundation/Text.h"
#include "foundation/Trace.h"
#include "platform/Host.h"

#include <algorithm>
#include <array>
#include <string_view>

using namespace std::chrono_literals;

namespace Zarn {
namespace {

using OXBY::CMD::HostReset;

/// Until then, an answer may still come from the firmware that is about to go down.
constexpr int QuietSeconds = 45;
constexpr int ShortestRebootSeconds = 60;

constexpr auto PauseBetweenSteps = 1s;
constexpr auto PauseBetweenPings = 3s;

/// A processor that is still starting ignores what it is sent, so a step that waits longer only loses time that the
/// next try could use.
constexpr auto PatienceForAnAnswer = 6s;

enum class Step : std::size_t { Create, Reset, Ping1, Ping2, Ping3, Alive };
constexpr std::array StepNames{"Create", "Reset", "Ping1", "Ping2", "Ping3"};

Step Ping(PELL::Channel& channel, Step next)
{
    return channel.SetLastError(PellPing(channel.Handle())) == PELLERR_Success ? next : Step::Reset;
}

/// Carries out one step, and gives the next.
Step Take(Step step, PELL::Channel& channel)
{
    VQ_LOG(Detail, "Zarn::VerifyFirmwareIsAlive: %s\n", StepNames.at(static_cast<std::size_t>(step)));
    switch (step) {
    case Step::Create:
        return channel.Create(PELL_Purpose_General) == PELLERR_Success ? Step::Ping1 : step;
    case Step::Reset:
        return channel.SetLastError(PellResetSpecial(channel.Handle(), 1)) == PELLERR_Success ? Step::Ping1 : step;
    case Step::Ping1:
        return Ping(channel, Step::Ping2);
    default:
        host::Sleep(PELL::ShortWaits::Bound(PauseBetweenPings));
        return Ping(channel, step == Step::Ping2 ? Step::Ping3 : Step::Alive);
    }
}

/// Whether the word, as far as it is sent, reboots the processor. The channel's session goes down with it.
bool IsRebootWord(const char* word)
{
    constexpr std::size_t sent = sizeof OXBY::CMD::Reset::Magic_Reboot - 1;
    return std::string_view(text::OrEmpty(word)).substr(0, sent) == OXBY::CMD::Reset::Magic_Reboot;
}

bool AwaitThreePings(PELL::Channel& channel, const PELL::ShortWaits& waits, std::chrono::microseconds deadline)
{
    for (Step step = channel.Handle() != nullptr ? Step::Reset : Step::Create; step != Step::Alive;) {
        if (host::Now() >= deadline) {
            VQ_LOG(Error, "Zarn::VerifyFirmwareIsAlive: The management processor did not come back\n");
            // An answer still to come would be taken for that of the caller's next request. A processor that answers
            // late, or not at all, may also have taken the session down, and a logout would wait for its answer.
            PELL::AnswersOutstanding(channel.Handle(), waits);
            return false;
        }
        step = Take(step, channel);
        host::Sleep(PELL::ShortWaits::Bound(PauseBetweenSteps));
    }
    VQ_LOG(Detail, "Zarn::VerifyFirmwareIsAlive: The management processor is alive\n");
    return true;
}

} // namespace

bool Reset(PELL::Channel* channel, const char* word)
{
    return WithChannel(channel, [word](PELL::Channel& open) {
        VQ_LOG(Detail, "Zarn::Reset: Type = \"%s\"\n", text::OrEmpty(word));
        OXBY::CMD::Reset command(&open, word);
        if (command.ExecuteCommand()) {
            if (IsRebootWord(word))
                PELL::SessionDropped(open.Handle());
            return true;
        }
        ReportFailure("Zarn::Reset", command);
        return false;
    });
}

bool Reboot(PELL::Channel* channel, bool wait)
{
    return WithChannel(channel, [wait](PELL::Channel& open) {
        VQ_LOG(Detail, "Zarn::Reboot: Rebooting management processor\n");
        return Reset(&open, OXBY::CMD::Reset::Magic_Reboot) && (!wait || WaitForRebootToComplete(&open, RebootSeconds));
    });
}

bool WaitForRebootToComplete(PELL::Channel* channel, int seconds)
{
    if (channel == nullptr)
        return false;
    VQ_LOG(Detail, "Zarn::WaitForRebootToComplete: Waiting for Zarn to come back\n");
    // The session went down with the processor: a logout would wait in vain for its answer.
    PELL::SessionDropped(channel->Handle());
    channel->Close();
    host::Sleep(std::chrono::seconds(QuietSeconds));
    return VerifyFirmwareIsAlive(channel, std::max(seconds, ShortestRebootSeconds) - QuietSeconds);
}

bool VerifyFirmwareIsAlive(PELL::Channel* channel, int seconds)
{
    VQ_LOG(Detail, "Zarn::VerifyFirmwareIsAlive: Checking management processor\n");
    // A channel of its own is made within the limit too, and making one may ask for the processor's status.
    const auto deadline = host::Now() + std::chrono::seconds(seconds);
    const PELL::ShortWaits waits(PatienceForAnAnswer, deadline);
    return WithChannel(channel, [&](PELL::Channel& open) { return AwaitThreePings(open, waits, deadline); });
}

bool SetHostResetMode(PELL::Channel* channel, HostReset::ResetMode mode, HostReset::ResetMode* newMode)
{
    return WithChannel(channel, [=](PELL::Channel& open) {
        VQ_LOG(Detail, "Zarn::SetHostResetMode: Requested mode = %u\n", mode);
        HostReset command(&open);
        HostReset::ResetMode inForce{};
        if (!command.SetMode(mode, inForce)) {
            ReportFailure("Zarn::SetHostResetMode", command);
            return false;
        }
        if (newMode != nullptr)
            *newMode = inForce;
        VQ_LOG(Info, "Zarn::SetHostResetMode: New mode = %u\n", inForce);
        return true;
    });
}

} // namespace Zarn
