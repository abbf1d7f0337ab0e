// The way between a redfish::Client and its server. The client makes one from the server name.
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/LoadedCredentials.hpp>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/redfish/HttpMessage.hpp>

namespace redfish {

class Client;

/// What the transports share: the credentials, and the login and logout at the session collection. A transport
/// belongs to its client and that client's thread, and keeps the session in the client's fields. No pointer given to
/// it may be null.
class REDOZUZO_API Transport {
public:
    explicit Transport(Client& client) : m_client(client) {}
    virtual ~Transport() = default;

    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    /// Keeps the loaded form of the credentials for Login; the result is that of ProcessCredentials.
    virtual VQSRV_RC UseCredentials(const VQSRV_CREDENTIALS* given);

    /// Creates a session for a user name and password, adopts a session token, and does nothing for no credentials.
    /// Other kinds give VQSRV_RC_NotSupported.
    virtual VQSRV_RC Login();

    /// Deletes the client's session, if it has one; VQSRV_RC_NotSupported when its location is not known.
    virtual VQSRV_RC Logout();

    /// Over the channel, whether the processor answers a probe now. Over HTTPS, whether the server name was usable
    /// and, after the first transaction, whether the last one got its response.
    virtual bool IsOK();

    /// Carries one request and its response. An HTTP error status is no failure here.
    virtual VQSRV_RC Transaction(Request* request, Response* response);

    /// Takes the token and the location's path from the answer to a login, unless that failed.
    void ExtractSessionInfoFromLoginResponse(const Response& response);

    /// Gives the request the client's session token, if there is one.
    void AddSessionToken(Request& request) const;

protected:
    /// Whether the session login posts an empty text in place of this scrambled user name or password.
    virtual bool Withholds(const char* scrambled) const;

    Client& m_client;
    vqsrv::LoadedCredentials credentials;

private:
    VQSRV_RC LoginWithPassword();
    VQSRV_RC CreateSession(const char* userName, const char* password);
    VQSRV_RC AdoptSessionToken();
};

} // namespace redfish
