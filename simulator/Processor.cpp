#include "simulator/Processor.h"

#include <algorithm>

namespace sim {

Processor::Processor(Clock& clock) : flash(clock, identity, resets), m_clock(clock)
{
    Serve(StatusCommand, [this](const Packet& request, Connection&) { return DescribeSelf(request); });
    Serve(InfoCommand, [](const Packet& request, Connection&) { return request.Reply(24); });
    Serve(PingCommand, [](const Packet& request, Connection&) { return request.Reply(16); });
    Serve(BlobStore::Command, [this](const Packet& request, Connection&) { return blobStore.Handle(request); });
    Serve(BlobStore::ListCommand, [this](const Packet& request, Connection&) { return blobStore.HandleList(request); });
    Serve(Resets::Command, [this](const Packet& request, Connection&) { return resets.Handle(request); });
    Serve(Resets::HostCommand, [this](const Packet& request, Connection&) { return resets.HandleHost(request); });
    Serve(FlashEngine::Command, [this](const Packet& request, Connection&) { return flash.Handle(request); });
    Serve(FlashEngine::LegacyCommand,
          [this](const Packet& request, Connection&) { return flash.HandleLegacy(request); });
    Serve(Repository::Command, [this](const Packet& request, Connection&) { return repository.Handle(request); });
    Serve(
        Blackbox::Command, [this](const Packet& request, Connection&) { return blackbox.Handle(request); },
        Blackbox::Service);
    Serve(
        VirtualMedia::Command, [this](const Packet& request, Connection&) { return media.Handle(request); },
        VirtualMedia::Service);
    ServeSecurity();
}

void Processor::ServeSecurity()
{
    const auto serve = [this](std::uint16_t command, Packet (Security::*handle)(const Packet&, Link&)) {
        Serve(command, [this, handle](const Packet& request, Connection& connection) {
            return (security.*handle)(request, connection.link);
        });
    };
    serve(Security::CertificateCommand, &Security::HandleCertificate);
    serve(Security::KeyAgreementCommand, &Security::HandleKeyAgreement);
    serve(Security::LoginCommand, &Security::HandleLogin);
    serve(Security::CertificateLoginCommand, &Security::HandleCertificateLogin);
}

void Processor::Serve(std::uint16_t command, Handler handler, std::uint8_t service)
{
    m_handlers[{service, command}] = std::move(handler);
}

Transit Processor::Receive(Connection& connection, const Packet& wire)
{
    if (IsDown())
        return {};
    if (keepRequests)
        receivedOnWire.push_back(wire);
    const std::optional<Packet> opened = security.Open(wire, connection.link);
    if (!opened)
        return {{Security::Seal(wire.Refusal(Packet::AccessDenied), connection.link)}};

    const Packet& request = *opened;
    if (keepRequests)
        received.push_back(request);

    const Fault* const fault = faults.Strike(request);
    if (fault != nullptr && fault->m_reboot) {
        Reboot(*fault->m_reboot);
        return {};
    }
    Packet response = fault != nullptr && fault->m_answer ? fault->m_answer(request) : CarryOut(request, connection);
    if (fault != nullptr && fault->m_rewrite)
        fault->m_rewrite(response);

    Transit transit{{Security::Seal(std::move(response), connection.link)}};
    if (fault != nullptr && fault->m_tamper)
        fault->m_tamper(transit);
    return transit;
}

Packet Processor::CarryOut(const Packet& request, Connection& connection)
{
    const auto handler = m_handlers.find({request.Service(), request.Command()});
    if (handler == m_handlers.end() || (request.SizeField() & 0x3FFFU) != request.bytes.size())
        return request.Refusal(Packet::BadRequest);
    if (!security.Admits(request, connection.link))
        return request.Refusal(Packet::AccessDenied);
    return handler->second(request, connection);
}

void Processor::Reboot(Duration downtime)
{
    m_upAt = m_clock.Now() + downtime;
    sessions.CloseAll();
    flash.Restart();
    security.Restart();
}

std::vector<Packet> Processor::Received(std::uint16_t command, std::uint8_t service) const
{
    std::vector<Packet> matching;
    std::copy_if(received.begin(), received.end(), std::back_inserter(matching),
                 [&](const Packet& request) { return request.Command() == command && request.Service() == service; });
    return matching;
}

Packet Processor::DescribeSelf(const Packet& request) const
{
    Packet response = request.Reply(100);
    response.Put8(16, identity.minor).Put8(17, identity.major).Put32(18, identity.date);
    return response.Put8(68, identity.type).Put8(71, identity.generation).Put8(72, identity.securityState);
}

} // namespace sim
