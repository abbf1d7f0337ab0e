// What the channel offers the code that reboots the processor and waits for it to come back.
#pragma once

#include <redozuzo/channel/PellAPI.h>

#include <chrono>

namespace PELL {

/// Tells a channel that the processor has dropped its session and keys, as a reboot does. A secured channel is marked
/// for reset: it must be prepared anew before its next use, which automatic reset does by itself, and closing it sends
/// no logout. A clear channel, which has neither to lose, stays as it is. A null handle, or one whose signature is not
/// a channel's, is ignored.
void SessionDropped(HCHANNEL channel) noexcept;

/// Tells a channel that the answer to the last request of a wait did not come, and may still come. A clear channel
/// that holds a node is marked for reset, since its next exchange could take that answer for its own; one without a
/// node has nothing to come. A secured channel is marked in any case, since a processor that answers late, or not at
/// all, may have taken its session down too. A marked channel must be reset before its next use, which automatic reset
/// does by itself, and closing it sends no logout. A null handle, or one whose signature is not a channel's, is
/// ignored.
void AnswerOutstanding(HCHANNEL channel) noexcept;

/// While it lives, no receive on this thread waits longer than `each`, nor past `deadline`: not on any channel, and
/// not in a channel's preparation either, with its status query, key agreement and login. The pauses between
/// attempts to open a device node keep the deadline too. Once it has passed, no exchange sends its request, and a
/// receive gives up without reading; only a close still sends its logout, whose answer it does not await. For a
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

    /// Tells the thread's ShortWaits, and those it lives in, that an exchange sent its request, and whether the answer
    /// came: the response that carries the request's sequence number.
    static void NoteRequest(bool answered) noexcept;

    /// Tells them that a device node was opened, for any channel. No answer is on its way to a new node.
    static void NoteNewNode() noexcept;

    /// Whether the answer to the last request sent while this lived, after a node was last opened, did not come,
    /// however its receive ended: with nothing, cut short, or without waiting at all. It may still come. False when
    /// none was sent.
    bool LastRequestWentUnanswered() const noexcept { return m_unanswered; }

private:
    static void NoteAwaiting(bool unanswered) noexcept;

    std::chrono::microseconds m_each;
    std::chrono::microseconds m_deadline;
    ShortWaits* m_outer;
    bool m_unanswered = false;
};

} // namespace PELL
