#include "channel/Rebooting.h"

#include "channel/ChannelRecord.h"
#include "platform/Host.h"

#include <algorithm>
#include <utility>

namespace PELL {
namespace {

thread_local ShortWaits* t_ShortWaits = nullptr;

/// Marks an open channel for reset when `applies` holds of it.
template <class Applies>
void MarkForResetIf(HCHANNEL channel, Applies applies) noexcept
{
    if (channel == nullptr || channel->Signature != OpenSignature)
        return;
    const std::lock_guard lock(channel->Lock);
    if (applies(*channel))
        channel->bNeedsReset = true;
}

} // namespace

void SessionDropped(HCHANNEL channel) noexcept
{
    MarkForResetIf(channel, [](const CHANNEL& open) { return open.bUsingSecurity; });
}

void AnswersOutstanding(HCHANNEL channel, const ShortWaits& waits) noexcept
{
    MarkForResetIf(channel, [&waits](const CHANNEL& open) {
        return waits.Awaits(open.ChannelNumber) || (open.bUsingSecurity && waits.LastRequestWentUnanswered());
    });
}

ShortWaits::ShortWaits(std::chrono::microseconds each, std::chrono::microseconds deadline) noexcept
    : m_each(each), m_deadline(deadline), m_outer(std::exchange(t_ShortWaits, this))
{
    if (m_outer != nullptr) {
        m_each = std::min(m_each, m_outer->m_each);
        m_deadline = std::min(m_deadline, m_outer->m_deadline);
    }
}

ShortWaits::~ShortWaits()
{
    t_ShortWaits = m_outer;
}

std::chrono::microseconds ShortWaits::Bound(std::chrono::microseconds wait)
{
    const ShortWaits* const waits = t_ShortWaits;
    if (waits == nullptr)
        return wait;
    const auto left = std::max(waits->m_deadline - host::Now(), std::chrono::microseconds::zero());
    return std::min({wait, waits->m_each, left});
}

bool ShortWaits::TimeIsUp()
{
    return t_ShortWaits != nullptr && host::Now() >= t_ShortWaits->m_deadline;
}

void ShortWaits::NoteRequest(int node, bool answered) noexcept
{
    for (ShortWaits* waits = t_ShortWaits; waits != nullptr; waits = waits->m_outer) {
        waits->m_lastUnanswered = !answered;
        if (!answered)
            waits->m_awaitedNode = node;
    }
}

bool ShortWaits::Awaits(int node) const noexcept
{
    return m_awaitedNode == node;
}

} // namespace PELL
