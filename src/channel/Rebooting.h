// What the channel offers the code that reboots the processor and waits for it to come back.
#pragma once

#include <redozuzo/channel/PellAPI.h>

#include <chrono>

namespace PELL {

/// Tells a channel that the processor has dropped its session and keys, as a reboot does. A secured channel is marked
/// for reset: its next use prepares it anew, and closing it sends no logout. A clear channel, which has neither to
/// lose, stays as it is. A null handle, or one whose signature is not a channel's, is ignored.
void SessionDropped(HCHANNEL channel) noexcept;

/// While it lives, no receive on this thread waits longer than `each`, nor past `deadline`: not on any channel, and
/// not in a channel's preparation either, with its status query, key agreement and login. The pauses between
/// attempts to open a device node keep the deadline too. Once it has passed, a receive gives up without reading. For a
/// caller that asks again rather than wait out an exchange, and keeps a time limit of its own. One made while another
/// lives can only shorten the waits.
class ShortWaits {
public:
    ShortWaits(std::chrono::microseconds each, std::chrono::microseconds deadline) noexcept;
    ~ShortWaits();

    ShortWaits(const ShortWaits&) = delete;
    ShortWaits& operator=(const ShortWaits&) = delete;

    /// What the thread's ShortWaits, if it has one, leave of a wait that starts now.
    static std::chrono::microseconds Bound(std::chrono::microseconds wait);

    /// Whether the thread has a ShortWaits whose deadline has passed.
    static bool TimeIsUp();

    /// Tells the thread's ShortWaits, and those it lives in, how a receive that waited ended: with a packet, or with
    /// nothing before its wait ran out. A receive that gave up without waiting says nothing of the processor.
    static void NoteReceive(bool answered) noexcept;

    /// Whether the last receive that waited while this lived found nothing: the processor has stopped answering. False
    /// when none waited.
    bool LastReceiveWentUnanswered() const noexcept { return m_unanswered; }

private:
    std::chrono::microseconds m_each;
    std::chrono::microseconds m_deadline;
    ShortWaits* m_outer;
    bool m_unanswered = false;
};

} // namespace PELL
