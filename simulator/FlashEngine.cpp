/*
 * Plays the processor's side of a firmware update, driven by request packets and the simulated
 * clock. Handle() checks a packet's shape, CarryOut() checks it against the session, and helpers
 * do the work: chunks are taken in order and hashed, a dispatch compares the hash and notes the
 * time, and queries derive progress from the time elapsed since. The image belongs to the session,
 * while the dispatch time outlives it. Closing reboots only if the handler was reset once Done and
 * the package asks for it.
 */
#include "simulator/FlashEngine.h"

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {

constexpr std::size_t DataAt = 60;
constexpr std::uint32_t PercentWhenVerified = 20;

/// Takes over a version such as "2.10 (06/01/2024)", with or without its date.
void Install(Identity& identity, const std::string& version)
{
    unsigned month = 0;
    unsigned day = 0;
    unsigned year = 1990;
    std::sscanf(version.c_str(), "%hhu.%hhu (%u/%u/%u)", &identity.major, &identity.minor, &month, &day, &year);
    // Years count from 1990, so 06/01/2024 packs as 34 << 26 | 6 << 22 | 1 << 17. Without a date
    // the defaults above stand and pack to 0.
    identity.date = (year - 1990) << 26 | month << 22 | day << 17;
}

} // namespace

void FlashEngine::Session::Take(const Bytes& chunk)
{
    size += chunk.size();
    if (headerAt != std::string::npos) {
        fingerprint.Add(chunk);
        if (head.size() < headerAt + Package::HeaderSize)
            head += ToText(chunk);
        return;
    }
    // The magic may be split between two chunks, so all text is kept and searched again until it
    // turns up. Hashing starts at the magic and leaves out whatever precedes it.
    head += ToText(chunk);
    headerAt = head.find(Package::Magic);
    if (headerAt != std::string::npos)
        fingerprint.Add(ToBytes(head.substr(headerAt)));
}

FlashEngine::FlashEngine(const Clock& clock, Identity& identity, const Resets& resets)
    : m_clock(clock), m_identity(identity), m_resets(resets)
{
}

Packet FlashEngine::Handle(const Packet& request)
{
    const std::size_t maxData = m_identity.generation >= 5 ? 2048 : 1024;
    // The data area has a fixed size, 2048 bytes from generation 5 on and 1024 for 4; the word at
    // 24 says how much of it is used.
    if (m_identity.generation < 4 || request.bytes.size() != DataAt + maxData || request.U32(24) > maxData)
        return request.Refusal(Packet::BadRequest);

    Packet response = request.Reply(DataAt);
    const Result result = CarryOut(request, request.Slice(DataAt, request.U32(24)), response);
    return response.Put32(12, result);
}

FlashEngine::Result FlashEngine::CarryOut(const Packet& request, const Bytes& data, Packet& response)
{
    const std::uint32_t operation = request.U32(16);
    if (m_session && (operation == QueryStatus || operation == Open))
        return InUse;
    if (!m_session && operation != QueryStatus && operation != Open)
        return NoSession;

    // Whatever is neither QueryStatus nor Open has a session by now, so the helpers dereference
    // m_session unchecked.
    switch (operation) {
    case QueryStatus:
        return Ok;
    case Open:
        m_session = Session();
        return Ok;
    case Close:
        CloseSession();
        return Ok;
    case Upload:
        return HandleUpload(request.U32(20), data);
    case Dispatch:
        return HandleDispatch(request.U32(28), data);
    case QueryHandler:
        return HandleQuery(request.U32(28), response);
    case ResetHandler:
        // Has to come before the dispatch time is cleared, which turns Done into Idle. A new
        // session may still find an earlier one's update Done; its own size of 0 keeps it from
        // claiming that.
        m_session->written = m_session->size != 0 && HandlerState() == Done;
        m_dispatchedAt.reset();
        return Ok;
    default:
        return BadParameter;
    }
}

FlashEngine::Result FlashEngine::HandleUpload(std::size_t offset, const Bytes& chunk)
{
    if (m_dispatchedAt)
        return InUse;
    if (offset != m_session->size)
        return BadParameter;
    m_session->Take(chunk);
    if (keepImages)
        m_session->image.insert(m_session->image.end(), chunk.begin(), chunk.end());
    return Ok;
}

FlashEngine::Result FlashEngine::HandleDispatch(std::uint32_t flags, const Bytes& fileName)
{
    if (m_dispatchedAt)
        return InUse;
    // The fingerprint's text has to start ahead of the header. When it is absent, find() gives
    // npos, which exceeds headerAt and so fails as well.
    if (m_session->headerAt == std::string::npos ||
        m_session->head.find(m_session->fingerprint.Text()) > m_session->headerAt)
        return BadImage;
    // Only the image is moved out; head stays, because CloseSession() reads the flags and version
    // from it.
    updates.push_back({std::move(m_session->image), ToText(fileName), flags});
    m_dispatchedAt = m_clock.Now();
    return Ok;
}

FlashEngine::Result FlashEngine::HandleQuery(std::uint32_t selector, Packet& response) const
{
    if (selector == StateValue)
        response.Put32(32, HandlerState());
    else if (selector == PercentValue)
        response.Put32(32, Percent());
    else if (selector == ErrorValue)
        response.Put32(32, HandlerState() == Failed ? *failWith : 0);
    else
        return BadParameter;
    return Ok;
}

void FlashEngine::CloseSession()
{
    if (m_session->written && (m_session->Header().U32(28) & Package::Reboots) != 0) {
        Install(m_identity, m_session->Header().Text(64, 32));
        m_resets.Reboot();
    }
    m_session.reset();
}

void FlashEngine::Restart()
{
    m_session.reset();
    m_dispatchedAt.reset();
}

std::uint32_t FlashEngine::Percent() const
{
    const Duration elapsed = m_dispatchedAt ? m_clock.Now() - *m_dispatchedAt : Duration();
    // Capping the time first holds the quotient to 100: of 30 s, 6 s make 20 and 45 s make 100.
    // With stuckAt below 100, HandlerState() never gets to Done or Failed.
    return std::min(static_cast<std::uint32_t>(std::min(elapsed, writeTime) * 100 / writeTime), stuckAt);
}

FlashEngine::State FlashEngine::HandlerState() const
{
    if (!m_dispatchedAt)
        return Idle;
    if (Percent() == 100)
        return failWith ? Failed : Done;
    return Percent() < PercentWhenVerified ? Verifying : Writing;
}

Packet FlashEngine::HandleLegacy(const Packet& request) const
{
    if (request.U32(8) != 4)
        return request.Reply(12, BadParameter);
    return request.Reply().Put(66, passString).Resize(189);
}

} // namespace sim
