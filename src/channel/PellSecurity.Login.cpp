// The exchanges that open and end a session.

#include "channel/Security.h"

#include "channel/Rebooting.h"
#include "channel/Transfer.h"

#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

using namespace PELL;
using namespace vqsrv::crypto;

namespace PELLSEC {

std::atomic<std::uint32_t> s_Privileges{0};

namespace {

/// A certificate login reports no privileges, and has them all.
constexpr std::uint32_t AllPrivileges = 0x7FFFFFFF;

namespace LoginRequest {
constexpr PELLHDR LoginHeader{268, 0xFF05, Command::Login, 0, SecurityFlag};
constexpr PELLHDR LogoutHeader{268, 0xFF06, Command::Login, 0, SecurityFlag};
constexpr wire::U32 Operation{8};
constexpr wire::Text<128> User{12};
constexpr wire::Text<128> Password{140};
enum : std::uint32_t { LogIn = 0, LogOut = 1 };
} // namespace LoginRequest

namespace LoginReply {
constexpr wire::U32 Privileges{20};
constexpr wire::Bytes<PELL_SessionIdSize> Session{24};
using Buffer = std::array<std::uint8_t, wire::End(Session)>;
} // namespace LoginReply

namespace CertificateLoginRequest {
constexpr PELLHDR Header{3600, 0xFF07, Command::LoginWithCertificate, 0, SecurityFlag};
constexpr wire::U32 CertificateLength{16};
constexpr wire::U32 SignatureLength{20};
constexpr wire::Bytes<512> Signature{24};
constexpr wire::Bytes<3064> Certificate{536};
} // namespace CertificateLoginRequest

namespace CertificateLoginReply {
constexpr wire::Bytes<PELL_SessionIdSize> Session{12};
using Buffer = std::array<std::uint8_t, wire::End(Session)>;
} // namespace CertificateLoginReply

bool CanSign(const PublicKeyContext* client)
{
    if (client != nullptr && (*client)->HasCertificate() && (*client)->HasPublicKey() && (*client)->HasPrivateKey())
        return true;
    VQ_LOG(Error, "PellSecurity: Client certificate private key is required, returing PELLERR_AccessDenied(%u)\n",
           PELLERR_AccessDenied);
    return false;
}

bool AddCertificate(const PublicKeyContext& client, wire::Writer request)
{
    const auto field = request[CertificateLoginRequest::Certificate];
    std::size_t length = field.size();
    if (client->ExportCertificate(field.data(), &length, Encoding::DER) != VQSRV_RC_Success) {
        VQ_LOG(Error, "PellSecurity: Can't get client certificate, returing PELLERR_AccessDenied (%u)\n",
               PELLERR_AccessDenied);
        return false;
    }
    request.Set(CertificateLoginRequest::CertificateLength, static_cast<std::uint32_t>(length));
    return true;
}

bool AddSignature(const PublicKeyContext& client, const AgreementHash& hash, wire::Writer request)
{
    const auto field = request[CertificateLoginRequest::Signature];
    std::size_t length = field.size();
    if (client->SignMsgDigest(Algorithm::SHA_384, hash.data(), hash.size(), field.data(), &length) !=
        VQSRV_RC_Success) {
        VQ_LOG(Error, "PellSecurity: Can't sign with client certificate, returning PELLERR_AccessDenied (%u)\n",
               PELLERR_AccessDenied);
        return false;
    }
    request.Set(CertificateLoginRequest::SignatureLength, static_cast<std::uint32_t>(length));
    return true;
}

} // namespace

PELLERR LoginWithPassword(CHANNEL& channel, const char* user, const char* password, SessionId& sessionId)
{
    if (s_Generation < FirstSecuredGeneration)
        return PELLERR_NotSupported;

    Request<LoginRequest::LoginHeader> request;
    request.Fields().Set(LoginRequest::Operation, LoginRequest::LogIn);
    request.Fields().Set(LoginRequest::User, user);
    request.Fields().Set(LoginRequest::Password, password);

    LoginReply::Buffer buffer{};
    const secret::WipeAtExit wipe(buffer);
    const PELLERR status = Transact("LoginWithPassword: Login", channel, request, buffer, buffer.size());
    if (status == PELLERR_Success) {
        sessionId = wire::View(buffer)[LoginReply::Session];
        s_Privileges = wire::View(buffer)[LoginReply::Privileges];
    }
    return status;
}

PELLERR LoginWithCertificate(CHANNEL& channel, const PublicKeyContext* client, AgreementHash& hash,
                             SessionId& sessionId)
{
    if (s_Generation < FirstSecuredGeneration)
        return PELLERR_NotSupported;

    const secret::WipeAtExit wipeHash(hash);
    Request<CertificateLoginRequest::Header> request;
    if (!CanSign(client) || !AddCertificate(*client, request.Fields()) ||
        !AddSignature(*client, hash, request.Fields()))
        return PELLERR_AccessDenied;

    CertificateLoginReply::Buffer buffer{};
    const secret::WipeAtExit wipe(buffer);
    const PELLERR status = Transact("PellSecurity: LoginWithCert", channel, request, buffer, buffer.size());
    if (status == PELLERR_Success) {
        sessionId = wire::View(buffer)[CertificateLoginReply::Session];
        s_Privileges = AllPrivileges;
    }
    return status;
}

PELLERR Logout(CHANNEL& channel)
{
    if (s_Generation < FirstSecuredGeneration)
        return PELLERR_NotSupported;
    if (channel.NeedsReset())
        return PELLERR_NotReady;

    Request<LoginRequest::LogoutHeader> request;
    request.Fields().Set(LoginRequest::Operation, LoginRequest::LogOut);
    // A wait whose time is up sends nothing whose answer it would await. A close still ends its session: the processor
    // needs only the request, and no later exchange is left to take the answer for its own.
    const bool awaited = !ShortWaits::TimeIsUp();
    LoginReply::Buffer buffer{};
    const PELLERR status = awaited ? Exchange(channel, request, buffer) : SendPacket(channel, request.data());
    if (status != PELLERR_Success) {
        VQ_LOG(Error, "PellSecurity: Logout transaction failed (%u)\n", status);
        return status;
    }
    if (!awaited)
        return PELLERR_Success;
    if (const std::uint32_t word = wire::View(buffer)[Reply::Status]; word != 0) {
        VQ_LOG(Error, "PellSecurity: Logout command failed (%08X), PELLERR_CommandFailed(%u)\n", word,
               PELLERR_CommandFailed);
        return PELLERR_CommandFailed;
    }
    return PELLERR_Success;
}

} // namespace PELLSEC
