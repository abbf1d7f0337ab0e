#pragma once

#include "support/Test.h"

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/channel/PellSecurity.h>
#include <redozuzo/commands/Scripting.h>

namespace test {

inline sim::Security& security = processor.security;

/// A fixture with one channel that will log in as the processor's user. No device node is open yet. The processor
/// answers the Echo command with the request's own payload.
struct SecuredChannel : testing::Test {
    static constexpr std::uint16_t Echo = 0x0777;

    SecuredChannel()
    {
        initiate_credentials(sim::Sessions::User, sim::Sessions::Password);
        processor.Serve(Echo, [](const sim::Packet& request, sim::Connection&) {
            return sim::Packet(request).Put16(4, Echo | 0x8000U);
        });
    }

    static sim::Packet EchoRequest(std::size_t size = 40)
    {
        return sim::Packet::Request(Echo).Put(8, Pattern(size - 8)).Resize(size);
    }

    PELLERR Exchange(const sim::Packet& request = EchoRequest(), std::uint32_t room = 4096)
    {
        response.bytes.assign(room, 0);
        return PellPacketExchange(handle, request.bytes.data(), response.bytes.data(), room);
    }

    /// Prepares the channel anew.
    PELLERR Reset() const { return PellResetSpecial(handle, 1); }

    /// Empty without a session.
    std::string SessionId() const
    {
        std::string id(64, '\0');
        auto length = static_cast<std::uint32_t>(id.size());
        return PellGetSessionKey(handle, id.data(), &length) == PELLERR_Success ? id.substr(0, length) : "";
    }

    PELL::Initializer initializer;
    PELL::Channel channel{PELL_Purpose_General};
    HCHANNEL handle = channel.Handle();
    sim::Packet response;
};

/// Whether any packet has shown the processor's wire this text.
inline bool WireShows(const std::string& text)
{
    return std::ranges::any_of(processor.receivedOnWire, [&](const sim::Packet& packet) {
        return sim::ToText(packet.bytes).find(text) != std::string::npos;
    });
}

} // namespace test
