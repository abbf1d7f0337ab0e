#include "channel/Rebooting.h"

#include "channel/ChannelRecord.h"
#include "platform/Host.h"

#include <algorithm>

namespace PELL {
namespace {

thread_local const ShortWaits* t_ShortWaits = nullptr;

} // namespace

void MarkForReset(HCHANNEL channel) noexcept
{
    if (channel != nullptr && channel->Signature == OpenSignature)
        channel->bNeedsReset = true;
}

ShortWaits::ShortWaits(std::chrono::microseconds each, std::chrono::microseconds deadline) noexcept
    : m_each(each), m_deadline(deadline)
{
    t_ShortWaits = this;
}

ShortWaits::~ShortWaits()
{
    t_ShortWaits = nullptr;
}

std::chrono::microseconds ShortWaits::Bound(std::chrono::microseconds wait)
{
    const ShortWaits* const waits = t_ShortWaits;
    if (waits == nullptr)
        return wait;
    const auto left = std::max(waits->m_deadline - host::Now(), std::chrono::microseconds::zero());
    return std::min({wait, waits->m_each, left});
}

} // namespace PELL
