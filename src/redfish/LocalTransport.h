#pragma once

#include <redozuzo/channel/Channel.hpp>
#include <redozuzo/redfish/Transport.hpp>

namespace redfish {

/// Redfish without a network: request and response texts travel through the blob store. The channel is opened on
/// first use, and when it has logged in by itself, its session serves as the Redfish session.
class LocalTransport final : public Transport {
public:
    /// Works on the caller's channel or, given none, on one of its own.
    explicit LocalTransport(Client& client, PELL::Channel* channel = nullptr)
        : Transport(client), m_channel(channel != nullptr ? *channel : m_ownChannel)
    {
    }

    VQSRV_RC UseCredentials(const VQSRV_CREDENTIALS* given) override;
    VQSRV_RC Login() override;
    VQSRV_RC Logout() override;
    bool IsOK() override;
    VQSRV_RC Transaction(Request* request, Response* response) override;

    static VQSRV_RC PellErrorToRedfishError(PELLERR status);

private:
    bool Withholds(const char* scrambled) const override;

    bool HasHandle() const { return m_channel.Handle() != nullptr; }
    bool UsesOwnChannel() const { return &m_channel == &m_ownChannel; }

    bool CreateChannel();
    PELLERR LendToChannel(const VQSRV_CREDENTIALS& given);
    void UseChannelToken();

    VQSRV_RC Prepare(Request& request);
    VQSRV_RC Carry(const Request& request, Response& response);

    /// The code for a failure of the channel in use; never 0.
    VQSRV_RC PellErrorToRedfishError() const;

    PELL::Initializer m_initializer;
    PELL::Channel m_ownChannel;
    PELL::Channel& m_channel;
    bool channelTokenUsed = false;  ///< the channel's session has been asked for since the last logout
    bool m_lentCredentials = false; ///< the credentials of the process came from here
};

} // namespace redfish
