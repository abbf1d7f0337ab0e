// The Redfish client: name the server, log in, make transactions.
//
//     redfish::Client client("pell:");
//     redfish::Response response;
//     if (client.Login(user, password) == VQSRV_RC_Success)
//         client.Transaction("GET", "/redfish/v1/Systems/1", nullptr, nullptr, 0, &response);
#pragma once

#include <redozuzo/foundation/Api.h>
#include <redozuzo/foundation/Credentials.h>
#include <redozuzo/foundation/RetCode.h>
#include <redozuzo/foundation/vqstl/string.hpp>
#include <redozuzo/redfish/HttpMessage.hpp>
#include <redozuzo/redfish/Transport.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace PELL {
class Channel;
}

namespace redfish {

/// The same as VQSRV_GetMessage.
REDOZUZO_API const char* GetErrorMessage(VQSRV_RC code);

/// The id of a host application. The application-token logins take it in this form, so that an id and a salt never
/// pass for a user name and a password, nor the other way round: `client.Login(redfish::AppId(id), salt)`.
struct AppId {
    explicit AppId(const vqstl::CStrA& id) : text(id) {}

    vqstl::CStrA text;
};

/// A client of one Redfish service, with at most one session. It is used by one thread at a time.
///
/// Every operation also leaves its result in `lastError`. Before a server is named, logins, transactions and logouts
/// give VQSRV_RC_NotConnected; while a session token is held, logins give VQSRV_RC_NotSupported. They block until the
/// server answers: over the channel within its time limits, over HTTPS without any. Whatever allocates throws
/// std::bad_alloc when memory runs out.
class REDOZUZO_API Client {
public:
    /// With a name, calls SetServerName; see `lastError` for the result.
    explicit Client(const char* serverName = nullptr);

    /// Logs out when `ownsSession` is set. Never throws.
    ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Chooses the server, once; a second choice gives VQSRV_RC_NotSupported until Reset.
    ///
    ///   "pell:" or "local:"   this host's processor, over a channel that is opened on first use
    ///   "vnic:"               the same over HTTPS and the virtual NIC. The search for its address needs root, can
    ///                         take minutes, and gives VQSRV_RC_InvalidServerName when it fails
    ///   anything else         a host name or URL, of which only host and port count: the scheme is always https
    ///
    /// A URL that does not parse or has no host is accepted, but its transactions give VQSRV_RC_NotConnected.
    VQSRV_RC SetServerName(const char* name);

    /// As "pell:", on a channel that stays the caller's and must outlive its use here.
    VQSRV_RC UseLocalServer(PELL::Channel* channel);

    /// Logs in with a user name and password, a certificate or a session token; VQSRV_RC_AccessDenied when the server
    /// refuses. The record is copied, but a public-key context in it must outlive its use.
    ///
    /// A secured channel logs in by itself, with the credentials of the process, and its session then serves for
    /// Redfish too. The credentials given here become those of the process, until the last PellTerminate, unless it
    /// already has some from PellUseCredentials or another client: those then decide the login.
    VQSRV_RC Login(const VQSRV_CREDENTIALS* credentials);

    /// The same with a user name and a password. While channel security is off the name may be empty, and the channel
    /// then carries neither text.
    VQSRV_RC Login(const char* userName, const char* password);

    /// Logs in as a registered host application; the server must have been named as "vnic:". The salt unlocks the
    /// stored token. What is sent is a token computed from it, which takes its place in the store once the processor
    /// has accepted it, so logins of one application must not overlap. A processor that does not know computed
    /// tokens is sent the stored one instead.
    ///
    /// Success always means a session. An inactive account gives VQSRV_RC_InactiveAppAccount, a wrong salt or an empty
    /// token file VQSRV_RC_InvalidParameter, and the token store's codes pass through. When the new token cannot be
    /// saved the account must be reactivated. Any exception gives VQSRV_RC_ExceptionCaught.
    VQSRV_RC Login(const AppId& hostAppId, const vqstl::CStrA& hostAppName, const vqstl::CStrA& salt);

    /// The same with the stored token as it is, which stays unchanged. The processor's refusals are not told apart:
    /// they give the codes of Transaction.
    VQSRV_RC Login(const AppId& hostAppId, const vqstl::CStrA& salt);

    /// The login above for "<id>:<salt>".
    VQSRV_RC Login(const vqstl::CStrA& idAndSalt);

    /// Computes the token that follows one of 32 hexadecimal digits: 16 bytes of NIST SP 800-108 in feedback mode with
    /// HMAC-SHA-384, as lower-case digits. The key is the token's 16 bytes and the IV their SHA-384 digest. Any other
    /// token gives VQSRV_RC_InvalidParameter. A failure leaves `out` alone; after a success the caller wipes it.
    VQSRV_RC KeyBasedKeyDeriveAppToken(const std::uint8_t* token, std::size_t tokenLength, const std::uint8_t* label,
                                       std::size_t labelLength, const std::uint8_t* context, std::size_t contextLength,
                                       vqstl::CStrA& out);

    /// One derivation of NIST SP 800-108. `salt` is its label, `info` its context and `seed` the IV of feedback mode;
    /// each may be left out. `mode` is "counter", "feedback" or "double-pipeline", and `mac` is "HMAC", "CMAC",
    /// "KMAC128" or "KMAC256". Another name, or a combination that OpenSSL refuses, gives VQSRV_RC_GeneralFailure.
    VQSRV_RC KeyBasedKeyDeriveGeneric(const std::uint8_t* key, std::size_t keyLength, const std::uint8_t* salt,
                                      std::size_t saltLength, const std::uint8_t* info, std::size_t infoLength,
                                      const std::uint8_t* seed, std::size_t seedLength, std::uint8_t* out,
                                      std::size_t outLength, const char* digest, const char* mode, const char* mac);

    /// Adopts a session made elsewhere, which the destructor leaves open. The location may be null, but not empty.
    VQSRV_RC UseAuthToken(const char* token, const char* location);

    /// Deletes the session and, whatever the result, forgets it. A session without a location cannot be deleted and
    /// gives VQSRV_RC_NotSupported. A secured channel's session is such a one: it ends when the channel is closed,
    /// which for "pell:" happens here.
    VQSRV_RC Logout();

    /// Logs out and becomes a new client without a server.
    void Reset();

    /// Makes a request of the client's `headers`, the given ones (or null) and the body (null exactly when `length`
    /// is 0), and goes on as below. A body counts as JSON unless a header says otherwise; then, if it holds no
    /// carriage return, its line feeds are sent as CR LF.
    VQSRV_RC Transaction(const char* method, const char* uri, const vqsrv::HttpHeaders* requestHeaders,
                         const void* body, std::size_t length, Response* response);

    /// Sends the request, which gains the session token and the standard headers, and replaces the response. One
    /// permanent redirect (308) to an absolute URL is followed, on the same server.
    ///
    /// A 2xx status gives 0, 401 VQSRV_RC_AccessDenied and any other VQSRV_RC_HttpErrorStatus. A method, path or
    /// header that would break out of its place in the request text gives VQSRV_RC_InvalidParameter, and is not sent.
    /// The response's `result` is the result.
    VQSRV_RC Transaction(Request* request, Response* response);

    /// A POST of a JSON text, which may be null but not empty.
    VQSRV_RC Post(const char* uri, const char* body, Response* response);

    VQSRV_RC lastError = VQSRV_RC_GeneralFailure;

    /// Empty without a session. The token is wiped when the client lets go of it.
    vqstl::CStrA sessionAuthToken;
    vqstl::CStrA sessionLocation;

    /// Whether channel security was off at the last login with a user name.
    bool m_SecurityDisabled = false;

    /// Clear it to leave the session open when the client is destroyed. Adopting a session clears it until Reset.
    bool ownsSession = true;

    /// Whether the server was named as "vnic:".
    bool isVnic = false;

    /// Added to every request that is made from parts.
    vqsrv::HttpHeaders headers;

    /// Null until a server is named.
    std::unique_ptr<Transport> pTransport;

private:
    VQSRV_RC Finish(VQSRV_RC result) { return lastError = result; }
    VQSRV_RC Finish(VQSRV_RC result, Response* response);

    VQSRV_RC UseVirtualNic();
    VQSRV_RC CheckReadyForLogin() const;
    void ForgetSession() noexcept;
};

} // namespace redfish
