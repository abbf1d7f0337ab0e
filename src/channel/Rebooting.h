// What the channel offers the code that reboots the processor and waits for it to come back.
#pragma once

#include <redozuzo/channel/PellAPI.h>

#include <chrono>
#include <optional>

namespace PELL {

/// Tells a channel that the processor has dropped its session and keys, as a reboot does. A secured channel is marked
/// for reset: it must be prepared anew before its next use, which automatic reset does by itself, and closing it sends
/// no logout. A clear channel, which has neither to lose, stays as it is. A null handle, or one whose signature is not
/// a channel's, is ignored.
void SessionDropped(HCHANNEL channel) noexcept;

class ShortWaits;

/// Tells a channel that a wait under `waits` has given up. A channel that holds the node over which the last request of
/// the wait that got no answer went is marked for reset, secured or clear, since the answer may still come and its next
/// exchange could take it for its own; a node may deliver it also after it was closed and opened again. A secured
/// channel is marked too when the last request of the wait got no answer, since a processor that answers late, or not
/// at all, may have taken its session down. A marked channel must be reset before its next use, which automatic reset
/// does by itself, and closing it sends no logout. A null handle, or one whose signature is not a channel's, is
/// ignored.
void AnswersOutstanding(HCHANNEL channel, const ShortWaits& waits) noexcept;

/// While it lives, no receive on this thread waits longer than `each`, nor past `deadline`: not on any channel, and not
/// in a channel's preparation either, with its status query, key agreement and login. The pauses between attempts to
/// open a device node keep the deadline too. Once it has passed, no exchange sends its request, and a receive gives up
/// without reading; only a close still sends its logout, whose answer it does not await, and a bare send still goes
/// out. For a caller that asks again rather than wait out an exchange, and keeps a time limit of its own. One made
/// while another lives can only shorten the waits.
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

    /// Tells the thread's ShortWaits, and those it lives in, that an exchange sent its request over the device node
    /// numbered `node`, and whether the answer came: the response that carries the request's sequence number.
    static void NoteRequest(int node, bool answered) noexcept;

    /// Whether the node numbered `node` is the one over which the last request sent while this lived that got no answer
    /// went, however its receive ended: with nothing, cut short, or without waiting at all. The answer may still come
    /// to that node, also after later requests were answered there.
    bool Awaits(int node) const noexcept;

    /// Whether the last request sent while this lived got no answer. False when none was sent.
    bool LastRequestWentUnanswered() const noexcept { return m_lastUnanswered; }

private:
    std::chrono::microseconds m_each;
    std::chrono::microseconds m_deadline;
    ShortWaits* m_outer;
    std::optional<int> m_awaitedNode;
    bool m_lastUnanswered = false;
};

} // namespace PELL
