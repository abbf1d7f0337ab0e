/*
 * Plays the device's side of the health log. A request is checked for its common fields, then
 * allocates a class, registers under a class handle, or acts on a registration found by its
 * handle. What gets described and logged is kept in public lists. Both kinds of handle come from
 * one counter, so a class handle never finds a registration.
 */
#include "simulator/Blackbox.h"

namespace sim {
namespace {

namespace Operation {
enum : std::uint32_t {
    Register = 1,
    Unregister,
    SetCode,
    Describe,
    Log = 6,
    LogInstance = 9,
    LogStatic = 11,
    Allocate = 13
};
}

constexpr std::size_t ReplySize = 16;

} // namespace

Packet Blackbox::Handle(const Packet& request)
{
    // The 20 bytes reach to the end of the handle at 16, the last field that is read before the
    // operation checks its own size.
    if (request.bytes.size() < 20 || request.U32(8) != 2)
        return request.Reply(ReplySize, BadParameter);
    if (request.U32(12) == Operation::Allocate)
        return AllocateClass(request);
    if (request.U32(12) == Operation::Register)
        return Register(request);

    const auto found = registrations.find(request.U32(16));
    return request.Reply(ReplySize, found != registrations.end() ? CarryOut(request, found->second) : UnknownHandle);
}

Packet Blackbox::AllocateClass(const Packet& request)
{
    if (request.bytes.size() != 52)
        return request.Reply(ReplySize, BadParameter);
    // The counter is raised first, so the first handle given out is 0x01020301.
    m_classes[++m_lastHandle] = request.Text(20, 32);
    return request.Reply(ReplySize).Put32(12, m_lastHandle);
}

Packet Blackbox::Register(const Packet& request)
{
    if (request.bytes.size() != 64)
        return request.Reply(ReplySize, BadParameter);
    const auto found = m_classes.find(request.U32(48));
    if (found == m_classes.end())
        return request.Reply(ReplySize, UnknownHandle);
    registrations[++m_lastHandle] = {found->second, request.U32(56)};
    return request.Reply(ReplySize).Put32(12, m_lastHandle);
}

Blackbox::Status Blackbox::CarryOut(const Packet& request, Registration& registration)
{
    const std::size_t size = request.bytes.size();
    switch (const std::uint32_t operation = request.U32(12)) {
    case Operation::Unregister:
        if (size != 20)
            return BadParameter;
        // The reference `registration` dangles after this, so nothing may use it before the
        // return.
        registrations.erase(request.U32(16));
        return Ok;
    case Operation::SetCode:
        if (size != 36 || request.U32(20) != 2)
            return BadParameter;
        registration.code = request.U32(28);
        return Ok;
    case Operation::Describe:
        // The length at 24 counts the bytes after the first 28: with 24 of them the request must
        // be 52 bytes long.
        if (size != std::size_t{28} + request.U32(24) || request.U32(20) < 1 || request.U32(20) > 3)
            return BadParameter;
        descriptors.push_back({request.U32(20), request.Slice(28, size)});
        return Ok;
    case Operation::Log:
    case Operation::LogInstance:
    case Operation::LogStatic:
        if (size != std::size_t{32} + request.U32(20) || request.U32(20) > registration.recordSize)
            return BadParameter;
        // The class name and code are copied, so a later SetCode or Unregister leaves the records
        // already logged as they were.
        records.push_back({registration.className, registration.code,
                           operation == Operation::LogInstance ? request.U32(24) : 0, operation == Operation::LogStatic,
                           request.Slice(32, size)});
        return Ok;
    default:
        return BadParameter;
    }
}

} // namespace sim
